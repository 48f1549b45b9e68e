#pragma once

#include "fyrne/ByteSize.h"

namespace qeth::app::actions {

// The progress of downloading one package, and the result of the download step.
struct PackageDownloadProgress {
  fyrne::ByteSize totalSize;
  fyrne::ByteSize downloadedSize;
  // Bytes per second over the whole download so far.
  fyrne::ByteSize totalBps;
  // Bytes per second over the last moments.
  fyrne::ByteSize momentaryBps;
  int retryCount = 0;
};

}  // namespace qeth::app::actions
