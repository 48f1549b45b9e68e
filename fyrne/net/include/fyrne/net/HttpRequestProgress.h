#pragma once

#include <cstdint>
#include <optional>

#include "fyrne/ByteSize.h"
#include "fyrne/net/HttpStatusCode.h"

namespace fyrne::net {

// The payload of the progress reports of the HTTP request actions. The speed members are not
// registered: scripts and serialization see only the first six.
struct HttpRequestProgress {
  // The status of the response whose headers arrive; the final one once the body flows.
  HttpStatusCode statusCode = HttpStatusCode::kInvalid;
  // Bytes of all header lines so far, status lines included.
  ByteSize receivedHeaderSize;
  // libcurl's counts, updated only while the matching total is known.
  ByteSize downloadedSize;
  ByteSize uploadedSize;
  std::optional<ByteSize> totalDownloadSize;
  std::optional<ByteSize> totalUploadSize;

  // Bytes per second: smoothed over about a second, and averaged over the whole transfer.
  std::uint64_t momentaryDownloadBps = 0;
  std::uint64_t momentaryUploadBps = 0;
  std::uint64_t averageDownloadBps = 0;
  std::uint64_t averageUploadBps = 0;
};

}  // namespace fyrne::net
