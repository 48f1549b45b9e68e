#pragma once

#include "fyrne/audio/detail/RefCountedHandle.h"

namespace fyrne::audio {

// A playable sound of the sound engine. The default handle is empty.
class Sound : public detail::RefCountedHandle {
public:
  using RefCountedHandle::RefCountedHandle;

  friend bool operator==(const Sound& a, const Sound& b) noexcept { return a.entity() == b.entity(); }
};

}  // namespace fyrne::audio
