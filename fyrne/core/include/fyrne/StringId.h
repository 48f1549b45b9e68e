#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace fyrne {

namespace detail {

inline constexpr std::uint32_t kFnv32OffsetBasis = 0x811c9dc5u;
inline constexpr std::uint32_t kFnv32Prime = 16777619u;

// One 32-bit FNV-1a step per byte, each byte widened with its sign (0x80..0xFF become
// 0xFFFFFF80..0xFFFFFFFF). Names hash differently from textbook FNV-1a from 0x80 up.
constexpr std::uint32_t fnv1a32Signed(std::string_view text, std::uint32_t seed) noexcept {
  std::uint32_t h = seed;
  for (char c : text) {
    h = (h ^ static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)))) *
        kFnv32Prime;
  }
  return h;
}

}  // namespace detail

// The 32-bit name hash of a text known at run time. Throws std::logic_error on a blank.
constexpr std::uint32_t hashStringId(std::string_view text) {
  if (text.find(' ') != std::string_view::npos) {
    throw std::logic_error("Forbidden character in StringId!");
  }
  return detail::fnv1a32Signed(text, detail::kFnv32OffsetBasis);
}

// A name literal and its hash, computed at compile time. A literal class type, so a name
// can be a template argument (`Module<StringId{"app"}>`). A blank in a literal used in a
// constant expression makes the program ill-formed.
template <std::size_t N>
struct StringId {
  char text[N]{};
  std::uint32_t value = 0;

  constexpr StringId(const char (&literal)[N]) {  // NOLINT(google-explicit-constructor)
    for (std::size_t i = 0; i < N; ++i) {
      text[i] = literal[i];
    }
    value = hashStringId(view());
  }

  constexpr std::string_view view() const noexcept { return {text, N - 1}; }
  constexpr operator std::uint32_t() const noexcept { return value; }  // NOLINT
};

template <std::size_t N>
StringId(const char (&)[N]) -> StringId<N>;

}  // namespace fyrne
