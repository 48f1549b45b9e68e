#pragma once

#include "fyrne/Path.h"
#include "fyrne/Result.h"
#include "fyrne/audio/Sound.h"
#include "fyrne/audio/SoundLoadStrategy.h"
#include "fyrne/audio/SoundSource.h"

namespace fyrne::audio {

// Loads sounds and sound sources and plays sounds through the device back end. The create
// operations may run on worker threads; update() runs once per tick on the main thread.
class AudioEngine {
public:
  AudioEngine() = default;
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;
  virtual ~AudioEngine() = default;

  // Destroys what no handle refers to any more; never waits for the engine lock.
  virtual void update() = 0;
  virtual float masterGain() const = 0;
  // Applied from the next device block on; not range-checked.
  virtual void setMasterGain(float gain) = 0;
  // Loading works and a device is open.
  virtual bool isActive() const = 0;
  virtual Result<SoundSource> createSoundSource(Path path, SoundLoadStrategy strategy) = 0;
  virtual Result<SoundSource> createSoundSource(const Path& path) = 0;
  virtual Result<Sound> createSound(const Path& path) = 0;
  virtual Result<Sound> createSound(Path path, SoundLoadStrategy strategy) = 0;
};

}  // namespace fyrne::audio
