#pragma once

#include <utility>
#include <vector>

#include "fyrne/detail/TypeTraits.h"

namespace fyrne {

// The registered sequence container. Array<Any> is the generic "Array"; an Array of another
// element type is registered as its specialization ("Int64Array") on its first typeInfo use
// and converts both ways with Array<Any>, element by element.
template <typename T>
class Array : public std::vector<T> {
public:
  using std::vector<T>::vector;
  Array() = default;
  Array(std::vector<T> values) : std::vector<T>(std::move(values)) {}  // NOLINT

  // Same length and equal elements position by position; only for comparable elements.
  friend bool operator==(const Array& a, const Array& b)
    requires detail::HasEquality<T>
  {
    return static_cast<const std::vector<T>&>(a) == static_cast<const std::vector<T>&>(b);
  }
};

}  // namespace fyrne

// typeInfo<Array<X>>() registers the specialization; its code lives with the database.
#include "fyrne/TypeDb.h"
