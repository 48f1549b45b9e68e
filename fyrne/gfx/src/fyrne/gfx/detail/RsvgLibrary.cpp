#include "fyrne/gfx/detail/RsvgLibrary.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <string>

#include "fyrne/Assert.h"
#include "fyrne/detail/LeakSanitizer.h"
#include "fyrne/platform/SharedLibrary.h"

namespace fyrne::gfx::detail {
namespace {

// The shared object of librsvg's version 2 interface, the one its headers declare.
static_assert(LIBRSVG_MAJOR_VERSION == 2);
constexpr const char* kLibrary = "librsvg-2.so.2";

struct Opened {
  RsvgLibrary functions{};
  std::string error;
};

Opened open() {
  Opened opened;
  platform::SharedLibrary library(kLibrary);
  // cairo's and GLib's functions come from the library's own dependencies.
  RsvgLibrary& f = opened.functions;
  library.bind(f.handleNewFromData, "rsvg_handle_new_from_data");
  library.bind(f.handleSetDpi, "rsvg_handle_set_dpi");
  library.bind(f.handleGetIntrinsicSizeInPixels, "rsvg_handle_get_intrinsic_size_in_pixels");
  library.bind(f.handleGetIntrinsicDimensions, "rsvg_handle_get_intrinsic_dimensions");
  library.bind(f.handleGetGeometryForLayer, "rsvg_handle_get_geometry_for_layer");
  library.bind(f.handleRenderDocument, "rsvg_handle_render_document");
  library.bind(f.handleRenderLayer, "rsvg_handle_render_layer");
  library.bind(f.objectUnref, "g_object_unref");
  library.bind(f.errorFree, "g_error_free");
  library.bind(f.clearError, "g_clear_error");
  library.bind(f.imageSurfaceCreateForData, "cairo_image_surface_create_for_data");
  library.bind(f.surfaceStatus, "cairo_surface_status");
  library.bind(f.surfaceFlush, "cairo_surface_flush");
  library.bind(f.surfaceDestroy, "cairo_surface_destroy");
  library.bind(f.create, "cairo_create");
  library.bind(f.destroy, "cairo_destroy");
  library.bind(f.status, "cairo_status");
  library.bind(f.statusToString, "cairo_status_to_string");
  library.bind(f.scale, "cairo_scale");
  library.bind(f.setMatrix, "cairo_set_matrix");
  library.bind(f.matrixInit, "cairo_matrix_init");
  library.bind(f.matrixInitScale, "cairo_matrix_init_scale");
  library.bind(f.matrixInitTranslate, "cairo_matrix_init_translate");
  library.bind(f.matrixMultiply, "cairo_matrix_multiply");
  library.bind(f.matrixTransformPoint, "cairo_matrix_transform_point");
  opened.error = library.error();
  if constexpr (fyrne::detail::kLeakSanitizer) {
    // For an SVG's text librsvg reaches fontconfig through Pango, which keeps fontconfig's
    // configuration and font patterns for the life of the process; fontconfig links a pattern to
    // its values by offsets, which the leak checker cannot follow, so at exit they would look
    // lost. The configuration, which Pango would make on a thread of its own, is made here, left
    // out of the check; Pango's fonts (those of the thread that ends the process: other threads'
    // go when they end) are given back at exit, before the check.
    {
      const fyrne::detail::LeakCheckPause lastingConfiguration;
      FcInit();
    }
    static void (*setDefaultFontMap)(void*) = nullptr;
    library.bind(setDefaultFontMap, "pango_cairo_font_map_set_default");
    if (setDefaultFontMap != nullptr) {
      std::atexit([] { setDefaultFontMap(nullptr); });
    }
  }
  return opened;
}

const Opened& opened() {
  static const Opened library = open();
  return library;
}

}  // namespace

Result<const RsvgLibrary*> rsvgLibrary() {
  if (!opened().error.empty()) {
    return Error(opened().error);
  }
  return &opened().functions;
}

const RsvgLibrary& openedRsvg() {
  FYRNE_ASSERT(opened().error.empty(), "librsvg is open");
  return opened().functions;
}

}  // namespace fyrne::gfx::detail
