#pragma once

#include <cairo.h>
#include <librsvg/rsvg.h>

#include "fyrne/Result.h"

namespace fyrne::gfx::detail {

// librsvg, with the cairo and GLib calls made beside it, opened when the first SVG picture or glyph
// is parsed rather than linked: with its dependencies (GLib, cairo, Pango, ...: about thirty shared
// objects) it would be loaded and relocated before main, and every later symbol lookup of the
// process (the GPU driver's loading among them) would pass through all of them.
struct RsvgLibrary {
  decltype(&rsvg_handle_new_from_data) handleNewFromData;
  decltype(&rsvg_handle_set_dpi) handleSetDpi;
  decltype(&rsvg_handle_get_intrinsic_size_in_pixels) handleGetIntrinsicSizeInPixels;
  decltype(&rsvg_handle_get_intrinsic_dimensions) handleGetIntrinsicDimensions;
  decltype(&rsvg_handle_get_geometry_for_layer) handleGetGeometryForLayer;
  decltype(&rsvg_handle_render_document) handleRenderDocument;
  decltype(&rsvg_handle_render_layer) handleRenderLayer;
  decltype(&g_object_unref) objectUnref;
  decltype(&g_error_free) errorFree;
  decltype(&g_clear_error) clearError;
  decltype(&cairo_image_surface_create_for_data) imageSurfaceCreateForData;
  decltype(&cairo_surface_status) surfaceStatus;
  decltype(&cairo_surface_flush) surfaceFlush;
  decltype(&cairo_surface_destroy) surfaceDestroy;
  decltype(&cairo_create) create;
  decltype(&cairo_destroy) destroy;
  decltype(&cairo_status) status;
  decltype(&cairo_status_to_string) statusToString;
  decltype(&cairo_scale) scale;
  decltype(&cairo_set_matrix) setMatrix;
  decltype(&cairo_matrix_init) matrixInit;
  decltype(&cairo_matrix_init_scale) matrixInitScale;
  decltype(&cairo_matrix_init_translate) matrixInitTranslate;
  decltype(&cairo_matrix_multiply) matrixMultiply;
  decltype(&cairo_matrix_transform_point) matrixTransformPoint;
};

// The functions; the library is opened at the first call (once, whichever thread asks) and stays
// open. The reason when it or one of its functions is missing.
Result<const RsvgLibrary*> rsvgLibrary();
// The functions, where a handle shows that the library is open.
const RsvgLibrary& openedRsvg();

}  // namespace fyrne::gfx::detail
