/*
 * Gives scripts a Logger class whose methods write to native spdlog loggers, one method for each
 * level. The script names "error" and "fatal" stand for spdlog's err and critical.
 */
#include "fyrne/script/LuaLogger.h"

#include <fmt/format.h>
#include <spdlog/logger.h>

#include <string_view>

#include "fyrne/Logger.h"
#include "fyrne/script/LuaClassBinder.h"

namespace fyrne::script {

namespace {

// A method writing its message at `Level`; braces in the message are no placeholders.
template <spdlog::level::level_enum Level>
auto logAt() {
  return [](const LuaLogger& self, std::string_view message) { self.logger->log(Level, "{}", message); };
}

}  // namespace

void bindLoggerClass(lua_State* L) {
  // Without a name the object writes to the logger "script". A name is put below it, so
  // Logger("ai") writes to "script.ai".
  LuaClassBinder<LuaLogger>(L, "Logger")
      .addConstructors([] { return LuaLogger{getLogger("script")}; },
                       [](std::string_view name) { return LuaLogger{getLogger(fmt::format("script.{}", name))}; })
      .addFunction("trace", logAt<spdlog::level::trace>())
      .addFunction("debug", logAt<spdlog::level::debug>())
      .addFunction("info", logAt<spdlog::level::info>())
      .addFunction("warn", logAt<spdlog::level::warn>())
      .addFunction("error", logAt<spdlog::level::err>())
      .addFunction("fatal", logAt<spdlog::level::critical>())
      .closePlainly();
}

}  // namespace fyrne::script
