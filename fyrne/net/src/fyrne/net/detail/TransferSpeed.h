#pragma once

#include <cstdint>

namespace fyrne::net::detail {

// Smoothed download and upload speeds from samples of (transfer time, byte counts). Each
// update moves the estimate towards the rate since the last update, weighted by the time that
// passed relative to the window; a pause of two windows without bytes brings it to 0.
class TransferSpeed {
public:
  explicit TransferSpeed(double windowSeconds = 1.0) noexcept : m_window(windowSeconds) {}

  void sample(double seconds, long long downloaded, long long uploaded) noexcept;

  std::uint64_t downloadBps() const noexcept { return static_cast<std::uint64_t>(m_download); }
  std::uint64_t uploadBps() const noexcept { return static_cast<std::uint64_t>(m_upload); }

private:
  double m_window;
  double m_lastTime = 0.0;
  long long m_lastDownloaded = 0;
  long long m_lastUploaded = 0;
  double m_download = 0.0;
  double m_upload = 0.0;
};

}  // namespace fyrne::net::detail
