#pragma once

#include <fyrne/Nothing.h>
#include <fyrne/Result.h>
#include <fyrne/gui/ScriptElementContext.h>

#include <string_view>

namespace fyrne::gui::detail {

// Runs `source` in the context's state as one chunk named "@" followed by `name`, in a new
// thread of the state; the script's error ("Script error: ..." with its stack trace) on
// failure. On success the chunk's returned value is dropped and a full garbage collection runs.
// The context must hold a live state.
Result<Nothing> runScriptChunk(const ScriptElementContext& context, std::string_view source, std::string_view name);

}  // namespace fyrne::gui::detail
