#pragma once

struct lua_State;

namespace fyrne::script {

// Seals the state: every table held by a global, the strings' metatable and the global table
// itself become read-only.
void sandbox(lua_State* L);

// After sandbox: installs a new, writable global table whose reads fall through to the sealed
// one. Chunks loaded afterwards add globals of their own but change nothing the bindings put
// there. The threads of a state share it.
void sandboxThread(lua_State* L);

}  // namespace fyrne::script
