/*
 * Puts one font's variation cache behind a smaller interface: load fills the cache and then copies
 * its instance names into styleNames, and variation turns a failed lookup into a null pointer.
 */
#include "fyrne/gfx/detail/FontEntry.h"

#include "fyrne/gfx/RenderBackend.h"

namespace fyrne::gfx::detail {

FontEntry::FontEntry(RenderBackend& backend) : m_backend(backend), m_cache(backend) {}

FontEntry::~FontEntry() = default;

Result<Nothing> FontEntry::load(std::span<const std::uint8_t> data, int faceIndex) {
  if (auto loaded = m_cache.load(data, faceIndex); !loaded) {
    return loaded;
  }
  styleNames = m_cache.namedInstanceNames();
  return {};
}

FontVariation* FontEntry::variation(const FontVariationKey& key) {
  auto found = m_cache.variation(key);
  return found ? *found : nullptr;
}

}  // namespace fyrne::gfx::detail
