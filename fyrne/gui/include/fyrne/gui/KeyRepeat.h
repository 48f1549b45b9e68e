#pragma once

namespace fyrne::gui {

// The platform's timing of a held key, in seconds: the wait before the first repeat and the
// interval of the repeats after it. The defaults are the times used when the platform does not say.
struct KeyRepeat {
  float delay = 0.5f;
  float interval = 1.0f;

  friend bool operator==(const KeyRepeat&, const KeyRepeat&) = default;
};

}  // namespace fyrne::gui
