#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "fyrne/script/Script.h"

// Chunks run in a script state and compared by their value's text; shared by the script tests
// and the tests of modules that bind types into scripts.

namespace fyrne::script::test {

inline constexpr std::string_view kChunkErrorPrefix = "error: ";

// Runs the chunk in a new thread of the state; the text form of its value (as `tostring` gives
// it), or "error: " and the error's message.
inline std::string evalChunk(lua_State* L, std::string_view code) {
  Result<ScriptRef> ran = runScriptInThread(L, compileScript(code), "test");
  if (!ran) {
    return std::string(kChunkErrorPrefix) + std::string(ran.error().message());
  }
  if (!ran->valid()) {
    return "nil";
  }
  ran->push(L);
  std::string text = luaL_tolstring(L, -1, nullptr);
  lua_pop(L, 2);
  return text;
}

// What a chunk's error says of its own: the message without the "Script error: " heading, the
// chunk's location before it and the stack trace after it, which every error carries.
inline std::string errorReason(std::string_view message) {
  constexpr std::string_view kHeading = "Script error: ";
  if (message.starts_with(kHeading)) {
    message.remove_prefix(kHeading.size());
  }
  if (const std::size_t trace = message.find("\nStack trace:"); trace != std::string_view::npos) {
    message = message.substr(0, trace);
  }
  constexpr std::string_view kLocation = "[string \"test\"]:";
  if (message.starts_with(kLocation)) {
    const std::size_t end = message.find(": ", kLocation.size());
    if (end != std::string_view::npos) {
      message.remove_prefix(end + 2);
    }
  }
  return std::string(message);
}

// A chunk and what it gives. A value case (the default) passes when the chunk returns a value
// whose text is `expected`, and fails on any error. An error case (made by `raises`) passes when
// the chunk raises an error whose own message holds `expected`, and fails when it returns.
struct ChunkCase {
  std::string code;
  std::string expected;
  bool error = false;
};

inline ChunkCase raises(std::string code, std::string text) {
  return ChunkCase{std::move(code), std::move(text), true};
}

inline void expectChunk(lua_State* L, const ChunkCase& c) {
  SCOPED_TRACE(c.code);
  const std::string result = evalChunk(L, c.code);
  const bool failed = result.starts_with(kChunkErrorPrefix);
  if (!c.error) {
    EXPECT_FALSE(failed) << result;
    EXPECT_EQ(result, c.expected);
    return;
  }
  EXPECT_FALSE(c.expected.empty()) << "an error case names the text it expects";
  ASSERT_TRUE(failed) << "expected an error holding \"" << c.expected << "\", got the value " << result;
  EXPECT_NE(errorReason(std::string_view(result).substr(kChunkErrorPrefix.size())).find(c.expected),
            std::string::npos)
      << result;
}

inline void expectChunks(lua_State* L, const std::vector<ChunkCase>& cases) {
  for (const ChunkCase& c : cases) {
    expectChunk(L, c);
  }
}

}  // namespace fyrne::script::test
