#pragma once

#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/audio/AudioBackendConfig.h"
#include "fyrne/fwd.h"

namespace fyrne::audio::actions {

// Applies a device configuration to the audio back end.
struct SetBackendConfig {
  // Value-initialised: the empty configuration, not AudioBackendConfig::defaultConfig().
  AudioBackendConfig config;
  // After applying the configuration, also start the device.
  bool prepare = false;

  // Fails with "Audio support not available" without audio support.
  Result<Nothing> operator()(ActionContext& context) const;
};

}  // namespace fyrne::audio::actions
