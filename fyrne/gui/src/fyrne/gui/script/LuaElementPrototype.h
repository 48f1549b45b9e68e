#pragma once

#include <fyrne/gui/Element.h>
#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/ElementType.h>
#include <fyrne/gui/detail/GuiEntity.h>

namespace fyrne::gui::detail {

// The object of the script class GuiElementPrototype: the element a create or factory function
// is building, with its element type (none for a factory element). It answers every GuiElement
// member; it is sealed once the function it was handed to has returned.
class LuaElementPrototype : public Element {
public:
  LuaElementPrototype() noexcept = default;
  // The element must be valid ("Tried to construct invalid LuaElementPrototype!").
  explicit LuaElementPrototype(const Element& element, const ElementType* type = nullptr);

  // The element with its type record (the invalid record for a factory element).
  ElementPrototype prototype() const {
    return ElementPrototype{*this, m_type != nullptr ? *m_type : ElementType::invalid()};
  }
  const ElementType* type() const noexcept { return m_type; }

  bool sealed() const noexcept { return m_sealed; }
  void seal() noexcept { m_sealed = true; }
  bool observerBound() const noexcept { return m_observerBound; }
  void setObserverBound() noexcept { m_observerBound = true; }

  // The set-up function of every script-defined tag: finds the script state that serves the
  // new element (from `contextOwner` up), records it on the element and runs the create function
  // the state bound for the tag with a prototype object, which is sealed afterwards. Without a
  // serving state or create function the element stays empty; a failing create function leaves
  // it as far as it got (its error goes to the logger "script" at debug level).
  static void create(const ElementPrototype& prototype, GuiEntity contextOwner);

private:
  const ElementType* m_type = nullptr;
  bool m_sealed = false;
  bool m_observerBound = false;
};

}  // namespace fyrne::gui::detail
