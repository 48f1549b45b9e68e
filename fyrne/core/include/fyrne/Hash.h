#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

namespace fyrne {

inline constexpr std::uint64_t kFnv64OffsetBasis = 0xcbf29ce484222325ULL;
inline constexpr std::uint64_t kFnv64Prime = 0x100000001b3ULL;

// 64-bit FNV-1a over raw bytes; continues from `seed` so hashes can be chained.
constexpr std::uint64_t fnv1a64(std::span<const std::byte> bytes,
                                std::uint64_t seed = kFnv64OffsetBasis) noexcept {
  std::uint64_t h = seed;
  for (std::byte b : bytes) {
    h ^= static_cast<std::uint64_t>(b);
    h *= kFnv64Prime;
  }
  return h;
}

// 64-bit FNV-1a over the bytes of a text (bytes taken unsigned).
constexpr std::uint64_t fnv1a64(std::string_view text,
                                std::uint64_t seed = kFnv64OffsetBasis) noexcept {
  std::uint64_t h = seed;
  for (char c : text) {
    h ^= static_cast<std::uint64_t>(static_cast<unsigned char>(c));
    h *= kFnv64Prime;
  }
  return h;
}

// 64-bit FNV-1a over the object representation of a trivially copyable value,
// lowest byte first on this little-endian platform.
template <typename T>
  requires std::is_trivially_copyable_v<T>
std::uint64_t fnv1a64Value(const T& value, std::uint64_t seed = kFnv64OffsetBasis) noexcept {
  static_assert(std::endian::native == std::endian::little);
  std::byte bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  return fnv1a64(std::span<const std::byte>(bytes, sizeof(T)), seed);
}

// Default hasher of the dense containers: FNV-1a-64 over the key's bytes, or over the
// characters of a text.
template <typename T, typename = void>
struct Hash {
  std::uint64_t operator()(const T& value) const noexcept { return fnv1a64Value(value); }
};

template <typename T>
struct Hash<T, std::enable_if_t<std::is_convertible_v<const T&, std::string_view>>> {
  using is_transparent = void;
  std::uint64_t operator()(std::string_view text) const noexcept { return fnv1a64(text); }
};

}  // namespace fyrne
