#pragma once

#include <memory>

namespace fyrne::gui {

// The component that keeps an element kind's private State in the GUI registry. The State is
// owned through a pointer, so its address stays fixed while the registry's storages move their
// components; removing the component, destroying the element or tearing the registry down
// deletes it, after the storage's destroy signal ran. An element has at most one State of a type.
template <typename State>
struct ElementStateWrapper {
  std::unique_ptr<State> instance;
};

}  // namespace fyrne::gui
