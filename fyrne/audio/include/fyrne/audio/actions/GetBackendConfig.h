#pragma once

#include "fyrne/audio/AudioBackendConfig.h"
#include "fyrne/fwd.h"

namespace fyrne::audio::actions {

// Reads the device configuration of the audio back end.
struct GetBackendConfig {
  // The empty configuration (no devices, all numbers 0) without audio support; never fails.
  AudioBackendConfig operator()(ActionContext& context) const;
};

}  // namespace fyrne::audio::actions
