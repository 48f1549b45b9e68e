#pragma once

#include <spdlog/logger.h>
#include <spdlog/sinks/dist_sink.h>

#include <memory>
#include <string_view>

#include "fyrne/LogLevel.h"
#include "fyrne/platform/CriticalSection.h"

namespace fyrne {

// The named logger of a module, controller or service ("app", "vfs.virtual", ...). Created
// on first request (level info, flush on error, writing to the process-wide distributing
// sink) and the same object afterwards. Names are keyed by their StringId.
std::shared_ptr<spdlog::logger> getLogger(std::string_view name);

// Makes every logger also write to `sink`. A sink that is already there moves to the end.
void addLogSink(std::shared_ptr<spdlog::sinks::sink> sink);

// Writes `message` as it is (braces included) at a level chosen at run time; kDisable or a
// value outside the enum writes nothing.
void log(const std::shared_ptr<spdlog::logger>& logger, LogLevel level, std::string_view message);

namespace detail {

// The distributing sink's lock, which spdlog constructs without arguments.
class LogSinkLock : public CriticalSection {
public:
  LogSinkLock() noexcept : CriticalSection(LockRank::kLogSink, "the distributing log sink") {}
};

using DistributingSink = spdlog::sinks::dist_sink<LogSinkLock>;

// The coloured console sink on standard output: level info, pattern "[%n] [%l] %v".
std::shared_ptr<spdlog::sinks::sink> consoleSink();
// The sink every logger writes to; it forwards to the console sink and added sinks.
std::shared_ptr<DistributingSink> distributingSink();

}  // namespace detail
}  // namespace fyrne
