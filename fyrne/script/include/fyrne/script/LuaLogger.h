#pragma once

#include <memory>

#include "fyrne/script/fwd.h"

namespace spdlog {
class logger;
}

namespace fyrne::script {

// A named logger of the registry seen from scripts (class "Logger"): `Logger()` writes under
// "script", `Logger(name)` under "script." and the name. Messages are written as they are.
struct LuaLogger {
  std::shared_ptr<spdlog::logger> logger;
};

// Registers Logger.
void bindLoggerClass(lua_State* L);

}  // namespace fyrne::script
