#pragma once

#include <string>

#include "fyrne/gfx/Vector2.h"

namespace fyrne::gui {

// The saved geometry of a named window: a component of one root-level entity of the main
// storage per window name, indexed by `name`. The GUI settings file holds these entities.
struct WindowState {
  std::string name;
  gfx::Vector2<int> position;
  gfx::Vector2<int> size;
};

}  // namespace fyrne::gui
