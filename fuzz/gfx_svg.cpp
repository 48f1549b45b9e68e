// SVG documents (icon files and markup from the GUI) parsed into pictures and rasterised by the
// vector canvas, which converts cairo's raster to straight RGBA for the back end.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "fyrne/gfx/TvgCanvas.h"
#include "support/RecordingRenderBackend.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fyrne::gfx;
  auto picture = SvgPicture::load(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!picture) {
    return 0;
  }
  // At most 64 x 64 pixels, so a run spends its time in the parser rather than in filling.
  const auto side = [](float natural) { return static_cast<int>(std::clamp(std::ceil(natural), 1.0F, 32.0F)); };
  const Vector2<int> canvasSize{side(picture->size().x), side(picture->size().y)};
  auto backend = std::make_shared<testing::RecordingRenderBackend>();
  TvgCanvas canvas;
  canvas.addPicture(std::move(*picture));
  const TextureRef texture = canvas.render(*backend, TextureRef{}, canvasSize, {2.0F, 2.0F});
  (void)canvas.render(*backend, texture, canvasSize, {1.0F, 1.0F});
  backend->shutdown();
  return 0;
}
