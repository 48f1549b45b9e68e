#pragma once

#include "fyrne/Identifiers.h"
#include "fyrne/script/LuaClassBinder.h"
#include "fyrne/script/LuaResult.h"

// An entity id as bound functions take it: an integral number from 0 to 4294967295, or an
// EntityHandle object (only its id is taken, not its storage).

namespace fyrne::script {

struct EntityArgument {
  EntityId id{0};
};

// The number's value when it is one, else the handle's id; else the failure of the number read.
LuaResult<EntityId> readEntity(lua_State* L, int index);

namespace detail {

template <>
struct Arg<EntityArgument> {
  static constexpr int kSlots = 1;
  static bool check(lua_State* L, int index);
  static EntityArgument get(lua_State* L, int index) { return EntityArgument{takeRead(readEntity(L, index), index)}; }
};

}  // namespace detail

}  // namespace fyrne::script
