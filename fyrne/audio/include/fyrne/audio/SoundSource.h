#pragma once

#include "fyrne/audio/detail/RefCountedHandle.h"

namespace fyrne::audio {

// A loaded sound data source without playback, whose frames can be read. The default handle
// is empty.
class SoundSource : public detail::RefCountedHandle {
public:
  using RefCountedHandle::RefCountedHandle;

  friend bool operator==(const SoundSource& a, const SoundSource& b) noexcept { return a.entity() == b.entity(); }
};

}  // namespace fyrne::audio
