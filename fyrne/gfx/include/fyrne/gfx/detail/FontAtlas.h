#pragma once

#include <climits>
#include <cstdint>
#include <memory>

#include "fyrne/DenseMap.h"
#include "fyrne/Result.h"
#include "fyrne/gfx/Image.h"
#include "fyrne/gfx/TextureRef.h"
#include "fyrne/gfx/detail/GlyphInfo.h"

struct FT_FaceRec_;

namespace fyrne::gfx {
class RenderBackend;
}

namespace fyrne::gfx::detail {

// The glyph images of one sized font, packed into layers of 1024 x 1024 pixels stacked in one
// image, which the back end mirrors in one array texture. Layers are added as glyphs need them,
// up to 16; glyphs are never evicted. Used on the main thread only.
class FontAtlas {
public:
  static constexpr int kLayerSide = 1024;
  static constexpr int kMaxLayers = 16;
  // The packer works on 1020 x 1020 of each layer; every glyph takes 4 extra pixels right and
  // below, so no glyph wider or higher than 1016 pixels fits.
  static constexpr int kPackSide = 1020;
  static constexpr int kPadding = 4;

  // The back end must outlive the atlas.
  explicit FontAtlas(RenderBackend& backend);
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  // Fixes the pixel format: RGBA for fonts with colour glyphs, one coverage channel otherwise.
  void init(bool colour);

  // The glyph's entry, rendered with `face` and packed on first use; the all-zero entry when the
  // glyph cannot be added (it is tried again on the next request). The reference is valid until
  // the next glyph is added.
  const GlyphInfo& glyph(FT_FaceRec_* face, const FontMetrics& metrics, std::uint32_t glyphIndex);
  // As glyph, with the reason of a failure.
  Result<const GlyphInfo*> tryGlyph(FT_FaceRec_* face, const FontMetrics& metrics, std::uint32_t glyphIndex);

  // Hands the rows changed since the last upload to the back end (nothing when none changed).
  Result<Nothing> upload();

  TextureRef textureRef() const noexcept { return m_textureRef; }
  int layerCount() const noexcept { return m_textureLayerCount; }
  const Image& image() const noexcept { return m_image; }
  std::size_t glyphCount() const noexcept { return m_glyphs.size(); }

private:
  struct Packer;

  Result<GlyphInfo> addGlyph(FT_FaceRec_* face, const FontMetrics& metrics, std::uint32_t glyphIndex);
  bool addLayer();

  RenderBackend& m_backend;
  DenseMap<std::uint32_t, GlyphInfo> m_glyphs;
  std::unique_ptr<Packer> m_packer;
  // Changed rows of the stacked image (layer x 1024 + row); none while m_dirtyMax <= 0.
  int m_dirtyMin = INT_MAX;
  int m_dirtyMax = 0;
  TextureRef m_textureRef;
  int m_textureLayerCount = 0;
  Image m_image;
};

}  // namespace fyrne::gfx::detail
