#pragma once

#include <typeinfo>

#include "fyrne/Identifiers.h"

namespace fyrne::gfx::testing {

// The type id a type gets when registered without a name, as the back ends' filter parameters are.
template <typename T>
TypeId anonymousId() {
  return makeAnonymousTypeId(typeid(T).name());
}

}  // namespace fyrne::gfx::testing
