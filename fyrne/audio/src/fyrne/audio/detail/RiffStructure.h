#pragma once

#include <iosfwd>

#include "fyrne/Nothing.h"
#include "fyrne/Result.h"

namespace fyrne::audio::detail {

// The most chunks the check walks in one file, and the deepest nesting of lists; a file that
// holds more counts as damaged.
inline constexpr unsigned long long kMaxRiffChunks = 1ULL << 16;
inline constexpr int kMaxRiffListDepth = 8;

// Whether the chunks of the RIFF WAVE file in `stream` lie within their parents; asked before
// libsndfile parses a file, since its list parser never returns on some lists whose entries
// overrun them. The forms checked are "RIFF", "RIFX" (big-endian sizes), "RF64" and "BW64"
// (sizes of 0xFFFFFFFF given by their "ds64" chunk); the top-level chunks lie within the file
// (whatever size the RIFF header declares: writers that append chunks leave it stale), and
// the entries of a "LIST" chunk (after its list type) and of a top-level "INFO" chunk lie
// within that chunk, lists in lists walked the same way. Every chunk id is four printable
// ASCII characters; four zero bytes where an entry of a list would start end the list (its
// padding). A top-level "data" chunk whose samples run past the end of the file, or that is
// empty in a file whose RIFF size is 8 (a recording its writer did not finish), holds the rest
// of the file. Other streams pass unchecked; the walk reads only chunk headers, each once.
//
// The error names the first chunk that does not fit, e.g. "the chunk \"LIST\" at byte 12 runs
// past the end of the file".
Result<Nothing> checkRiffStructure(std::istream& stream);

}  // namespace fyrne::audio::detail
