/*
 * Turns running byte totals into smoothed rates, measuring from the last sample it took in.
 */
#include "TransferSpeed.h"

#include <algorithm>

namespace fyrne::net::detail {

void TransferSpeed::sample(double seconds, long long downloaded, long long uploaded) noexcept {
  const double dt = seconds - m_lastTime;
  if (dt > -1e-10 && dt < 1e-10) {
    return;
  }
  const long long downloadDelta = downloaded - m_lastDownloaded;
  const long long uploadDelta = uploaded - m_lastUploaded;
  // A short pause leaves that base alone, so the bytes that end it are spread over the whole
  // pause.
  if (downloadDelta <= 0 && uploadDelta <= 0 && dt < 2.0 * m_window) {
    return;
  }
  m_lastDownloaded = downloaded;
  m_lastUploaded = uploaded;
  const double weight = std::min(dt / m_window, 1.0);
  // With a window of 1 second, 1000 bytes after 0.5 seconds are a rate of 2000 at weight 0.5: an
  // estimate of 0 rises to 1000.
  m_download += (static_cast<double>(downloadDelta) / dt - m_download) * weight;
  m_upload += (static_cast<double>(uploadDelta) / dt - m_upload) * weight;
  m_download = std::max(m_download, 0.0);
  m_upload = std::max(m_upload, 0.0);
  m_lastTime = seconds;
}

}  // namespace fyrne::net::detail
