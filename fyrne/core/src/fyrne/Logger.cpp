/*
 * Hands out named spdlog loggers that all write to one shared distributing sink. That sink starts
 * with the console, and since loggers refer to it and not to its targets, a sink added later also
 * reaches loggers created earlier. A registry under its own lock makes repeated requests for a
 * name return the same logger.
 */
#include "fyrne/Logger.h"

// The compiled spdlog instantiates its base sink only for its own mutexes; the distributing
// sink locks our LogSinkLock, so the template bodies are needed here.
#include <spdlog/sinks/base_sink-inl.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <mutex>
#include <optional>

#include "fyrne/DenseMap.h"
#include "fyrne/StringId.h"

namespace fyrne {
namespace {

struct LoggerRegistry {
  CriticalSection lock{LockRank::kLoggerRegistry, "LoggerRegistry::lock"};
  DenseMap<std::uint32_t, std::shared_ptr<spdlog::logger>> loggers;
};

LoggerRegistry& loggerRegistry() {
  // Built on first use, so loggers can be requested during static initialisation of other code.
  static LoggerRegistry registry;
  return registry;
}

std::optional<spdlog::level::level_enum> toSpdlogLevel(LogLevel level) {
  switch (level) {
    case LogLevel::kTrace: return spdlog::level::trace;
    case LogLevel::kDebug: return spdlog::level::debug;
    case LogLevel::kInfo: return spdlog::level::info;
    case LogLevel::kWarning: return spdlog::level::warn;
    case LogLevel::kError: return spdlog::level::err;
    case LogLevel::kFatal: return spdlog::level::critical;
    // Has no spdlog counterpart here; the empty result makes log() drop the message.
    case LogLevel::kDisable: break;
  }
  return std::nullopt;
}

}  // namespace

namespace detail {

std::shared_ptr<spdlog::sinks::sink> consoleSink() {
  static const std::shared_ptr<spdlog::sinks::sink> sink = [] {
    auto console = std::make_shared<spdlog::sinks::stdout_color_sink_mt>(spdlog::color_mode::automatic);
    // This threshold applies in addition to the logger's own: lowering a logger to debug still
    // shows nothing below info on the console, though other sinks may receive it.
    console->set_level(spdlog::level::info);
    console->set_pattern("[%n] [%l] %v");
    return console;
  }();
  return sink;
}

std::shared_ptr<DistributingSink> distributingSink() {
  static const std::shared_ptr<DistributingSink> sink =
      std::make_shared<DistributingSink>(std::vector<spdlog::sink_ptr>{consoleSink()});
  return sink;
}

}  // namespace detail

std::shared_ptr<spdlog::logger> getLogger(std::string_view name) {
  const std::uint32_t id = hashStringId(name);
  LoggerRegistry& registry = loggerRegistry();
  // Covers lookup through insertion. Two threads asking for the same new name would otherwise both
  // create it, and spdlog throws when a name is registered twice.
  std::scoped_lock lock(registry.lock);
  if (auto found = registry.loggers.find(id); found != registry.loggers.end()) {
    return found->second;
  }
  auto logger = std::make_shared<spdlog::logger>(std::string(name), detail::distributingSink());
  logger->set_level(spdlog::level::info);
  logger->flush_on(spdlog::level::err);
  spdlog::register_logger(logger);
  registry.loggers.emplace(id, logger);
  return logger;
}

void addLogSink(std::shared_ptr<spdlog::sinks::sink> sink) {
  auto distributing = detail::distributingSink();
  // Removing the sink first keeps one that is added twice from receiving each message twice.
  distributing->remove_sink(sink);
  distributing->add_sink(std::move(sink));
}

void log(const std::shared_ptr<spdlog::logger>& logger, LogLevel level, std::string_view message) {
  if (auto spdlogLevel = toSpdlogLevel(level)) {
    // The message is passed as an argument, so braces inside it are not read as format fields.
    logger->log(*spdlogLevel, "{}", message);
  }
}

}  // namespace fyrne
