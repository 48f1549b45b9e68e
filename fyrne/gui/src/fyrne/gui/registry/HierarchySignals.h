#pragma once

#include <fyrne/Signal.h>
#include <fyrne/gui/Element.h>

#include <memory>

namespace fyrne::gui::detail {

// Handlers an element type connects to hear of tree changes; run newest first, inside the
// operation, and they may change the tree again. Made when the first handler connects.
// The lists sit on the heap: the registry moves components when others are removed, and
// connections refer to their list by address.
class HierarchySignals {
public:
  using ChildSignal = Signal<void(Element parent, Element child, int index)>;
  using ElementSignal = Signal<void(Element element)>;

  ChildSignal& onChildAppended() noexcept { return m_lists->onChildAppended; }
  ChildSignal& onChildRemoved() noexcept { return m_lists->onChildRemoved; }
  ElementSignal& onAppended() noexcept { return m_lists->onAppended; }
  ElementSignal& onRemoved() noexcept { return m_lists->onRemoved; }

private:
  struct Lists {
    ChildSignal onChildAppended;
    ChildSignal onChildRemoved;
    ElementSignal onAppended;
    ElementSignal onRemoved;
  };
  std::unique_ptr<Lists> m_lists = std::make_unique<Lists>();
};

}  // namespace fyrne::gui::detail
