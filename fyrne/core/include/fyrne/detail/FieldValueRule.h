#pragma once

#include "fyrne/Error.h"
#include "fyrne/detail/TypeTraits.h"

namespace fyrne::detail {

// What the bound fields of value type V offer besides reading and writing: `equals`, `less`
// and `hash` entries. By default the value type's own operators decide. A value type whose
// fields must offer something else specialises this; it may also give `equal(a, b)`, used by
// `equals` instead of ==, and `fallback()`, what a field reads as without an owner record.
template <typename V>
struct FieldValueRule {
  static constexpr bool kEquals = HasEquality<V>;
  static constexpr bool kLess = HasOrder<V>;
  static constexpr bool kHash = HasHash<V>;
};

// For value types whose fields neither compare, order nor hash, whatever the type offers.
struct FieldWithoutComparison {
  static constexpr bool kEquals = false;
  static constexpr bool kLess = false;
  static constexpr bool kHash = false;
};

// Error fields compare their message texts (whatever alternative holds them; a payload of an
// unregistered type reads "Unknown error"), neither order nor hash, and read as the static
// "Unknown error" without an owner.
template <>
struct FieldValueRule<Error> {
  static constexpr bool kEquals = true;
  static constexpr bool kLess = false;
  static constexpr bool kHash = false;
  static bool equal(const Error& a, const Error& b) { return a.message() == b.message(); }
  static Error fallback() { return Error("Unknown error"); }
};

}  // namespace fyrne::detail
