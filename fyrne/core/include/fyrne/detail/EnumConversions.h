#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "fyrne/TextForms.h"
#include "fyrne/TypeDb.h"
#include "fyrne/Unicode.h"

namespace fyrne {
namespace detail {

// The value's name ("kWarning"); the decimal digits of a value without a name.
template <typename E>
std::optional<std::string> enumToText(const E& value) {
  const std::uint32_t number = EnumTable::toUnsigned(value);
  const std::string_view name = enumTable<E>().name(number);
  if (!name.empty()) {
    return std::string(name);
  }
  return fmt::format("{}", number);
}

// The empty text is refused; then a name matched byte for byte; then a name without its
// first character matched without regard to case ("Warning", "WARNING"); then an unsigned
// decimal number not above the enum's largest value.
template <typename E>
std::optional<E> enumFromText(const std::string& text) {
  if (text.empty()) {
    return std::nullopt;
  }
  const EnumTable& table = enumTable<E>();
  for (std::uint32_t value : table.values) {
    if (table.name(value) == text) {
      return static_cast<E>(value);
    }
  }
  for (std::uint32_t value : table.values) {
    const std::string_view name = table.name(value);
    if (!name.empty() && unicode::compareNoCase(name.substr(1), text) == 0) {
      return static_cast<E>(value);
    }
  }
  const std::optional<unsigned int> number = parseUInt32(text);
  if (number && *number <= table.maximum) {
    return static_cast<E>(*number);
  }
  return std::nullopt;
}

template <typename E, typename I>
std::optional<I> enumToInteger(const E& value) {
  const std::uint32_t number = EnumTable::toUnsigned(value);
  if (!std::in_range<I>(number)) {
    return std::nullopt;
  }
  return static_cast<I>(number);
}

// Accepted from 0 to the enum's largest value (every 32-bit value for an enum without names).
template <typename E, typename I>
std::optional<E> enumFromInteger(const I& value) {
  if (!std::in_range<std::uint32_t>(value) || static_cast<std::uint32_t>(value) > enumTable<E>().maximum) {
    return std::nullopt;
  }
  return static_cast<E>(static_cast<std::uint32_t>(value));
}

}  // namespace detail

template <typename E>
void TypeDb::registerEnumConversions() {
  registerConversion<E, std::string, &detail::enumToText<E>>();
  registerConversion<std::string, E, &detail::enumFromText<E>>();
  auto withInteger = [&db = *this]<typename I>(std::type_identity<I>) {
    db.registerConversion<E, I, &detail::enumToInteger<E, I>>();
    db.registerConversion<I, E, &detail::enumFromInteger<E, I>>();
  };
  withInteger(std::type_identity<unsigned int>{});
  withInteger(std::type_identity<unsigned long long>{});
  withInteger(std::type_identity<int>{});
  withInteger(std::type_identity<long long>{});
}

}  // namespace fyrne
