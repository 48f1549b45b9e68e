#pragma once

#include "fyrne/audio/AudioBackendConfig.h"
#include "fyrne/fwd.h"

namespace qeth::app::model {

// The audio output configuration kept with the user's data on the data root.
struct AudioSettings {
  fyrne::audio::AudioBackendConfig config = fyrne::audio::AudioBackendConfig::defaultConfig();
};

// Registers "AudioSettings".
void registerAudioSettings(fyrne::TypeDb& db);

}  // namespace qeth::app::model
