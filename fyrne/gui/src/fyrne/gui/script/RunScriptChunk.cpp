#include "script/RunScriptChunk.h"

#include <fyrne/Assert.h>
#include <fyrne/script/Script.h>
#include <fyrne/script/ScriptState.h>

#include <lua.hpp>

#include <string>

namespace fyrne::gui::detail {

Result<Nothing> runScriptChunk(const ScriptElementContext& context, std::string_view source, std::string_view name) {
  FYRNE_ASSERT(context.state != nullptr && context.state->L() != nullptr, "The script context has no live state");
  std::string chunkName = "@";
  chunkName += name;
  lua_State* L = context.state->L();
  {
    Result<script::ScriptRef> ran = script::runScript(L, script::compileScript(source), chunkName);
    if (!ran) {
      return ran.error();
    }
    // The chunk's value is dropped before the collection, so that it can go with it.
  }
  lua_gc(L, LUA_GCCOLLECT, 0);
  return Nothing{};
}

}  // namespace fyrne::gui::detail
