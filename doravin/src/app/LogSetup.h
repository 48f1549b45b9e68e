#pragma once

#include <memory>

#include "fyrne/SystemContext.h"

namespace spdlog::sinks {
class sink;
}

namespace qeth::app {

class TelemetryService;

// The application's two log sinks, added to the shared distributing sink: the rotating file
// "error.jsonl" in the "logs" folder of the application settings folder (warnings and errors, one
// JSON object per line, at most 131072 bytes per file and 8 files), and the sink that hands errors
// to the telemetry service. Without a settings folder neither exists.
//
// The telemetry sink reaches `telemetry` through a link that the destructor cuts: records that
// arrive after that are dropped, and the sink outlives the set-up in the distributing sink. The
// file sink stays there too and goes on writing.
class LogSetup {
public:
  static constexpr unsigned long long kMaxFileSize = 131072;
  // error.jsonl and its numbered predecessors.
  static constexpr unsigned kMaxFiles = 8;

  // Creates the "logs" folder (owner-only, with missing parents) and both sinks (the file's is a
  // LogFileSink). When the file cannot be opened (something else than a folder of this user's
  // stands where "logs" belongs) the application goes on without the file sink; that is reported
  // once on the logger "app".
  LogSetup(const fyrne::SystemContext& context, TelemetryService& telemetry);
  ~LogSetup();
  LogSetup(const LogSetup&) = delete;
  LogSetup& operator=(const LogSetup&) = delete;

  // Flushes the file, then the telemetry sink, which saves the telemetry backup when a critical
  // record arrived since its last flush.
  void flush();

  // Null when not created.
  const std::shared_ptr<spdlog::sinks::sink>& fileSink() const noexcept;
  const std::shared_ptr<spdlog::sinks::sink>& telemetrySink() const noexcept;

private:
  struct Pimpl;
  std::unique_ptr<Pimpl> m_pimpl;
};

}  // namespace qeth::app
