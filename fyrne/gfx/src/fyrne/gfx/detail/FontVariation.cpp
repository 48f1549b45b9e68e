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
  if (m_hbFont != nullptr) {
    hb_font_destroy(m_hbFont);
  }
  if (m_hbFace != nullptr) {
    hb_face_destroy(m_hbFace);
  }
}

FT_FaceRec_* FontVariation::ftFace() const noexcept {
  return m_hbFont != nullptr ? hb_ft_font_get_face(m_hbFont) : nullptr;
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
  const float unit = 64.0F * key.scale;
  m_metrics.ascender = static_cast<float>(ftFace->size->metrics.ascender) / unit;
  m_metrics.descender = static_cast<float>(ftFace->size->metrics.descender) / unit;
  m_metrics.lineHeight = static_cast<float>(ftFace->size->metrics.height) / unit;
  m_metrics.scale = key.scale;
  m_atlas.init(FT_HAS_COLOR(ftFace));
  return {};
}

}  // namespace fyrne::gfx::detail
