#pragma once

#include <lua.hpp>

#include <string>
#include <vector>

namespace fyrne::gui::testing {

// Sets the global function `record(text)` of a script state, which appends the text to `lines`;
// the tests give it to document states before they are sealed. `lines` must outlive the state.
inline void setRecordFunction(lua_State* L, std::vector<std::string>* lines) {
  lua_pushlightuserdata(L, lines);
  lua_pushcclosure(
      L,
      [](lua_State* S) -> int {
        static_cast<std::vector<std::string>*>(lua_touserdata(S, lua_upvalueindex(1)))->emplace_back(luaL_checkstring(S, 1));
        return 0;
      },
      1);
  lua_setglobal(L, "record");
}

}  // namespace fyrne::gui::testing
