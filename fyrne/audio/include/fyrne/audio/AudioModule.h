#pragma once

#include <memory>

#include "fyrne/Module.h"
#include "fyrne/audio/AudioBackend.h"
#include "fyrne/audio/AudioEngine.h"
#include "fyrne/fwd.h"

namespace fyrne::audio {

// The module "audio": owns the device back end and the sound engine over the VFS module's
// file system, loads "vfs" and "script", enters the "wav", "mp3" and "flac" file formats,
// gives every script state bound to the system the classes Sound and AudioFilePeakData, and
// forwards each tick to the engine. Without a back end it is prepared all the same, silent:
// no engine, no script classes, the formats still entered.
//
// Ownership: the engine refers to the back end, so the engine is destroyed first.
class AudioModule : public Module<StringId{"audio"}> {
public:
  // `backend` may be empty.
  explicit AudioModule(std::unique_ptr<AudioBackend> backend);
  ~AudioModule() override;

  // The audio types in their fixed order (registerTypes).
  static void bindTypes(TypeDb& db);

  // Loads "vfs" and "script", creates the engine when there is a back end, enters the file
  // formats and, with an engine, hooks the script-state actions and installs the script
  // conversions of Sound and AudioFilePeakData.
  Result<Nothing> prepare() override;
  // Forwards the tick to the engine, if any.
  void update() override;

  // The back end (held by the module until prepare, then by its private part); null when none.
  AudioBackend* getBackend() const noexcept;
  // The engine; null before prepare and without a back end.
  AudioEngine* getEngine() const noexcept;

private:
  struct Pimpl;

  // Declared first, so that a back end still held here (never prepared) goes before it.
  std::unique_ptr<Pimpl> m_pimpl;
  std::unique_ptr<AudioBackend> m_backend;
};

}  // namespace fyrne::audio
