#pragma once

#include <cstdint>

namespace fyrne {

// Severity of a log record; maps one to one onto spdlog's levels.
enum class LogLevel : std::int32_t {
  kTrace = 0,
  kDebug = 1,
  kInfo = 2,
  kWarning = 3,
  kError = 4,
  kFatal = 5,
  kDisable = 6,
};

}  // namespace fyrne
