#include "app/telemetry/TelemetryLogSink.h"

// The compiled logging library instantiates its sink base only for its own mutex types.
#include <spdlog/sinks/base_sink-inl.h>

#include <chrono>
#include <string_view>
#include <utility>

#include "app/telemetry/TelemetryService.h"

template class spdlog::sinks::base_sink<fyrne::DummyCriticalSection>;

namespace qeth::app {
namespace {

int telemetryLevel(spdlog::level::level_enum level) {
  switch (level) {
    case spdlog::level::trace: return 0;
    case spdlog::level::debug: return 1;
    case spdlog::level::info: return 2;
    case spdlog::level::warn: return 3;
    case spdlog::level::err: return 4;
    case spdlog::level::critical: return 5;
    default: return 0;
  }
}

}  // namespace

TelemetryLogSink::TelemetryLogSink(std::shared_ptr<Link> link) : m_link(std::move(link)) {}

void TelemetryLogSink::sink_it_(const spdlog::details::log_msg& message) {
  const std::scoped_lock lock(m_link->lock);
  if (m_link->service == nullptr) {
    return;
  }
  spdlog::memory_buf_t formatted;
  formatter_->format(message, formatted);
  if (message.level == spdlog::level::critical) {
    m_flushPending = true;
  }
  const long long time =
      std::chrono::duration_cast<std::chrono::nanoseconds>(message.time.time_since_epoch()).count();
  m_link->service->addLogEvent(time, std::string_view(message.logger_name.data(), message.logger_name.size()),
                               telemetryLevel(message.level), std::string_view(formatted.data(), formatted.size()));
}

void TelemetryLogSink::flush_() {
  // Taken before the flag is read: a flush called on the sink itself (LogSetup::flush at
  // shutdown) does not come through the distributing sink, so another thread may be handing
  // over a record meanwhile.
  const std::scoped_lock lock(m_link->lock);
  if (!m_flushPending) {
    return;
  }
  if (m_link->service != nullptr) {
    m_link->service->saveBackup();
    m_flushPending = false;
  }
}

}  // namespace qeth::app
