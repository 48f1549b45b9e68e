#pragma once

#include "fyrne/audio/AudioBackendStatus.h"
#include "fyrne/fwd.h"

namespace fyrne::audio::actions {

// Reads the state of the audio device back end.
struct GetBackendStatus {
  // kUnavailable without audio support; never fails.
  AudioBackendStatus operator()(ActionContext& context) const;
};

}  // namespace fyrne::audio::actions
