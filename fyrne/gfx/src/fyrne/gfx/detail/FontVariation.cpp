#include "fyrne/gfx/detail/FontVariation.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <vector>

#include "fyrne/Assert.h"

namespace fyrne::gfx::detail {

FontVariation::FontVariation(RenderBackend& backend) : m_atlas(backend) {}

FontVariation::~FontVariation() {
  if (m_renderFont != nullptr) {
    hb_font_destroy(m_renderFont);
  }
  if (m_hbFont != nullptr) {
    hb_font_destroy(m_hbFont);
  }
  if (m_hbFace != nullptr) {
    hb_face_destroy(m_hbFace);
  }
}

FT_FaceRec_* FontVariation::ftFace() const noexcept {
  hb_font_t* font = m_renderFont != nullptr ? m_renderFont : m_hbFont;
  return font != nullptr ? hb_ft_font_get_face(font) : nullptr;
}

Result<Nothing> FontVariation::initBitmapFont(float pixelSize, float scale) {
  const FT_Face ftFace = hb_ft_font_get_face(m_hbFont);
  // The smallest size at least as large as the requested one, else the largest.
  const auto wanted = static_cast<FT_Pos>(pixelSize * 64.0F);
  int chosen = -1;
  for (int i = 0; i < ftFace->num_fixed_sizes; ++i) {
    const FT_Pos size = ftFace->available_sizes[i].y_ppem;
    const FT_Pos best = chosen < 0 ? 0 : ftFace->available_sizes[chosen].y_ppem;
    const bool better =
        size >= wanted ? chosen < 0 || best < wanted || size < best : chosen < 0 || (best < wanted && size > best);
    if (better) {
      chosen = i;
    }
  }
  if (FT_Select_Size(ftFace, chosen) != 0 || ftFace->size->metrics.y_ppem == 0) {
    return Error("Failed to create hb_font");
  }
  // HarfBuzz's FreeType functions measure in the face's size, so shaping uses a font of
  // HarfBuzz's own functions at the requested size.
  m_renderFont = m_hbFont;
  m_hbFont = hb_font_create(m_hbFace);
  if (m_hbFont == nullptr || m_hbFont == hb_font_get_empty()) {
    m_hbFont = nullptr;
    return Error("Failed to create hb_font");
  }
  const int fixed = static_cast<int>(pixelSize * 64.0F);
  hb_font_set_scale(m_hbFont, fixed, fixed);
  hb_font_make_immutable(m_hbFont);
  hb_font_extents_t extents{};
  hb_font_get_h_extents(m_hbFont, &extents);
  const float unit = 64.0F * scale;
  m_metrics.ascender = static_cast<float>(extents.ascender) / unit;
  m_metrics.descender = static_cast<float>(extents.descender) / unit;
  m_metrics.lineHeight = static_cast<float>(extents.ascender - extents.descender + extents.line_gap) / unit;
  m_metrics.scale = scale;
  m_metrics.bitmapScale = pixelSize / static_cast<float>(ftFace->size->metrics.y_ppem);
  m_atlas.init(FT_HAS_COLOR(ftFace));
  return {};
}

Result<Nothing> FontVariation::init(hb_face_t* face, const FontVariationKey& key) {
  FYRNE_ASSERT(face != nullptr, "hbFace != nullptr");
  FYRNE_ASSERT(m_hbFace == nullptr, "m_hbFace == nullptr");
  FYRNE_ASSERT(m_hbFont == nullptr, "m_hbFont == nullptr");
  m_hbFace = hb_face_reference(face);
  if (m_hbFace == nullptr || m_hbFace == hb_face_get_empty()) {
    return Error("Failed to create hb_face");
  }
  m_hbFont = hb_font_create(m_hbFace);
  if (m_hbFont == nullptr || m_hbFont == hb_font_get_empty()) {
    m_hbFont = nullptr;
    return Error("Failed to create hb_font");
  }
  // HarfBuzz opens its own FreeType face on the font's bytes and takes glyph data from it.
  hb_ft_font_set_funcs(m_hbFont);
  // 26.6 fixed point of the pixel size.
  const int scale = static_cast<int>(key.size * 64.0F * key.scale);
  hb_font_set_scale(m_hbFont, scale, scale);
  std::vector<hb_variation_t> variations;
  if (key.namedInstance) {
    hb_font_set_var_named_instance(m_hbFont, *key.namedInstance);
    // Setting variations starts again from the default instance, so the list carries the named
    // instance's coordinates, and the key's axes override them below.
    unsigned axisCount = hb_ot_var_get_axis_count(m_hbFace);
    std::vector<hb_ot_var_axis_info_t> axisInfos(axisCount);
    hb_ot_var_get_axis_infos(m_hbFace, 0, &axisCount, axisInfos.data());
    std::vector<float> coords(axisCount);
    unsigned coordCount = axisCount;
    if (hb_ot_var_named_instance_get_design_coords(m_hbFace, *key.namedInstance, &coordCount, coords.data()) ==
        axisCount) {
      for (unsigned i = 0; i < axisCount; ++i) {
        variations.push_back({axisInfos[i].tag, coords[i]});
      }
    }
  }
  const std::pair<hb_tag_t, const std::optional<std::int32_t>*> axes[] = {
      {HB_TAG('i', 't', 'a', 'l'), &key.ital}, {HB_TAG('s', 'l', 'n', 't'), &key.slnt},
      {HB_TAG('w', 'g', 'h', 't'), &key.wght}, {HB_TAG('w', 'd', 't', 'h'), &key.wdth},
      {HB_TAG('o', 'p', 's', 'z'), &key.opsz}};
  for (const auto& [axisTag, value] : axes) {
    if (!value->has_value()) {
      continue;
    }
    const hb_variation_t axis{axisTag, static_cast<float>(**value)};
    auto same =
        std::find_if(variations.begin(), variations.end(), [&](const hb_variation_t& v) { return v.tag == axis.tag; });
    if (same != variations.end()) {
      *same = axis;
    } else {
      variations.push_back(axis);
    }
  }
  hb_font_set_variations(m_hbFont, variations.data(), static_cast<unsigned>(variations.size()));
  // The FreeType face takes the scale and the axis values of the HarfBuzz font.
  hb_ft_hb_font_changed(m_hbFont);
  hb_font_make_immutable(m_hbFont);

  const FT_Face ftFace = hb_ft_font_get_face(m_hbFont);
  if (ftFace == nullptr || ftFace->size == nullptr) {
    // HarfBuzz could not open its FreeType face on the data.
    return Error("Failed to create hb_font");
  }
  if (!FT_IS_SCALABLE(ftFace) && ftFace->num_fixed_sizes > 0) {
    return initBitmapFont(key.size * key.scale, key.scale);
  }
  const float unit = 64.0F * key.scale;
  m_metrics.ascender = static_cast<float>(ftFace->size->metrics.ascender) / unit;
  m_metrics.descender = static_cast<float>(ftFace->size->metrics.descender) / unit;
  m_metrics.lineHeight = static_cast<float>(ftFace->size->metrics.height) / unit;
  m_metrics.scale = key.scale;
  m_atlas.init(FT_HAS_COLOR(ftFace));
  return {};
}

}  // namespace fyrne::gfx::detail
