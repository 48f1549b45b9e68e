/*
 * Compiles and runs script source in the context's state, handing back any error.
 */
#include "fyrne/gui/detail/RunScriptChunk.h"

#include <fyrne/Assert.h>
#include <fyrne/script/Script.h>
#include <fyrne/script/ScriptState.h>

#include <string>

namespace fyrne::gui::detail {

Result<Nothing> runScriptChunk(const ScriptElementContext& context, std::string_view source, std::string_view name) {
  FYRNE_ASSERT(context.state != nullptr && context.state->L() != nullptr, "The script context has no live state");
  // Lua takes a leading @ as marking a file name, so messages for "a.lua" begin with a.lua and the
  // line.
  std::string chunkName = "@";
  chunkName += name;
  if (auto ran = script::runScript(context.state->L(), script::compileScript(source), chunkName); !ran) {
    return ran.error();
  }
  return Nothing{};
}

}  // namespace fyrne::gui::detail
