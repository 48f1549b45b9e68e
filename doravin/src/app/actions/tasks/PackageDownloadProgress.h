#pragma once

#include "fyrne/ByteSize.h"

namespace qeth::app::actions {

// The progress of downloading one package, and the result of the download step.
struct PackageDownloadProgress {
  // 0 until the descriptor's size matched, then the expected size.
  fyrne::ByteSize totalSize;
  // Bytes of the archive on disk: the resumed offset plus what the current request brought.
  fyrne::ByteSize downloadedSize;
  // Bytes per second of the current request, smoothed over one second; 0 once it ended.
  fyrne::ByteSize momentaryBps;
  // Bytes per second of the current request: its bytes over its elapsed time.
  fyrne::ByteSize totalBps;
  // Retries made so far by this run of the step.
  int retryCount = 0;
};

}  // namespace qeth::app::actions
