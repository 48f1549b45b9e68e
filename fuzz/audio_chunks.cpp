// The metadata chunks of WAV files: arbitrary bytes walked as a RIFF file (every read must stay
// inside the input, which the walker asserts), then assembled into the descriptive metadata with
// and without UCS fields.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Check.h"
#include "fyrne/audio/detail/AudioMetaDataAssembly.h"
#include "fyrne/audio/detail/WavMetadataChunks.h"

using fyrne::audio::detail::WavMetadataChunk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
  const std::vector<WavMetadataChunk> chunks = fyrne::audio::detail::readWavMetadataChunks(stream);

  // What the walker hands out is part of the input: no chunk holds more than the file.
  std::size_t total = 0;
  for (const WavMetadataChunk& chunk : chunks) {
    total += chunk.text.size();
    if (chunk.type == "bext") {
      fuzzing::check(chunk.text.size() <= 256 && chunk.text.find('\0') == std::string::npos);
    } else if (chunk.type == "iXML") {
      fuzzing::check(chunk.text.size() <= fyrne::audio::detail::kMaxIxmlChunkBytes);
    } else {
      fuzzing::check(chunk.type == "LIST" && chunk.text.empty());
      for (const auto& entry : chunk.items) {
        fuzzing::check(entry.id.size() == 4 && entry.value.find('\0') == std::string::npos);
        total += entry.value.size();
      }
    }
  }
  fuzzing::check(total <= size);

  (void)fyrne::audio::detail::assembleMetaData("Door Slam 01.wav", chunks, std::nullopt);
  fyrne::audio::AudioFileUCSData ucs;
  ucs.catId = "DOORWood";
  ucs.fxName = "Creak";
  ucs.creatorId = "ABCD";
  ucs.sourceId = "House";
  if (auto meta = fyrne::audio::detail::assembleMetaData("DOORWood_Creak_ABCD_House.wav", chunks, ucs)) {
    fuzzing::check(meta->name == "Creak" && meta->category == "DOORS" && meta->vendor.has_value());
  }
  return 0;
}
