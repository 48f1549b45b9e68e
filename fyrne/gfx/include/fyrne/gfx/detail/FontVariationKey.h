#pragma once

#include <cstdint>
#include <optional>

namespace fyrne::gfx::detail {

// What makes one sized variation of a font: the size in logical units, the content scale
// (device pixels per logical unit), a named instance and the values of the OpenType axes.
struct FontVariationKey {
  float size = 0.0F;
  float scale = 1.0F;
  std::optional<std::uint32_t> namedInstance;
  std::optional<std::int32_t> ital;
  std::optional<std::int32_t> opsz;
  std::optional<std::int32_t> slnt;
  std::optional<std::int32_t> wdth;
  std::optional<std::int32_t> wght;

  friend bool operator==(const FontVariationKey&, const FontVariationKey&) = default;
};

// FNV-1a over the fields; an empty optional hashes like -1 and -0.0 like 0.0, so equal keys
// hash alike.
struct FontVariationKeyHash {
  std::uint64_t operator()(const FontVariationKey& key) const noexcept;
};

}  // namespace fyrne::gfx::detail
