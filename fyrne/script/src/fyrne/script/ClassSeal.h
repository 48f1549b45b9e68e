#pragma once

struct lua_State;

namespace fyrne::script {

// Seals the metatables of every class bound in the state: those of its objects (class and
// const table) and that of its static table. Run once binding is done; no class may be bound
// afterwards.
void sealClasses(lua_State* L);

}  // namespace fyrne::script
