#pragma once

#include "fyrne/Path.h"
#include "fyrne/Result.h"
#include "fyrne/audio/SoundLoadStrategy.h"
#include "fyrne/audio/SoundSource.h"
#include "fyrne/fwd.h"

namespace fyrne::audio::actions {

// Opens a readable sound source. Made in code only: its members are no registered fields, and
// the action is never saved.
struct CreateSoundSource {
  Path path;
  SoundLoadStrategy loadStrategy = SoundLoadStrategy::kAuto;

  // Fails with "Audio support not available" without audio support. A handle in a successful
  // result holds one reference.
  Result<SoundSource> operator()(ActionContext& context) const;
};

}  // namespace fyrne::audio::actions
