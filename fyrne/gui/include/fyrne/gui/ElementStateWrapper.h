#pragma once

#include <memory>

namespace fyrne::gui {

// Whether an element kind's State lives inside its registry component instead of behind an
// owning pointer. Small States that are copied freely opt in by specialising this next to their
// definition, before any use of their wrapper.
template <typename State>
inline constexpr bool kElementStateHeldInPlace = false;

// The component that keeps an element kind's private State in the GUI registry. The State is
// owned through a pointer, so its address stays fixed while the registry's storages move their
// components; a State held in place moves with its component instead. Removing the component,
// destroying the element or tearing the registry down deletes it, after the storage's destroy
// signal ran. An element has at most one State of a type.
template <typename State, bool InPlace = kElementStateHeldInPlace<State>>
struct ElementStateWrapper {
  std::unique_ptr<State> instance;
};

template <typename State>
struct ElementStateWrapper<State, true> {
  State instance{};
};

}  // namespace fyrne::gui
