#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fyrne/DenseMap.h"
#include "fyrne/Result.h"
#include "fyrne/gfx/detail/FontVariation.h"
#include "fyrne/gfx/detail/FontVariationKey.h"

struct FT_FaceRec_;
typedef struct hb_face_t hb_face_t;
typedef struct hb_set_t hb_set_t;

namespace fyrne::gfx {
class RenderBackend;
}

namespace fyrne::gfx::detail {

// One loaded font file: its bytes, the FreeType face and the HarfBuzz face opened on them, the
// family name, and the sized variations, created on demand and kept by key. Loaded under the
// back end's lock; the variations and uploads are used on the main thread only.
class FontVariationCache {
public:
  // The back end must outlive the cache.
  explicit FontVariationCache(RenderBackend& backend);
  ~FontVariationCache();
  FontVariationCache(const FontVariationCache&) = delete;
  FontVariationCache& operator=(const FontVariationCache&) = delete;

  // Copies and opens the font file (the face of the index in a collection); once per cache (or
  // again after clear).
  Result<Nothing> load(std::span<const std::uint8_t> data, int faceIndex = 0);
  // The subfamily names of the named instances, in instance order.
  std::vector<std::string> namedInstanceNames() const;
  // The variation for the key, created on first use. The pointer stays valid until clear.
  Result<FontVariation*> variation(const FontVariationKey& key);
  // Destroys the variations, closes the faces and drops the font data: the cache is empty again.
  void clear();
  // Hands every variation's changed atlas rows to the back end; goes on after a failure and
  // returns the last one.
  Result<Nothing> upload();

  // Whether variations with OpenType-SVG glyphs install the SVG rendering hooks (on by default;
  // off only to show how such glyphs fail without them).
  void setSvgHooksEnabled(bool enabled) noexcept { m_svgHooks = enabled; }

  // Whether the font's character map has the code point.
  bool hasCodePoint(char32_t codePoint) const noexcept;

  const std::string& familyName() const noexcept { return m_familyName; }
  FT_FaceRec_* ftFace() const noexcept { return m_ftFace; }
  hb_face_t* hbFace() const noexcept { return m_hbFace; }
  std::size_t dataSize() const noexcept { return m_data.size(); }
  std::size_t variationCount() const noexcept { return m_variations.size(); }

private:
  RenderBackend& m_backend;
  hb_face_t* m_hbFace = nullptr;
  FT_FaceRec_* m_ftFace = nullptr;
  std::string m_familyName;
  // The code points of the character map, collected at load; the first 256 also as bits (the
  // text layout asks for every character of every text).
  hb_set_t* m_codePoints = nullptr;
  std::bitset<256> m_latin1;
  DenseMap<FontVariationKey, std::unique_ptr<FontVariation>, FontVariationKeyHash> m_variations;
  std::vector<std::uint8_t> m_data;
  bool m_svgHooks = true;
};

}  // namespace fyrne::gfx::detail
