#pragma once

#include "fyrne/audio/AudioBackendConfig.h"
#include "fyrne/fwd.h"

namespace qeth::app::model {

// An audio configuration of the same shape as AudioSettings, reachable through the storage and
// scripts; nothing assigns it and it is never saved.
struct AudioState {
  fyrne::audio::AudioBackendConfig config = fyrne::audio::AudioBackendConfig::defaultConfig();
};

// Registers "AudioState".
void registerAudioState(fyrne::TypeDb& db);

}  // namespace qeth::app::model
