#pragma once

#include "fyrne/Path.h"
#include "fyrne/Result.h"
#include "fyrne/audio/Sound.h"
#include "fyrne/audio/SoundLoadStrategy.h"
#include "fyrne/fwd.h"

namespace fyrne::audio::actions {

// Creates a playable sound from a file or URL.
struct CreateSound {
  Path path;
  SoundLoadStrategy loadStrategy = SoundLoadStrategy::kAuto;

  // Fails with "Audio support not available" without audio support. A handle in a successful
  // result holds one reference.
  Result<Sound> operator()(ActionContext& context) const;
};

}  // namespace fyrne::audio::actions
