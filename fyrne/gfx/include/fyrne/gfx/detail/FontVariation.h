#pragma once

#include "fyrne/Result.h"
#include "fyrne/gfx/detail/FontAtlas.h"
#include "fyrne/gfx/detail/FontVariationKey.h"
#include "fyrne/gfx/detail/GlyphInfo.h"

struct FT_FaceRec_;
typedef struct hb_face_t hb_face_t;
typedef struct hb_font_t hb_font_t;

namespace fyrne::gfx {
class RenderBackend;
}

namespace fyrne::gfx::detail {

// A font at one size, content scale, named instance and set of axis values: a HarfBuzz font
// with FreeType glyph functions (its own FreeType face, sized and varied to match), the
// vertical metrics and the glyph atlas. A font of bitmaps in fixed sizes only (colour emoji)
// shapes with HarfBuzz's own functions at the requested size instead, and renders from the
// FreeType face at its nearest size, its images scaled in the atlas. Used on the main thread
// only.
class FontVariation {
public:
  // The back end must outlive the variation.
  explicit FontVariation(RenderBackend& backend);
  ~FontVariation();
  FontVariation(const FontVariation&) = delete;
  FontVariation& operator=(const FontVariation&) = delete;

  // Creates the HarfBuzz font on `face` for the key; called once.
  Result<Nothing> init(hb_face_t* face, const FontVariationKey& key);

  // The font to shape with.
  hb_font_t* hbFont() const noexcept { return m_hbFont; }
  // The sized FreeType face of the HarfBuzz font, which renders the glyphs.
  FT_FaceRec_* ftFace() const noexcept;
  const FontMetrics& metrics() const noexcept { return m_metrics; }
  float ascender() const noexcept { return m_metrics.ascender; }
  float descender() const noexcept { return m_metrics.descender; }
  float lineHeight() const noexcept { return m_metrics.lineHeight; }
  float scale() const noexcept { return m_metrics.scale; }
  FontAtlas& atlas() noexcept { return m_atlas; }
  const FontAtlas& atlas() const noexcept { return m_atlas; }
  // The atlas entry of a glyph (all zero when it cannot be added).
  const GlyphInfo& glyph(std::uint32_t glyphIndex) { return m_atlas.glyph(ftFace(), m_metrics, glyphIndex); }

private:
  Result<Nothing> initBitmapFont(float pixelSize, float scale);

  FontAtlas m_atlas;
  hb_face_t* m_hbFace = nullptr;
  hb_font_t* m_hbFont = nullptr;
  // A bitmap font's FreeType side: the HarfBuzz font that opened the face glyphs render from.
  hb_font_t* m_renderFont = nullptr;
  FontMetrics m_metrics;
};

}  // namespace fyrne::gfx::detail
