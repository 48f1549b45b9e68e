#pragma once

#include "fyrne/script/fwd.h"

namespace fyrne::script {

// Registers the value classes ByteSize and Path, in this order. Both hold their value by copy
// and are callable to construct one.
void bindValueClasses(lua_State* L);

}  // namespace fyrne::script
