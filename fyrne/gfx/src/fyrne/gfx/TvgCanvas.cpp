#include "fyrne/gfx/TvgCanvas.h"

#include <cairo.h>

#include <cmath>
#include <vector>

#include "fyrne/Logger.h"
#include "fyrne/gfx/Image.h"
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

// cairo's premultiplied ARGB in native byte order, converted in place to bytes R, G, B, A with
// straight alpha; a pixel with alpha 0 becomes all zero.
void toStraightRgba(std::vector<std::uint32_t>& pixels) {
  for (std::uint32_t& pixel : pixels) {
    const std::uint32_t value = pixel;
    const std::uint32_t alpha = value >> 24;
    auto* bytes = reinterpret_cast<std::uint8_t*>(&pixel);
    if (alpha == 0) {
      pixel = 0;
      continue;
    }
    const auto straight = [alpha](std::uint32_t premultiplied) {
      return static_cast<std::uint8_t>(std::min<std::uint32_t>((premultiplied * 255 + alpha / 2) / alpha, 255));
    };
    bytes[0] = straight((value >> 16) & 0xFF);
    bytes[1] = straight((value >> 8) & 0xFF);
    bytes[2] = straight(value & 0xFF);
    bytes[3] = static_cast<std::uint8_t>(alpha);
  }
}

}  // namespace

struct TvgCanvas::Pimpl {
  ~Pimpl() { releaseTarget(); }

  void releaseTarget() {
    if (surface != nullptr) {
      cairo_surface_destroy(surface);
      surface = nullptr;
    }
  }

  // Points a new cairo surface at the pixels; false when cairo refuses it.
  bool setTarget() {
    releaseTarget();
    if (pixelSize.x < 1 || pixelSize.y < 1 || pixelSize.x > kMaxSide || pixelSize.y > kMaxSide) {
      return false;
    }
    pixels.resize(static_cast<std::size_t>(pixelSize.x) * static_cast<std::size_t>(pixelSize.y));
    surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32,
                                                  pixelSize.x, pixelSize.y, pixelSize.x * 4);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
      releaseTarget();
      return false;
    }
    return true;
  }

  // Clears the raster and draws every picture under the root scale transform.
  bool draw() {
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_scale(cr, static_cast<double>(scale.x), static_cast<double>(scale.y));
    bool drawn = true;
    for (const SvgPicture& picture : pictures) {
      drawn = picture.draw(cr) && drawn;
    }
    drawn = drawn && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    ++rasterCount;
    if (drawn) {
      toStraightRgba(pixels);
      cairo_surface_mark_dirty(surface);
    }
    return drawn;
  }

  std::vector<SvgPicture> pictures;
  Vector2<int> size;
  Vector2<float> scale;
  Vector2<int> pixelSize;
  bool layoutChanged = true;
  bool contentChanged = true;
  bool targetValid = false;
  // Rows top to bottom; cairo's premultiplied ARGB while drawing, straight R, G, B, A bytes after.
  std::vector<std::uint32_t> pixels;
  cairo_surface_t* surface = nullptr;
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
  const ImageDataRef image{reinterpret_cast<const std::uint8_t*>(p.pixels.data()), p.pixelSize, kPixelFormatRGBA8};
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
