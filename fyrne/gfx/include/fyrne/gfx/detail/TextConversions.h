#pragma once

#include <optional>
#include <string>

#include "fyrne/TypeDb.h"

namespace fyrne::gfx::detail {

// A value type's text form as both conversions with String. The text comes from the toString
// overload found beside T (by argument-dependent lookup), a std::string or an optional one;
// Parse is a function std::optional<T>(std::string_view).

template <typename T>
std::optional<std::string> valueToText(const T& value) {
  return toString(value);
}

template <typename T, auto Parse>
std::optional<T> textToValue(const std::string& text) {
  return Parse(text);
}

template <typename T, auto Parse>
void registerTextConversions(TypeDb& db) {
  db.registerConversion<T, std::string, &valueToText<T>>();
  db.registerConversion<std::string, T, &textToValue<T, Parse>>();
}

}  // namespace fyrne::gfx::detail
