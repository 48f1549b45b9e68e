#include "fyrne/gfx/detail/SvgGlyphHooks.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_OTSVG_H

#include <algorithm>
#include <cmath>
#include <string>

#include "fyrne/gfx/detail/RsvgLibrary.h"

namespace fyrne::gfx::detail {

namespace {

// Larger glyph images are refused before FreeType allocates their buffer.
constexpr double kMaxBitmapSide = 4096.0;

// An SVG document of one glyph slot, parsed.
struct SvgDocument {
  RsvgHandle* handle = nullptr;
  SvgDocument() = default;
  SvgDocument(const SvgDocument&) = delete;
  SvgDocument& operator=(const SvgDocument&) = delete;
  ~SvgDocument() {
    if (handle != nullptr) {
      openedRsvg().objectUnref(handle);
    }
  }
};

// Where a glyph's element lands in pixels: the cairo matrix from document units (the font's
// units, y down, origin on the glyph origin) to the bitmap, and the bitmap's extent and offsets.
struct GlyphPlacement {
  cairo_matrix_t toBitmap{};
  RsvgRectangle viewport{};
  std::string elementId;  // empty: the whole document
  unsigned width = 0;
  unsigned rows = 0;
  int left = 0;
  int top = 0;
};

FT_Error place(FT_GlyphSlot slot, SvgDocument& document, GlyphPlacement& placement) {
  const auto* svg = static_cast<const FT_SVG_DocumentRec*>(slot->other);
  if (svg == nullptr || svg->units_per_EM == 0) {
    return FT_Err_Invalid_SVG_Document;
  }
  const Result<const RsvgLibrary*> library = rsvgLibrary();
  if (!library) {
    return FT_Err_Missing_Module;
  }
  const RsvgLibrary& rsvg = **library;
  GError* error = nullptr;
  document.handle = rsvg.handleNewFromData(svg->svg_document, svg->svg_document_length, &error);
  if (document.handle == nullptr) {
    rsvg.clearError(&error);
    return FT_Err_Invalid_SVG_Document;
  }
  // The document's user units are font units: the whole document is laid out on a viewport of
  // one em.
  const double unitsPerEm = svg->units_per_EM;
  placement.viewport = {0.0, 0.0, unitsPerEm, unitsPerEm};
  if (svg->start_glyph_id != svg->end_glyph_id) {
    placement.elementId = "#glyph" + std::to_string(slot->glyph_index);
  }
  const char* id = placement.elementId.empty() ? nullptr : placement.elementId.c_str();
  RsvgRectangle ink{};
  if (rsvg.handleGetGeometryForLayer(document.handle, id, &placement.viewport, &ink, nullptr, &error) == FALSE) {
    rsvg.clearError(&error);
    return FT_Err_Invalid_SVG_Document;
  }

  // Font units to pixels (the size's 16.16 scale to 26.6), then the document's transform (given
  // y up, so the off-diagonal terms change sign for y down) and its delta (26.6, y up).
  const double scaleX = static_cast<double>(svg->metrics.x_scale) / 65536.0 / 64.0;
  const double scaleY = static_cast<double>(svg->metrics.y_scale) / 65536.0 / 64.0;
  cairo_matrix_t transform;
  rsvg.matrixInit(&transform, static_cast<double>(svg->transform.xx) / 65536.0,
                    -static_cast<double>(svg->transform.yx) / 65536.0,
                    -static_cast<double>(svg->transform.xy) / 65536.0,
                    static_cast<double>(svg->transform.yy) / 65536.0, static_cast<double>(svg->delta.x) / 64.0,
                    -static_cast<double>(svg->delta.y) / 64.0);
  cairo_matrix_t toPixels;
  rsvg.matrixInitScale(&toPixels, scaleX, scaleY);
  rsvg.matrixMultiply(&toPixels, &toPixels, &transform);

  double minX = HUGE_VAL;
  double minY = HUGE_VAL;
  double maxX = -HUGE_VAL;
  double maxY = -HUGE_VAL;
  const double corners[4][2] = {{ink.x, ink.y},
                                {ink.x + ink.width, ink.y},
                                {ink.x, ink.y + ink.height},
                                {ink.x + ink.width, ink.y + ink.height}};
  for (const auto& corner : corners) {
    double x = corner[0];
    double y = corner[1];
    rsvg.matrixTransformPoint(&toPixels, &x, &y);
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  }
  if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) || !std::isfinite(maxY)) {
    return FT_Err_Invalid_SVG_Document;
  }
  const double left = std::floor(minX);
  const double top = std::floor(minY);
  const double width = ink.width > 0 && ink.height > 0 ? std::ceil(maxX) - left : 0.0;
  const double rows = ink.width > 0 && ink.height > 0 ? std::ceil(maxY) - top : 0.0;
  if (width > kMaxBitmapSide || rows > kMaxBitmapSide || std::abs(left) > 1e6 || std::abs(top) > 1e6) {
    return FT_Err_Array_Too_Large;
  }
  placement.width = static_cast<unsigned>(width);
  placement.rows = static_cast<unsigned>(rows);
  placement.left = static_cast<int>(left);
  placement.top = static_cast<int>(-top);
  cairo_matrix_t shift;
  rsvg.matrixInitTranslate(&shift, -left, -top);
  rsvg.matrixMultiply(&placement.toBitmap, &toPixels, &shift);
  return FT_Err_Ok;
}

FT_Error initSvg(FT_Pointer* state) {
  *state = nullptr;
  return FT_Err_Ok;
}

void freeSvg(FT_Pointer*) {}

// Sets the slot's bitmap shape and metrics for the glyph's element.
FT_Error presetSlot(FT_GlyphSlot slot, FT_Bool, FT_Pointer*) {
  SvgDocument document;
  GlyphPlacement placement;
  if (const FT_Error error = place(slot, document, placement); error != FT_Err_Ok) {
    return error;
  }
  slot->bitmap_left = placement.left;
  slot->bitmap_top = placement.top;
  slot->bitmap.width = placement.width;
  slot->bitmap.rows = placement.rows;
  slot->bitmap.pitch = static_cast<int>(placement.width * 4);
  slot->bitmap.pixel_mode = FT_PIXEL_MODE_BGRA;
  slot->bitmap.num_grays = 256;
  slot->metrics.width = static_cast<FT_Pos>(placement.width) * 64;
  slot->metrics.height = static_cast<FT_Pos>(placement.rows) * 64;
  slot->metrics.horiBearingX = static_cast<FT_Pos>(placement.left) * 64;
  slot->metrics.horiBearingY = static_cast<FT_Pos>(placement.top) * 64;
  return FT_Err_Ok;
}

// Draws the glyph's element into the slot's buffer, which FreeType allocated and cleared for the
// preset shape: cairo's ARGB32 is premultiplied BGRA in memory on little-endian machines.
FT_Error renderSvg(FT_GlyphSlot slot, FT_Pointer*) {
  SvgDocument document;
  GlyphPlacement placement;
  if (const FT_Error error = place(slot, document, placement); error != FT_Err_Ok) {
    return error;
  }
  if (placement.width != slot->bitmap.width || placement.rows != slot->bitmap.rows) {
    return FT_Err_Invalid_SVG_Document;
  }
  if (placement.width == 0 || placement.rows == 0) {
    return FT_Err_Ok;
  }
  const RsvgLibrary& rsvg = openedRsvg();
  cairo_surface_t* surface =
      rsvg.imageSurfaceCreateForData(slot->bitmap.buffer, CAIRO_FORMAT_ARGB32, static_cast<int>(placement.width),
                                          static_cast<int>(placement.rows), slot->bitmap.pitch);
  cairo_t* cr = rsvg.create(surface);
  rsvg.setMatrix(cr, &placement.toBitmap);
  GError* error = nullptr;
  const char* id = placement.elementId.empty() ? nullptr : placement.elementId.c_str();
  const gboolean drawn = rsvg.handleRenderLayer(document.handle, cr, id, &placement.viewport, &error);
  rsvg.clearError(&error);
  rsvg.destroy(cr);
  rsvg.surfaceFlush(surface);
  rsvg.surfaceDestroy(surface);
  return drawn != FALSE ? FT_Err_Ok : FT_Err_Invalid_SVG_Document;
}

}  // namespace

bool installSvgGlyphHooks(FT_LibraryRec_* library) {
  static SVG_RendererHooks hooks{initSvg, freeSvg, renderSvg, presetSlot};
  return FT_Property_Set(library, "ot-svg", "svg-hooks", &hooks) == FT_Err_Ok;
}

}  // namespace fyrne::gfx::detail
