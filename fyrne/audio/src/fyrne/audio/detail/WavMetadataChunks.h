#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace fyrne::audio::detail {

// One entry of a "LIST" chunk of list type "INFO".
struct WavInfoEntry {
  std::string id;     // the four-character INFO id, e.g. "INAM"
  std::string value;  // the entry's text up to its first zero byte
};

// One metadata chunk of a WAV file.
struct WavMetadataChunk {
  std::string type;  // "bext", "LIST" (INFO lists only) or "iXML"
  // "bext": the Description field up to its first zero byte; "iXML": the chunk's bytes.
  std::string text;
  std::vector<WavInfoEntry> items;  // "LIST": the INFO entries in chunk order
};

// An "iXML" chunk larger than this is skipped, so a crafted file cannot make the reader hold
// and parse a huge document.
inline constexpr unsigned long long kMaxIxmlChunkBytes = 1ULL << 20;

// The "bext", INFO "LIST" and "iXML" chunks of the RIFF/WAVE file in `stream`, in file order;
// none when the stream holds no RIFF/WAVE header. The walk follows the chunk sizes with their
// pad bytes and stops at the first chunk (or INFO entry, within its list) whose size runs past
// the end of the file (or of its list); it never reads beyond the end of the stream.
std::vector<WavMetadataChunk> readWavMetadataChunks(std::istream& stream);

}  // namespace fyrne::audio::detail
