#pragma once

#include "fyrne/Error.h"

namespace fyrne::net {

// The failures of HttpGet and HttpPost that callers tell apart (Error::is); every other failure
// is told by its message only.

// The destination file could not be opened for writing; nothing was sent.
inline constexpr ErrorCode kOutputStreamNotCreated{"Failed to create output stream"};
// Writing to the destination file failed; what reached it before stays.
inline constexpr ErrorCode kOutputStreamNotWritten{"Failed to write to output stream"};
// The connection broke after some body bytes had arrived: a resume can continue after them.
inline constexpr ErrorCode kPartialData{"Download failed with partial data"};
// The file written, or the answer held in memory, would have passed the request's size limit;
// the message goes on " of <limit> bytes".
inline constexpr ErrorCode kFileSizeLimitPassed{"The file passed the size limit"};
inline constexpr ErrorCode kAnswerSizeLimitPassed{"The answer passed the size limit"};

}  // namespace fyrne::net
