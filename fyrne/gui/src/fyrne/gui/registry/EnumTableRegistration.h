#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "fyrne/TypeDb.h"

namespace fyrne::gui::detail {

// Registers the enumeration of a constant table of (value, name) entries under `name`, with the
// table's values and names in table order. The values must ascend.
template <auto& Table>
bool registerEnumTable(TypeDb& db, std::string_view name) {
  using Entry = typename std::remove_cvref_t<decltype(Table)>::value_type;
  using E = decltype(Entry::value);
  constexpr auto number = [](const Entry& entry) { return static_cast<std::underlying_type_t<E>>(entry.value); };
  static_assert(std::ranges::adjacent_find(Table, std::greater_equal<>{}, number) == Table.end(),
                "the values of an enum table must ascend");
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return db.registerEnum<E>(name, {Table[I]...});
  }(std::make_index_sequence<std::tuple_size_v<std::remove_cvref_t<decltype(Table)>>>{});
}

}  // namespace fyrne::gui::detail
