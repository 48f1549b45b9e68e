// The bodies of the audio actions on a system without audio support: until the sound engine
// and the device back end exist, each answers as it does where they are missing.
#include "fyrne/audio/actions/CreateAudioFilePeakData.h"
#include "fyrne/audio/actions/CreateSound.h"
#include "fyrne/audio/actions/CreateSoundSource.h"
#include "fyrne/audio/actions/GetBackendConfig.h"
#include "fyrne/audio/actions/GetBackendStatus.h"
#include "fyrne/audio/actions/SetBackendConfig.h"

namespace fyrne::audio::actions {

AudioBackendStatus GetBackendStatus::operator()(ActionContext&) const { return AudioBackendStatus::kUnavailable; }

AudioBackendConfig GetBackendConfig::operator()(ActionContext&) const { return AudioBackendConfig{}; }

Result<Nothing> SetBackendConfig::operator()(ActionContext&) const { return "Audio support not available"; }

Result<SoundSource> CreateSoundSource::operator()(ActionContext&) const { return "Audio support not available"; }

Result<Sound> CreateSound::operator()(ActionContext&) const { return "Audio support not available"; }

Result<AudioFilePeakData> CreateAudioFilePeakData::operator()(ActionContext&) const {
  if (maxResolution == 0) {
    return "Max resolution must be > 0";
  }
  if (!sourcePath.valid()) {
    return "Invalid path";
  }
  // Opening the source needs the sound engine.
  return "Audio support not available";
}

}  // namespace fyrne::audio::actions
