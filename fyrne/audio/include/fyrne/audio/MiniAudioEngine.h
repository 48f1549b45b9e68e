#pragma once

#include <memory>

#include "fyrne/SystemContext.h"
#include "fyrne/audio/AudioBackend.h"
#include "fyrne/audio/AudioEngine.h"
#include "fyrne/vfs/FileSystem.h"

namespace fyrne::audio {

// The sound engine over miniaudio's resource manager, reading through the given file system,
// mixing on the back end's device thread. Without a file system (or when the resource manager
// fails to start) every create operation fails with "Audio engine not available".
//
// Locks: the engine lock guards the registry of sounds and sources (create operations, update);
// the device thread never takes it and never touches the registry.
class MiniAudioEngine final : public AudioEngine {
public:
  struct Pimpl;

  // The backend must outlive the engine; the engine installs its status listener and processor
  // and removes them again when destroyed.
  MiniAudioEngine(const SystemContext& context, AudioBackend* backend, std::shared_ptr<vfs::FileSystem> fileSystem);
  ~MiniAudioEngine() override;

  void update() override;
  float masterGain() const override;
  void setMasterGain(float gain) override;
  bool isActive() const override;
  Result<SoundSource> createSoundSource(Path path, SoundLoadStrategy strategy) override;
  Result<SoundSource> createSoundSource(const Path& path) override;
  Result<Sound> createSound(const Path& path) override;
  Result<Sound> createSound(Path path, SoundLoadStrategy strategy) override;

  // The private part, for the engine's own sources and tests.
  Pimpl& pimpl() noexcept { return *m_pimpl; }

private:
  std::unique_ptr<Pimpl> m_pimpl;
};

}  // namespace fyrne::audio
