#pragma once

namespace fyrne::gui {

// The value of a context an element provides to its descendants (its window, its script
// state, a shared layout), kept as a component of the provider.
template <typename T>
struct ElementContextWrapper {
  T value;
};

}  // namespace fyrne::gui
