#pragma once

#include <optional>

#include "fyrne/DenseMap.h"
#include "fyrne/fwd.h"

namespace fyrne::detail {

// The two conversion indexes of a type T, keyed by the address of the other type's record
// (records never move, so the address is the type's identity):
// - `to`: how to make a T from an Any holding a value of the key type;
// - `from`: how to store a T into an Any of the key type (false when the value does not
//   convert).
// Filled while types are registered (before the database is frozen) and only read
// afterwards, from any thread.
template <typename T>
struct ConversionIndex {
  using ToConverter = std::optional<T> (*)(const Any& source);
  using FromConverter = bool (*)(const T& value, Any& out);

  DenseMap<const TypeInfo*, ToConverter> to;
  DenseMap<const TypeInfo*, FromConverter> from;

  static ConversionIndex& get() {
    static ConversionIndex index;
    return index;
  }
};

}  // namespace fyrne::detail
