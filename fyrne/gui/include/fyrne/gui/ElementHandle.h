#pragma once

#include <fyrne/gui/Element.h>
#include <fyrne/gui/detail/GuiEntity.h>

#include <memory>

namespace fyrne::gui {

namespace detail {
class Dom;
}

// A counted reference to an element that keeps it alive while it is detached from the tree:
// the DOM's collection leaves an element alone while it has a ReferenceCountState, whose count
// is the number of handles that refer to it. Element kinds that keep elements which may be
// detached for a while (the observer element's pool) hold them this way. Main thread only.
//
// A handle may outlive its DOM (a State's destructor releasing handles runs while the DOM's
// registry is torn down): it checks the DOM's liveness token before anything else, and once
// the DOM is gone it counts nothing and releasing it touches nothing.
class ElementHandle {
public:
  // Refers to no element.
  ElementHandle() noexcept = default;
  // Counts one more reference of a valid element; a handle of an invalid element counts nothing.
  explicit ElementHandle(const Element& element);
  ElementHandle(const ElementHandle& other);
  // Takes the other's reference over; the other refers to nothing afterwards.
  ElementHandle(ElementHandle&& other) noexcept;
  ElementHandle& operator=(const ElementHandle& other);
  ElementHandle& operator=(ElementHandle&& other) noexcept;
  ~ElementHandle() { release(); }

  // Drops the reference: the count goes down by one and the ReferenceCountState goes at 0; the
  // handle then refers to nothing. For an element that is no longer valid nothing happens and
  // the handle keeps its value; once the DOM is gone the handle just forgets its element.
  void release();

  // The element; the invalid element once the DOM is gone.
  Element element() const;
  detail::GuiEntity entity() const noexcept { return m_entity; }
  // Whether the DOM lives and the element is valid in it.
  bool isValid() const { return element().isValid(); }

private:
  // Adds one to the element's count; nothing for an invalid element. Outside a DOM, or once it
  // is gone, the handle forgets its element.
  void acquire();
  void forget() noexcept;
  bool domAlive() const noexcept { return !m_alive.expired(); }

  detail::GuiRegistry* m_registry = nullptr;
  detail::GuiEntity m_entity = detail::kNullEntity;
  std::weak_ptr<detail::Dom> m_alive;
};

}  // namespace fyrne::gui
