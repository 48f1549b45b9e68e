#pragma once

struct FT_LibraryRec_;

namespace fyrne::gfx::detail {

// Installs the OpenType-SVG rendering hooks (librsvg over cairo) into the "ot-svg" module of a
// FreeType library; false when FreeType refuses them.
bool installSvgGlyphHooks(FT_LibraryRec_* library);

}  // namespace fyrne::gfx::detail
