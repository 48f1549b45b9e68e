#include "fyrne/gfx/TvgCanvas.h"

#include <cmath>
#include <vector>

#include "fyrne/Logger.h"
#include "fyrne/gfx/Image.h"
#include "fyrne/gfx/PictureRaster.h"
#include "fyrne/gfx/RenderBackend.h"

namespace fyrne::gfx {
namespace {

// The largest side rasterised: half of cairo's limit, and above the largest texture a back end
// takes (the raster alone would be 1 GiB).
constexpr int kMaxSide = 16384;

// Halves away from zero; a product beyond cairo's limit (or not a number) comes out as a side
// the target refuses.
int roundedProduct(int size, float scale) {
  const double product = std::round(static_cast<double>(size) * static_cast<double>(scale));
  return product >= 0 && product <= kMaxSide ? static_cast<int>(product) : kMaxSide + 1;
}

}  // namespace

struct TvgCanvas::Pimpl {
  // Sizes the raster for the pixel size; false when a side is out of range.
  bool setTarget() {
    if (pixelSize.x < 1 || pixelSize.y < 1 || pixelSize.x > kMaxSide || pixelSize.y > kMaxSide) {
      raster = Image{};
      return false;
    }
    raster.format = kPixelFormatRGBA8;
    raster.resize(pixelSize);
    return true;
  }

  // Clears the raster and draws every picture under the root scale transform.
  bool draw() {
    ++rasterCount;
    return static_cast<bool>(drawPictures(pictures, scale, raster));
  }

  std::vector<SvgPicture> pictures;
  Vector2<int> size;
  Vector2<float> scale;
  Vector2<int> pixelSize;
  bool layoutChanged = true;
  bool contentChanged = true;
  bool targetValid = false;
  // Straight R, G, B, A bytes of the last drawing.
  Image raster;
  std::uint64_t rasterCount = 0;
};

TvgCanvas::TvgCanvas() : m_pimpl(std::make_unique<Pimpl>()) {}

TvgCanvas::~TvgCanvas() = default;

void TvgCanvas::addPicture(SvgPicture picture) {
  m_pimpl->pictures.push_back(std::move(picture));
  m_pimpl->contentChanged = true;
}

void TvgCanvas::markContentChanged() noexcept { m_pimpl->contentChanged = true; }

std::uint64_t TvgCanvas::rasterCount() const noexcept { return m_pimpl->rasterCount; }

TextureRef TvgCanvas::render(RenderBackend& backend, TextureRef texture, Vector2<int> size, Vector2<float> scale) {
  Pimpl& p = *m_pimpl;
  if (scale != p.scale || size != p.size) {
    p.scale = scale;
    p.size = size;
    p.layoutChanged = true;
  }
  if (size.x < 1 || size.y < 1) {
    return texture;
  }
  if (p.layoutChanged) {
    p.targetValid = false;
    p.pixelSize = {roundedProduct(size.x, scale.x), roundedProduct(size.y, scale.y)};
    p.layoutChanged = false;
    p.contentChanged = true;
    p.targetValid = p.setTarget();
  }
  if (p.contentChanged) {
    if (!p.targetValid || !p.draw()) {
      return texture;
    }
    p.contentChanged = false;
  }
  const ImageDataRef image = p.raster.view();
  if (texture.value != 0) {
    (void)backend.updateTexture(texture, image);
    return texture;
  }
  auto created = backend.createTexture(image);
  if (!created) {
    getLogger("gfx")->warn("Failed to create texture in TvgCanvas::render: {}", created.error().message());
    // Upload again on the next call.
    p.contentChanged = true;
    return TextureRef{};
  }
  return *created;
}

}  // namespace fyrne::gfx
