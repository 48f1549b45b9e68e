#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "fyrne/script/Script.h"

// Chunks run in a script state and compared by their value's text; shared by the script tests
// and the tests of modules that bind types into scripts.

namespace fyrne::script::test {

// Runs the chunk in a new thread of the state; the text form of its value (as `tostring` gives
// it), or "error: " and the error's message.
inline std::string evalChunk(lua_State* L, std::string_view code) {
  Result<ScriptRef> ran = runScriptInThread(L, compileScript(code), "test");
  if (!ran) {
    return "error: " + std::string(ran.error().message());
  }
  if (!ran->valid()) {
    return "nil";
  }
  ran->push(L);
  std::string text = luaL_tolstring(L, -1, nullptr);
  lua_pop(L, 2);
  return text;
}

// A chunk and what it gives: its value as text, or for an error a part of the message.
struct ChunkCase {
  std::string code;
  std::string expected;
};

inline void expectChunks(lua_State* L, const std::vector<ChunkCase>& cases) {
  for (const ChunkCase& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string result = evalChunk(L, c.code);
    if (result.starts_with("error: ")) {
      EXPECT_NE(result.find(c.expected), std::string::npos) << result;
    } else {
      EXPECT_EQ(result, c.expected);
    }
  }
}

}  // namespace fyrne::script::test
