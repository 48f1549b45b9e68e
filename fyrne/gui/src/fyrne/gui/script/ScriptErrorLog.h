#pragma once

#include <string_view>

namespace fyrne::gui::detail {

// Logs a script error of the GUI (a handler, a create function, an animation call step) at
// error level on the logger "gui": "Script error in <where>: <text>", the text beginning with
// the script's chunk name and line. The same where and text are logged once per frame.
void logScriptError(std::string_view where, std::string_view text);

// Starts a new frame for logScriptError's once-per-frame rule; the DOM's update calls it.
void beginScriptErrorFrame();

}  // namespace fyrne::gui::detail
