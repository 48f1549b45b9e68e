#pragma once

#include "fyrne/ResourceHandle.h"
#include "fyrne/fwd.h"
#include "fyrne/script/fwd.h"

// The resource manager seen from scripts: the classes Resource and ResourceManager.

namespace fyrne::script {

// A resource (class "Resource", derived from EntityHandle): the handle of the resource's entity
// with its tag, which gives the path.
using LuaResource = ResourceHandle;

// The system's resource manager (class "ResourceManager"); it outlives the states it is put in.
struct LuaResourceManager {
  ResourceManager* manager = nullptr;
};

// Registers Resource and ResourceManager, in this order; EntityHandle and Path must be bound.
void bindResourceClasses(lua_State* L);

}  // namespace fyrne::script
