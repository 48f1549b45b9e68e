#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include "fyrne/TypeDb.h"
#include "fyrne/detail/EnumConversions.h"
#include "fyrne/detail/EnumTable.h"

namespace fyrne {
namespace detail {

// The generic reads into an enum (enumFromText, enumFromInteger), narrowed to the listed values:
// for an enum with gaps, where a number at most the largest value may still name nothing.
template <typename E>
std::optional<E> listedEnumFromText(const std::string& text) {
  const std::optional<E> value = enumFromText<E>(text);
  if (value && !enumTable<E>().admits(EnumTable::toUnsigned(*value))) {
    return std::nullopt;
  }
  return value;
}

template <typename E, typename I>
std::optional<E> listedEnumFromInteger(const I& value) {
  const std::optional<E> converted = enumFromInteger<E, I>(value);
  if (converted && !enumTable<E>().admits(EnumTable::toUnsigned(*converted))) {
    return std::nullopt;
  }
  return converted;
}

}  // namespace detail

// For a registered enum whose values have gaps: replaces the conversions into it from String
// and from the four integer types that registerEnum made (registerEnumConversions), which take
// any number up to the largest value, with ones that take only listed values (for the values
// 0..5 and 8, the text "6" and UInt32 7 give nothing). The conversions out of the enum stay.
template <typename E>
void registerListedEnumConversions(TypeDb& db) {
  static_assert(std::is_enum_v<E>);
  db.registerConversion<std::string, E, &detail::listedEnumFromText<E>>();
  db.registerConversion<unsigned int, E, &detail::listedEnumFromInteger<E, unsigned int>>();
  db.registerConversion<unsigned long long, E, &detail::listedEnumFromInteger<E, unsigned long long>>();
  db.registerConversion<int, E, &detail::listedEnumFromInteger<E, int>>();
  db.registerConversion<long long, E, &detail::listedEnumFromInteger<E, long long>>();
}

}  // namespace fyrne
