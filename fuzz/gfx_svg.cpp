// SVG documents (icon files and markup from the GUI) parsed into pictures and rasterised by the
// vector canvas, which converts cairo's raster to straight RGBA for the back end. A picture's
// natural size is finite and not negative; each texture has the canvas's size times its scale;
// and a canvas drawn at one scale and then another gives the pixels a fresh canvas gives at the
// second.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "Check.h"
#include "fyrne/gfx/Image.h"
#include "fyrne/gfx/TvgCanvas.h"
#include "support/RecordingRenderBackend.h"

namespace {

using fuzzing::check;
using fyrne::gfx::Vector2;

// The pixels of the texture, which must have `size`.
std::vector<std::uint8_t> pixelsOf(fyrne::gfx::testing::RecordingRenderBackend& backend,
                                   fyrne::gfx::TextureRef texture, Vector2<int> size) {
  fyrne::gfx::Image image;
  check(texture.value != 0 && backend.readTexture(texture, image).hasValue() && image.size == size);
  return image.pixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fyrne::gfx;
  const std::string_view document(reinterpret_cast<const char*>(data), size);
  auto picture = SvgPicture::load(document);
  if (!picture) {
    return 0;
  }
  const Vector2<float> natural = picture->size();
  check(std::isfinite(natural.x) && std::isfinite(natural.y) && natural.x >= 0 && natural.y >= 0);
  // At most 64 x 64 pixels, so a run spends its time in the parser rather than in filling.
  const auto side = [](float length) { return static_cast<int>(std::clamp(std::ceil(length), 1.0F, 32.0F)); };
  const Vector2<int> canvasSize{side(natural.x), side(natural.y)};
  auto backend = std::make_shared<testing::RecordingRenderBackend>();
  TvgCanvas canvas;
  canvas.addPicture(std::move(*picture));
  const TextureRef texture = canvas.render(*backend, TextureRef{}, canvasSize, {2.0F, 2.0F});
  if (texture.value != 0) {
    (void)pixelsOf(*backend, texture, {canvasSize.x * 2, canvasSize.y * 2});
    (void)canvas.render(*backend, texture, canvasSize, {1.0F, 1.0F});
    auto again = SvgPicture::load(document);
    check(again.hasValue());
    TvgCanvas fresh;
    fresh.addPicture(std::move(*again));
    // A picture that cannot be drawn at this scale leaves both canvases without a texture of it.
    if (const TextureRef freshTexture = fresh.render(*backend, TextureRef{}, canvasSize, {1.0F, 1.0F});
        freshTexture.value != 0) {
      check(pixelsOf(*backend, texture, canvasSize) == pixelsOf(*backend, freshTexture, canvasSize));
    }
  }
  backend->shutdown();
  return 0;
}
