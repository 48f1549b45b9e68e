#pragma once

#include <spdlog/sinks/base_sink.h>

#include <memory>
#include <mutex>

#include "fyrne/platform/CriticalSection.h"

namespace qeth::app {

class TelemetryService;

// Hands each record that passes its level to the telemetry service as a log event; a critical
// record makes the next flush save the telemetry backup. The distributing sink serialises the
// calls that come through it, so the base takes no lock of its own; the pending flush is guarded
// by the link's lock, as a flush may also be called on this sink directly.
class TelemetryLogSink final : public spdlog::sinks::base_sink<fyrne::DummyCriticalSection> {
public:
  // The way to the telemetry service. Cut (service null) when its owner goes; a record that
  // arrives afterwards is dropped.
  struct Link {
    fyrne::CriticalSection lock{fyrne::LockRank::kTelemetrySinkLink, "TelemetryLogSink::Link::lock"};
    TelemetryService* service = nullptr;
  };

  explicit TelemetryLogSink(std::shared_ptr<Link> link);

protected:
  void sink_it_(const spdlog::details::log_msg& message) override;
  void flush_() override;

private:
  std::shared_ptr<Link> m_link;
  bool m_flushPending = false;  // guarded by m_link->lock
};

}  // namespace qeth::app
