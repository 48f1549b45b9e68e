/*
 * Exposes an undo manager to scripts, which hand it finished transactions and step back or forward
 * through them.
 */
#include "fyrne/script/LuaUndoManager.h"

#include <string_view>

#include "fyrne/UndoManager.h"
#include "fyrne/script/LuaClassBinder.h"
#include "fyrne/script/LuaTransaction.h"

namespace fyrne::script {

void bindUndoManagerClass(lua_State* L) {
  // `perform` empties the transaction through `take()`, so the script can go on using the same
  // object for its next step. Each call dereferences `manager`, which must be set and outlive the
  // object.
  LuaClassBinder<LuaUndoManager>(L, "UndoManager")
      .addFunction("perform",
                   [](const LuaUndoManager& self, std::string_view name, LuaTransaction& transaction) {
                     self.manager->applyTransaction(name, transaction.take(), false);
                   })
      .addProperty("canUndo", [](const LuaUndoManager& self) { return self.manager->canUndo(); })
      .addProperty("canRedo", [](const LuaUndoManager& self) { return self.manager->canRedo(); })
      .addFunction("undo", [](const LuaUndoManager& self) { self.manager->undo(); })
      .addFunction("redo", [](const LuaUndoManager& self) { self.manager->redo(); })
      .addFunction("clear", [](const LuaUndoManager& self) { self.manager->clear(); })
      .closePlainly();
}

}  // namespace fyrne::script
