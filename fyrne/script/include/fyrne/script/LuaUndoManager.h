#pragma once

#include "fyrne/fwd.h"
#include "fyrne/script/fwd.h"

namespace fyrne {
class UndoManager;
}

namespace fyrne::script {

// The system's undo history (class "UndoManager"); it outlives the states it is put in.
struct LuaUndoManager {
  UndoManager* manager = nullptr;
};

// Registers UndoManager.
void bindUndoManagerClass(lua_State* L);

}  // namespace fyrne::script
