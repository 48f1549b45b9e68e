#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace fyrne {

// One named value of an enum, as a registration lists it ({LogLevel::kWarning, "kWarning"}).
template <typename E>
struct EnumValue {
  E value;
  std::string_view name;
};

namespace detail {

// The names and values of a registered enum: the value list in declaration order, a table of
// names indexed by value (empty for gaps), and the largest value. An enum registered without
// names (an identifier such as EntityId) has no list and admits every 32-bit value.
struct EnumTable {
  std::vector<std::uint32_t> values;
  std::vector<std::string_view> namesByValue;
  std::vector<std::string> nameStorage;
  std::uint32_t maximum = std::numeric_limits<std::uint32_t>::max();

  bool hasNames() const noexcept { return !values.empty(); }
  // Whether the number is one of the enum's values; an enum without names admits every number.
  bool admits(std::uint32_t value) const noexcept { return !hasNames() || !name(value).empty(); }
  std::string_view name(std::uint32_t value) const noexcept {
    return value < namesByValue.size() ? namesByValue[value] : std::string_view{};
  }

  template <typename E>
  void assign(const std::vector<EnumValue<E>>& entries) {
    *this = EnumTable{};
    if (entries.empty()) {
      return;
    }
    nameStorage.reserve(entries.size());
    maximum = 0;
    for (const auto& entry : entries) {
      maximum = std::max(maximum, toUnsigned(entry.value));
    }
    namesByValue.assign(static_cast<std::size_t>(maximum) + 1, std::string_view{});
    for (const auto& entry : entries) {
      const std::uint32_t value = toUnsigned(entry.value);
      values.push_back(value);
      nameStorage.emplace_back(entry.name);
      namesByValue[value] = nameStorage.back();
    }
  }

  template <typename E>
  static std::uint32_t toUnsigned(E value) noexcept {
    return static_cast<std::uint32_t>(static_cast<std::underlying_type_t<E>>(value));
  }
};

template <typename E>
EnumTable& enumTable() {
  static_assert(std::is_enum_v<E>);
  static EnumTable table;
  return table;
}

}  // namespace detail
}  // namespace fyrne
