// Audio files as the sound engine plays them: miniaudio's resource manager reading through the
// engine's VFS bridge (WAV, FLAC, MP3 and the Ogg Opus back end), loaded whole, decoded whole
// (after the check of the declared length against the file's size) or streamed, then mixed
// block by block at a pitch that makes the resampler work. Every mixed sample is a number
// within [-1, 1].

#include <cstddef>
#include <cstdint>

#include "AudioInput.h"
#include "Check.h"
#include "fyrne/SystemContext.h"
#include "fyrne/audio/MiniAudioEngine.h"
#include "fyrne/audio/Sound.h"
#include "fyrne/audio/SoundLoadStrategy.h"
#include "support/TestAudioBackend.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace fyrne::audio;
  const fuzzing::AudioInput input = fuzzing::audioInput(data, size);
  if (input.fileSystem == nullptr) {
    return 0;
  }
  // Loads that finish before the call returns, so each run does the same.
  static constexpr SoundLoadStrategy kStrategies[] = {SoundLoadStrategy::kLoad, SoundLoadStrategy::kLoadDecoded,
                                                      SoundLoadStrategy::kStream, SoundLoadStrategy::kStreamUnknownSize};
  static constexpr float kPitches[] = {1.0F, 0.75F, 1.6F};
  test::TestAudioBackend backend;
  backend.bufferSize = 256;
  MiniAudioEngine engine(fyrne::SystemContext{}, &backend, input.fileSystem);
  backend.initialize();
  fyrne::Result<Sound> sound = engine.createSound(input.path, kStrategies[(input.settings / 8) % 4]);
  if (!sound) {
    return 0;
  }
  sound->setPitch(kPitches[(input.settings / 32) % 3]);
  for (int block = 0; block < 32 && !sound->atEnd(); ++block) {
    for (const float sample : backend.render()) {
      fuzzing::check(sample >= -1.0F && sample <= 1.0F);
    }
  }
  sound->reset();
  engine.update();
  return 0;
}
