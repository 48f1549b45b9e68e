#include "fyrne/gfx/detail/FontAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <stb_rect_pack.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "fyrne/Assert.h"
#include "fyrne/gfx/RenderBackend.h"
#include "fyrne/gfx/detail/GlyphResize.h"

namespace fyrne::gfx::detail {

namespace {
constexpr int kPackerNodes = 1024;
const GlyphInfo kMissingGlyph{};
}  // namespace

// The skyline packer of the newest layer (bottom-left heuristic).
struct FontAtlas::Packer {
  stbrp_context context{};
  std::array<stbrp_node, kPackerNodes> nodes{};

  void restart() { stbrp_init_target(&context, kPackSide, kPackSide, nodes.data(), kPackerNodes); }
  // The top-left corner of a packed rectangle, or nothing when it does not fit.
  std::optional<std::array<int, 2>> pack(std::uint32_t id, int width, int height) {
    stbrp_rect rect{};
    rect.id = static_cast<int>(id);
    rect.w = width;
    rect.h = height;
    if (stbrp_pack_rects(&context, &rect, 1) == 0 || rect.was_packed == 0) {
      return std::nullopt;
    }
    return std::array<int, 2>{rect.x, rect.y};
  }
};

FontAtlas::FontAtlas(RenderBackend& backend) : m_backend(backend), m_packer(std::make_unique<Packer>()) {}

FontAtlas::~FontAtlas() { m_backend.destroyTexture(m_textureRef); }

void FontAtlas::init(bool colour) {
  FYRNE_ASSERT(m_image.empty(), "m_image.empty()");
  m_image.format = colour ? kPixelFormatRGBA8 : kPixelFormatR8;
  m_image.resize({kLayerSide, 0});
}

bool FontAtlas::addLayer() {
  if (m_textureLayerCount >= kMaxLayers) {
    return false;
  }
  ++m_textureLayerCount;
  m_packer->restart();
  // Grows in place: earlier layers keep their pixels, the new one starts cleared. The vector
  // may move, so a texture record still pointing at the old pixels gets the new view with the
  // next upload.
  const std::size_t layerBytes = static_cast<std::size_t>(kLayerSide) * kLayerSide * bytesPerPixel(m_image.format);
  m_image.pixels.resize(layerBytes * static_cast<std::size_t>(m_textureLayerCount), std::uint8_t{0});
  m_image.data = m_image.pixels.data();
  m_image.size = {kLayerSide, kLayerSide * m_textureLayerCount};
  return true;
}

const GlyphInfo& FontAtlas::glyph(FT_FaceRec_* face, const FontMetrics& metrics, std::uint32_t glyphIndex) {
  auto found = tryGlyph(face, metrics, glyphIndex);
  return found ? **found : kMissingGlyph;
}

Result<const GlyphInfo*> FontAtlas::tryGlyph(FT_FaceRec_* face, const FontMetrics& metrics, std::uint32_t glyphIndex) {
  if (auto it = m_glyphs.find(glyphIndex); it != m_glyphs.end()) {
    return &it->second;
  }
  auto added = addGlyph(face, metrics, glyphIndex);
  if (!added) {
    return added.error();
  }
  return &m_glyphs.try_emplace(glyphIndex, *added).first->second;
}

namespace {

// Copies a rendered bitmap into the atlas image at (x, y) of the stacked image; false for a
// pixel mode the atlas does not take.
bool copyBitmap(const FT_Bitmap& bitmap, Image& image, int x, int y) {
  const int width = static_cast<int>(bitmap.width);
  const int rows = static_cast<int>(bitmap.rows);
  const bool rgba = image.format == kPixelFormatRGBA8;
  const std::size_t pixelBytes = rgba ? 4U : 1U;
  // With a negative pitch the rows are stored bottom-up and the buffer starts at the bottom row.
  const std::uint8_t* top = bitmap.buffer;
  if (bitmap.pitch < 0 && rows > 0) {
    top -= static_cast<std::ptrdiff_t>(bitmap.pitch) * (rows - 1);
  }
  const auto pixelMode = static_cast<FT_Pixel_Mode>(bitmap.pixel_mode);
  if (pixelMode != FT_PIXEL_MODE_GRAY && pixelMode != FT_PIXEL_MODE_BGRA && pixelMode != FT_PIXEL_MODE_MONO) {
    return false;
  }
  for (int row = 0; row < rows; ++row) {
    const std::uint8_t* source = top + static_cast<std::ptrdiff_t>(bitmap.pitch) * row;
    std::uint8_t* target = image.data + (static_cast<std::size_t>(y + row) * static_cast<std::size_t>(image.size.x) +
                                         static_cast<std::size_t>(x)) * pixelBytes;
    for (int column = 0; column < width; ++column) {
      std::uint8_t r = 0;
      std::uint8_t g = 0;
      std::uint8_t b = 0;
      std::uint8_t a = 0;
      if (pixelMode == FT_PIXEL_MODE_BGRA) {
        b = source[column * 4];
        g = source[column * 4 + 1];
        r = source[column * 4 + 2];
        a = source[column * 4 + 3];
      } else {
        // Gray coverage, or 1-bit coverage (most significant bit first) as 0 or 255.
        a = pixelMode == FT_PIXEL_MODE_GRAY ? source[column]
            : ((source[column / 8] >> (7 - column % 8)) & 1U) != 0 ? std::uint8_t{255}
                                                                  : std::uint8_t{0};
        r = g = b = a;
      }
      if (rgba) {
        target[column * 4] = r;
        target[column * 4 + 1] = g;
        target[column * 4 + 2] = b;
        target[column * 4 + 3] = a;
      } else {
        target[column] = a;
      }
    }
  }
  return true;
}

}  // namespace

Result<GlyphInfo> FontAtlas::addGlyph(FT_FaceRec_* face, const FontMetrics& metrics, std::uint32_t glyphIndex) {
  FYRNE_ASSERT(face != nullptr, "ftFace != nullptr");
  FYRNE_ASSERT(m_image.format != kPixelFormatNone, "atlas not initialised");
  if (m_textureLayerCount == 0) {
    FYRNE_ASSERT(m_textureRef.value == 0, "!m_textureRef");
    addLayer();
    // A failed creation leaves the reference 0; every upload then reports "Invalid texture".
    auto created = m_backend.createTexture(m_image.view());
    m_textureRef = created ? *created : TextureRef{0};
  }

  const bool rgba = m_image.format == kPixelFormatRGBA8;
  FT_Int32 loadFlags = FT_LOAD_TARGET_LIGHT;
  if (rgba) {
    loadFlags |= FT_LOAD_COLOR;
  }
  if (FT_Load_Glyph(face, glyphIndex, loadFlags) != 0) {
    return Error("Error loading glyph");
  }
  // An outline is measured before it is rendered: a font can scale one to tens of thousands of
  // pixels a side, which would take minutes and gigabytes to render only to be refused below.
  if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    constexpr FT_Pos kLimit = static_cast<FT_Pos>(kPackSide) * 64;  // 26.6 fixed point
    if (box.xMax - box.xMin > kLimit || box.yMax - box.yMin > kLimit) {
      return Error("Failed to pack glyph rectangle in font atlas");
    }
  }
  // A glyph that does not render (an SVG glyph without hooks, say) fails here and is tried again
  // on the next request instead of being cached as an empty image.
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
    return Error("Error loading glyph");
  }
  const FT_GlyphSlot slot = face->glyph;
  FT_Bitmap bitmap = slot->bitmap;
  auto left = static_cast<float>(slot->bitmap_left);
  auto top = static_cast<float>(slot->bitmap_top);
  // A bitmap font's image comes in its nearest fixed size: scaled to the requested one.
  std::vector<std::uint8_t> scaled;
  const auto mode = static_cast<FT_Pixel_Mode>(bitmap.pixel_mode);
  if (metrics.bitmapScale != 1.0F && bitmap.width > 0 && bitmap.rows > 0 &&
      (mode == FT_PIXEL_MODE_BGRA || mode == FT_PIXEL_MODE_GRAY)) {
    const int channels = mode == FT_PIXEL_MODE_BGRA ? 4 : 1;
    const int scaledWidth =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(bitmap.width) * metrics.bitmapScale)));
    const int scaledRows =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(bitmap.rows) * metrics.bitmapScale)));
    if (scaledWidth + kPadding > kPackSide || scaledRows + kPadding > kPackSide) {
      return Error("Failed to pack glyph rectangle in font atlas");
    }
    scaled.resize(static_cast<std::size_t>(scaledWidth) * static_cast<std::size_t>(scaledRows) *
                  static_cast<std::size_t>(channels));
    if (bitmap.pitch < 0 ||
        !resizeGlyphImage(bitmap.buffer, static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows), bitmap.pitch,
                          scaled.data(), scaledWidth, scaledRows, channels)) {
      return Error("Error loading glyph");
    }
    bitmap.buffer = scaled.data();
    bitmap.width = static_cast<unsigned>(scaledWidth);
    bitmap.rows = static_cast<unsigned>(scaledRows);
    bitmap.pitch = scaledWidth * channels;
    left *= metrics.bitmapScale;
    top *= metrics.bitmapScale;
  }
  const int width = static_cast<int>(bitmap.width);
  const int rows = static_cast<int>(bitmap.rows);
  const int packedWidth = width + kPadding;
  const int packedHeight = rows + kPadding;
  // Checked first: a glyph larger than a layer fits in no new layer either.
  if (packedWidth > kPackSide || packedHeight > kPackSide) {
    return Error("Failed to pack glyph rectangle in font atlas");
  }
  auto position = m_packer->pack(glyphIndex, packedWidth, packedHeight);
  if (!position) {
    if (!addLayer()) {
      return Error("Font atlas exhausted");
    }
    position = m_packer->pack(glyphIndex, packedWidth, packedHeight);
    if (!position) {
      return Error("Failed to pack glyph rectangle in font atlas");
    }
  }
  const int layer = m_textureLayerCount - 1;
  const int x = (*position)[0];
  const int y = (*position)[1];
  if (!copyBitmap(bitmap, m_image, x, layer * kLayerSide + y)) {
    return Error("Error loading glyph");
  }
  m_dirtyMin = std::min(m_dirtyMin, layer * kLayerSide + y);
  m_dirtyMax = std::max(m_dirtyMax, layer * kLayerSide + y + rows);

  constexpr float kSide = static_cast<float>(kLayerSide);
  const float s = metrics.scale;
  const float a = metrics.ascender;
  GlyphInfo info;
  info.uv = {static_cast<float>(x) / kSide, static_cast<float>(y) / kSide, static_cast<float>(x + width) / kSide,
             static_cast<float>(y + rows) / kSide};
  info.quad = {left / s, a - top / s, (left + static_cast<float>(width)) / s, a - (top - static_cast<float>(rows)) / s};
  info.layer = static_cast<float>(layer);
  return info;
}

Result<Nothing> FontAtlas::upload() {
  if (m_dirtyMax <= 0) {
    return {};
  }
  const int firstRow = m_dirtyMin;
  const int rowCount = m_dirtyMax - m_dirtyMin;
  m_dirtyMin = INT_MAX;
  m_dirtyMax = 0;
  FYRNE_ASSERT(m_image.view().rowStride() > 0, "m_image.data().pixelSize() > 0");
  return m_backend.updateTextureRows(m_textureRef, m_image.view(), static_cast<std::uint32_t>(firstRow),
                                     static_cast<std::uint32_t>(rowCount),
                                     static_cast<std::uint32_t>(m_textureLayerCount));
}

}  // namespace fyrne::gfx::detail
