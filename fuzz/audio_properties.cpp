// Audio files as the asset browser inspects them: libsndfile reading the headers through the
// file's VFS stream (WAV, FLAC, Ogg Vorbis, MP3), the UCS fields of the name and the WAV
// metadata chunks walked over the same stream. Reading the metadata leaves the details as they
// were, and the details that come back are usable.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "AudioInput.h"
#include "Check.h"
#include "fyrne/audio/detail/AudioFilePropertyReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fyrne::audio::AudioFileDetails;
  const fuzzing::AudioInput input = fuzzing::audioInput(data, size);
  if (input.fileSystem == nullptr) {
    return 0;
  }
  fyrne::audio::detail::AudioFilePropertyReader reader;
  if (!reader.open(input.fileSystem->getFile(input.path))) {
    return 0;
  }
  const fyrne::Result<AudioFileDetails> details = reader.readDetails();
  if (details) {
    fuzzing::check(details->sampleRate > 0 && details->channelCount > 0 && details->frameCount > 0);
    fuzzing::check(std::isfinite(details->durationSeconds) && details->durationSeconds > 0.0);
  }
  const std::string name = "DOORWood_Creak_ABCD_House." + std::string(input.path.extension());
  (void)reader.readUCSData(name);
  (void)reader.readMetaData(name);
  const fyrne::Result<AudioFileDetails> again = reader.readDetails();
  fuzzing::check(details.hasValue() == again.hasValue());
  if (details) {
    fuzzing::check(*details == *again);
  }
  return 0;
}
