#pragma once

namespace fyrne::gfx::detail {

// A rectangle by its four edges.
struct GlyphBox {
  float left = 0.0F;
  float top = 0.0F;
  float right = 0.0F;
  float bottom = 0.0F;

  friend bool operator==(const GlyphBox&, const GlyphBox&) = default;
};

// Where a glyph image lies in its atlas and where to draw it. All zero for a missing glyph.
struct GlyphInfo {
  // The glyph's pixels inside its layer, in units of 1/1024.
  GlyphBox uv;
  // The drawn box in logical units: x from the pen position, y down from the ascender line.
  GlyphBox quad;
  // The atlas layer, as the third texture coordinate.
  float layer = 0.0F;

  friend bool operator==(const GlyphInfo&, const GlyphInfo&) = default;
};

// The vertical metrics of a sized font in logical units, and its content scale.
struct FontMetrics {
  float ascender = 0.0F;
  float descender = 0.0F;
  float lineHeight = 0.0F;
  float scale = 1.0F;
  // For a font of bitmaps in fixed sizes only (colour emoji): how much its glyph images are
  // scaled to the requested size; 1 for outline fonts.
  float bitmapScale = 1.0F;
};

}  // namespace fyrne::gfx::detail
