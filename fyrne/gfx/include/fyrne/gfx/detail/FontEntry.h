#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fyrne/Result.h"
#include "fyrne/gfx/detail/FontVariationCache.h"
#include "fyrne/gfx/detail/FontVariationKey.h"

struct FT_FaceRec_;

namespace fyrne::gfx {
class RenderBackend;
}

namespace fyrne::gfx::detail {

class FontVariation;

// One loaded font of a back end's font list. The back end owns its entries and releases them
// before its own texture side goes (shutdownFonts), so the entry only refers to it.
class FontEntry {
public:
  explicit FontEntry(RenderBackend& backend);
  ~FontEntry();
  FontEntry(const FontEntry&) = delete;
  FontEntry& operator=(const FontEntry&) = delete;

  RenderBackend& backend() const noexcept { return m_backend; }
  // Loads the font file (the face of the index in a collection) into the cache; on success the
  // style names become the font's named instance names.
  Result<Nothing> load(std::span<const std::uint8_t> data, int faceIndex = 0);
  // The variation for the key, or null when it cannot be created.
  FontVariation* variation(const FontVariationKey& key);

  const std::string& familyName() const noexcept { return m_cache.familyName(); }
  FT_FaceRec_* ftFace() const noexcept { return m_cache.ftFace(); }
  FontVariationCache& cache() noexcept { return m_cache; }
  const FontVariationCache& cache() const noexcept { return m_cache; }

private:
  RenderBackend& m_backend;

public:
  // Names of the font's named instances, in the font's order: position i is instance i.
  std::vector<std::string> styleNames;

private:
  FontVariationCache m_cache;
};

}  // namespace fyrne::gfx::detail
