#pragma once

struct lua_State;

namespace fyrne::script {

// Seals the state once it is bound: every table held by a global, the strings' metatable and
// the global table itself become read-only, and the metatables of the bound classes (of their
// objects and of their static tables) and of every read-only table are sealed: `getmetatable`
// gives kSealedMetatable for them and `setmetatable` fails. No class may be bound afterwards.
void sandbox(lua_State* L);

// After sandbox: installs a new, writable global table whose reads fall through to the sealed
// one. Chunks loaded afterwards add globals of their own but change nothing the bindings put
// there: neither the bound tables, nor the metatables of bound objects (the `debug` library
// holds only `traceback`), nor an object's finaliser. The threads of a state share it.
void sandboxThread(lua_State* L);

}  // namespace fyrne::script
