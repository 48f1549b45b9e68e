#pragma once

#include <fyrne/Any.h>
#include <fyrne/Identifiers.h>
#include <fyrne/Hash.h>
#include <fyrne/Result.h>
#include <fyrne/StringId.h>
#include <fyrne/gfx/Matrix3.h>
#include <fyrne/gfx/Rect.h>
#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/ElementContextWrapper.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/Length.h>
#include <fyrne/gui/PropId.h>
#include <fyrne/gui/ScriptElementContext.h>
#include <fyrne/gui/StyleNameSet.h>
#include <fyrne/gui/TagId.h>
#include <fyrne/gui/detail/GuiEntity.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fyrne {
class Storage;
struct TypeInfo;
template <typename E>
class EventListener;
}  // namespace fyrne

namespace fyrne::gui::events {
struct GuiEvent;
}

namespace fyrne::gui {

class AnimationSequence;
class Document;
class StyleContainer;
struct ElementType;

namespace detail {
struct ElementImpl;
struct TransformState;
}

// A value handle on one element of a window's GUI registry; the element's data lives in the
// registry's components, never in the handle, and the handle owns nothing. Handles compare
// by entity only. Operations on an invalid element return the invalid element, false, 0 or
// empty text, or do nothing. Main thread only.
class Element {
public:
  class Slot;

  // The invalid element.
  Element() noexcept = default;
  Element(detail::GuiRegistry* registry, detail::GuiEntity entity) noexcept : m_registry(registry), m_entity(entity) {}

  // A new, detached element of a registered tag, set up by the tag's set-up function; invalid
  // when the tag is not registered or cannot be instantiated.
  static Element create(detail::GuiRegistry* registry, TagId tag, detail::GuiEntity parentHint = detail::kNullEntity);
  // The same for a type that is not in the GUI database (the parts of a composite element).
  static Element create(detail::GuiRegistry* registry, const ElementType& type,
                        detail::GuiEntity parentHint = detail::kNullEntity);

  // The registry is set and reports the entity alive.
  bool isValid() const noexcept;
  detail::GuiRegistry* registry() const noexcept { return m_registry; }
  detail::GuiEntity entity() const noexcept { return m_entity; }

  friend bool operator==(const Element& a, const Element& b) noexcept { return a.m_entity == b.m_entity; }
  // FNV-1a 64 over the entity's four bytes; like equality, the registry takes no part.
  std::uint64_t hash() const noexcept { return fnv1a64Value(m_entity); }

  // The own "id" prop when it is text, else the decimal entity; empty for an invalid element.
  std::string id() const;
  // The tag's name; empty without an element state, "INVALID" for an invalid element.
  std::string_view tag() const;

  // The logical parent (the owner of the slot it was appended through).
  Element parent() const;
  // The nearest element carrying the root tag, starting at this one; invalid when none.
  Element root() const;
  Element nextSibling() const;
  Element previousSibling() const;

  // The ordinary slot: owner this element, target its slot target.
  Slot children() const;
  // The slot of the DOM children: this element as owner and target.
  Slot domChildren() const;

  // The position among the DOM parent's children; 0 when detached or not found.
  int indexInParent() const;
  // Whether `other` is met walking up the DOM parents (not counting this element itself).
  bool hasAncestor(const Element& other) const;

  // The document kept in the registry's context; a shared invalid one for an invalid element.
  const Document& document() const;
  // The entity storage kept in the registry's context; null for an invalid element.
  Storage* storage() const;

  // Detaches and unlinks the element; false when it is invalid or not attached to a parent.
  bool removeFromParent();
  // Puts `other` in this element's place in its DOM parent.
  void replaceSelf(const Element& other);

  // Marks the element's state for the next state pass, adding `flags` to the marked changes.
  void invalidateState(std::uint32_t flags = 0);
  // Asks for a new layout: a measured node is marked dirty when its size depends on its
  // content, and an element outside a flex parent is tagged as a layout root to recompute.
  void invalidateLayout();

  // Whether the layout node is dirty, holds a layout not yet taken, or the element is tagged
  // as a layout root to recompute; false for an invalid element.
  bool isLayoutDirty() const;

  // ---- Props ------------------------------------------------------------------------------
  // An own value beats one forwarded from an ancestor, which beats the element's styles (the
  // last style first). "style" and "id" are read from the own values only. Reads return
  // references into the store, valid until that store changes; id 0 is never a prop.

  struct PropEntry {
    PropId id;
    Any value;
  };

  // Writes the value on the element, or on the ancestor that redirects the prop to it, and
  // runs the change walk (also when the value was equal). True when the stored value changed.
  bool setProp(PropId id, const Any& value);
  // The value that applies, a document global resolved; empty when nothing applies or the
  // global is missing.
  const Any& getProp(PropId id) const;
  // The value that applies exactly as stored (a GlobalRef stays a GlobalRef).
  const Any& getAssignedProp(PropId id) const;
  // Removes the own value (through a redirect as setProp writes) and runs the change walk
  // with the value that now applies, or the removal walk; true when a value was removed.
  bool removeProp(PropId id);
  // The entity whose own values hold the value that applies; invalid when none does.
  Element findPropSource(PropId id) const;
  bool isPropSet(PropId id) const { return findPropSource(id).isValid(); }
  bool hasOwnProp(PropId id) const;
  // Removes every own prop except "id", in ascending id order.
  void clearProps();
  // The own values sorted by id; empty for an invalid element.
  const std::vector<PropEntry>& ownProps() const;

  // Typed writes and reads; reads fall back to the prop's registered default.
  bool setWidth(Length width) { return setProp(kWidthProp, Any(width)); }
  bool setHeight(Length height) { return setProp(kHeightProp, Any(height)); }
  // An engaged inset sets "left", "top", "right" or "bottom", an empty one removes it.
  void setInsets(std::optional<Length> left, std::optional<Length> top, std::optional<Length> right,
                 std::optional<Length> bottom);
  bool setId(std::string id);
  // The "style" value; empty when it is not a style name set.
  StyleNameSet styleNames() const;
  bool setStyleNames(const StyleNameSet& names);
  // The prop the children are sorted by ("sortBy"); 0 when none or not a prop id.
  PropId sortByProp() const;

  // Stops the element's running interpolation of the prop, if any.
  void stopPropAnimation(PropId id);

  // Drops the element's styles, announcing the props they supplied as removed; the removals
  // run while the styles are still attached.
  void clearStyles();
  // The style entities in the order of the names (a later one wins).
  std::vector<Element> styleSources() const;
  // Whether the own "style" names hold `name`.
  bool hasStyle(std::string_view name) const;
  // Adds `name` to "style" (a name held already moves to the end); false when a ninth name
  // is refused (logged), and then nothing changes.
  bool appendStyle(std::string_view name);
  // Removes `name` from "style"; false when it is not there.
  bool removeStyle(std::string_view name);
  // The element's styles read with the state words of `states`.
  StyleContainer getStyle(std::string_view states = {}) const;

  // ---- Forwarding and redirection -----------------------------------------------------------
  // A descendant reads the prop through this element (forward), or takes it over: writes on
  // it land here and this element no longer reacts unless `keepLocal` (redirect). A target
  // that is not a descendant, and forwarding a redirected prop or the reverse, are refused
  // with a warning on the logger "gui" and record nothing.
  void forward(PropId id, const Element& target);
  void forward(std::span<const PropId> ids, const Element& target);
  void unforward(PropId id, const Element& target);
  void unforward(std::span<const PropId> ids, const Element& target);
  void redirect(PropId id, const Element& target, bool keepLocal);
  void redirect(std::span<const PropId> ids, const Element& target);

  // ---- Contexts -------------------------------------------------------------------------------
  // Makes `source` the provider of the context type for this listener (or path element) and
  // for every listener below it, running the handlers even when the provider is unchanged.
  void publishContextSource(detail::GuiEntity source, TypeId type);

  // Makes the element the provider of a context of type T to the elements below it (along
  // context parents): the value is stored in, or replaces, its ElementContextWrapper<T>; an
  // element that depended on a provider above stops doing so; the listeners below are told of
  // a new provider, or of the same one again when the element provided T already. T must be
  // registered (anonymous types at the GUI's bind step). Fails with "Element is invalid!" for an
  // invalid element. Defined in registry/ElementContexts.h.
  template <typename T>
  Result<ElementContextWrapper<T>*> setContext(T value) const;
  // Changes the value of the nearest provider of T in place (`change` takes a T&) and publishes
  // it again; a provider must exist.
  template <typename T, typename F>
  void modifyContext(F&& change) const;
  // The element itself or the nearest element up its context parents that holds a T; invalid
  // when none.
  template <typename T>
  Element findContextElement() const {
    for (Element at = *this; at.isValid(); at = at.contextParent()) {
      if (m_registry->any_of<ElementContextWrapper<T>>(at.m_entity)) {
        return at;
      }
    }
    return {};
  }
  // That element's value; null when none.
  template <typename T>
  T* findContext() const {
    const Element provider = findContextElement<T>();
    auto* wrapper = provider.isValid() ? m_registry->try_get<ElementContextWrapper<T>>(provider.m_entity) : nullptr;
    return wrapper != nullptr ? &wrapper->value : nullptr;
  }
  // The element the contexts of this one come from: the anchor of an overlay root, else the DOM
  // parent; invalid at the top.
  Element contextParent() const;

  // Gives the element a new script state, bound with the window's system context and the GUI's
  // script interface, run through BindGuiScriptState and sealed, and makes the element the
  // provider of the ScriptElementContext to its descendants; a second call replaces the state
  // and publishes the context again. Fails for an invalid element and for a window without
  // a System.
  static Result<ElementContextWrapper<ScriptElementContext>*> createScriptContext(const Element& element);

  // ---- Queries the DOM uses -------------------------------------------------------------------
  // Whether the element's own values hold an "id" (an id that only a style supplies does not
  // count); false for an invalid element.
  bool hasId() const;
  // The "dragMode" that applies, else the prop's default, as a MouseDragMode: an engaged
  // optional gives its value, other types go through the registered conversions; an empty
  // optional or a value that does not convert gives kAbsolute.
  MouseDragMode dragMode() const;

  // ---- Focus, tab order and overlays -------------------------------------------------------
  // Focus is a chain from the document root down to the focused element; moving it sends
  // BlurEvent to the old focus, FocusOutEvent down the part of the old chain that is left
  // (shallowest first), FocusInEvent down the new part, then FocusEvent to the new focus.

  // Focuses the element or, when it is not focusable, its nearest focusable ancestor; true when
  // something is focused. False without effect for an invalid or inert element and for a call
  // made while a focus change runs (from its event handlers).
  bool focus(bool focusVisible);
  // Hands the focus of a focused, attached element to its parent; false otherwise.
  bool blur();
  // The next or previous tab stop in document order under the element's root, coming round
  // to the start; the element one step ahead when there is no tab stop; invalid after 1024
  // steps or without a root.
  Element nextFocusable() const;
  Element previousFocusable() const;
  // Shows `content` in a new "#modal" layer above the document, placed next to this element
  // (the anchor) by `rule` or covering the window with kFullscreen; the layer goes when the
  // anchor, one of its ancestors or `content` is removed, or when `dismissable` and it is
  // clicked or Escape is pressed. Focus moves into the layer and back to the anchor after.
  void appendModal(Element content, PositioningRule rule, bool dismissable);
  // Shows `content` in a positioner under this element's root, placed next to this element by
  // `rule`; it goes with the anchor, its ancestors or `content`.
  void appendOverlay(Element content, PositioningRule rule);
  // The anchor of the overlay the element is in, else the root of its tree; invalid when none.
  Element owner() const;

  // True when the element or a DOM ancestor is disabled, detached, undisplayed or invisible;
  // also for an invalid element, which takes no input.
  bool inert() const;
  // True when a root is reached walking up before anything detached, undisplayed or invisible.
  bool displayed() const;
  bool activated() const;
  bool focused() const;
  bool focusedVisible() const;
  bool hovered() const;
  bool dragged() const;
  bool disabled() const;
  bool newlyAppended() const;
  bool rendered() const;

  // ---- Geometry and scrolling -----------------------------------------------------------------
  // Element coordinates have the origin at the element's top-left corner; window coordinates
  // at the window's. Queries on an element that is not displayed give the identity or zero;
  // rectangle queries on an invalid element give the zero rectangle. A singular transform (a
  // scale of 0) makes toLocal give non-finite values.

  // The element's geometry (created on first use), its local transform rebuilt first when
  // marked invalid. The element must be valid.
  detail::TransformState& getTransform() const;
  // The transform from element to window coordinates over the DOM ancestors, each moved by
  // its position less its scroll offset; the identity when not displayed.
  gfx::Matrix3 getWorldTransform() const;
  gfx::Vector2<float> toScreen(gfx::Vector2<float> point) const;
  // The bounding box of the rectangle's image.
  gfx::Rect<float> toScreen(const gfx::Rect<float>& rect) const;
  gfx::Vector2<float> toLocal(gfx::Vector2<float> point) const;
  gfx::Rect<float> toLocal(const gfx::Rect<float>& rect) const;
  // A box in element coordinates: the border box is the origin with the size.
  gfx::Rect<float> getRect(BoxKind kind = BoxKind::kBorder) const;
  gfx::Rect<float> getOverflowRect() const;
  // The position in the parent with the size.
  gfx::Rect<float> getLayoutRect() const;

  // Asks for a scroll of a scrollable element's content (nothing otherwise): at once, or
  // animated by the DOM's scroll pass.
  void setScrollOffset(gfx::Vector2<float> offset, bool immediate);
  // The offset of the pending scroll when there is one, else the present one.
  gfx::Vector2<float> getScrollOffset() const;
  // Asks the DOM's next update to scroll the nearest scrollable ancestor so that `rect`
  // (element coordinates), or the whole element, shows; a later request replaces an earlier.
  void scrollIntoView(const gfx::Rect<float>& rect, bool immediate);
  void scrollIntoView(bool immediate);

  // ---- Animation sequences --------------------------------------------------------------------
  // References stay valid until the element's list of sequences changes. On an invalid element
  // both give one process-wide sequence, emptied on each request, that nothing plays.

  // The first sequence that no longer plays, restarted without a name; a new one when all play.
  AnimationSequence& sequence();
  // The first sequence of that name, restarted with no operations; a new one when none.
  AnimationSequence& sequenceNamed(std::string_view name);
  // Whether the element has a sequence of that name (finished ones count until the DOM drops
  // the idle element's sequences).
  bool isPlaying(std::string_view name) const;
  // Removes every sequence and every running interpolation.
  void stopSequences();
  // Removes the sequences of that name; interpolations they started keep running.
  void stopSequence(std::string_view name);

  // ---- events -------------------------------------------------------------------------------

  // Dispatches a copy of `event` on this element: capture from the root down to the parent, the
  // element, then bubble up to the root (events that stay at their target reach only the element).
  // Returns the element whose listener list marked the event handled, which ends the dispatch;
  // invalid when none did, E cannot be handled or this element is dead (then no listener runs).
  // Defined in GuiEventInfo.h (each type's route); every event walks the tree in one place,
  // ElementImpl::propagate (src/fyrne/gui/ElementEvents.cpp); the DOM's input is dom/DomInput.cpp.
  template <typename E>
  Element dispatchEvent(E event) const;
  // Connects a listener of events of the registered type `type` for the target and bubble
  // phases, creating the element's event signals when absent; nothing on an invalid element.
  // The listener leaves when either side is destroyed.
  void connectEventListener(const TypeInfo& type, EventListener<Any>* listener) const;
  // The same for the capture phase (the element's descendants are the targets).
  void connectCaptureListener(const TypeInfo& type, EventListener<Any>* listener) const;

private:
  // The module's own steps (insertion, removal, the prop walks) use the helpers below.
  friend struct detail::ElementImpl;

  static constexpr auto kWidthProp = static_cast<PropId>(StringId{"width"}.value);
  static constexpr auto kHeightProp = static_cast<PropId>(StringId{"height"}.value);

  const Any& findProp(PropId id) const;
  bool isDomNode() const;
  void reactToChange(PropId id, const Any& resolved);
  void reactToRemoval(PropId id);
  void emitPropSignals(PropId id, const Any& resolved, bool changed);
  void emitPropRemovedSignals(PropId id);
  void propagatePropChange(PropId id, const Any& value, detail::GuiEntity source, bool changed);
  void propagatePropRemoval(PropId id, detail::GuiEntity origin);
  bool checkPropTarget(const Element& target, std::string_view refusal) const;
  bool mayForward(std::span<const PropId> ids, const Element& target) const;
  void forwardChecked(PropId id, const Element& target);
  void unforwardChecked(PropId id, const Element& target);
  void redirectChecked(PropId id, const Element& target, bool keepLocal);
  void setSource(detail::GuiEntity source, TypeId type, bool always);

  detail::GuiRegistry* m_registry = nullptr;
  detail::GuiEntity m_entity = detail::kNullEntity;
};

// The children of `target`, with `owner` recorded as their logical parent. Valid when both
// elements are valid.
class Element::Slot {
public:
  class Iterator;

  Slot() noexcept = default;
  Slot(const Element& owner, const Element& target) noexcept : m_owner(owner), m_target(target) {}

  bool valid() const noexcept;
  const Element& owner() const noexcept { return m_owner; }
  const Element& target() const noexcept { return m_target; }

  // The target's child count; 0 for an invalid slot.
  int size() const;
  bool empty() const { return size() == 0; }
  Element front() const;
  Element back() const;
  // Child `index`; invalid outside [0, size()).
  Element at(int index) const;

  // Visits the children present when the loop starts. A child removed meanwhile shows as the
  // invalid element past the end; when the target itself is gone, the next element is the
  // invalid one and the loop ends after it.
  Iterator begin() const;
  Iterator end() const;

  // Creates an element of the tag under the target and appends it; invalid when the slot is
  // invalid or the tag cannot be instantiated.
  Element create(TagId tag) const;
  // Moves `element` to the end of the target's children (removing it from its parent first);
  // nothing when it is the last child already.
  void append(Element element) const;
  // Removes a DOM child of the target; false for any other element.
  bool remove(Element element) const;
  // Puts `replacement` at the index of the target's child `old`; `old` ends detached and
  // unlinked, without removal notifications.
  void replace(const Element& old, Element replacement) const;
  // Removes every child.
  void clear() const;
  // Orders the target's children by the owner's "sortBy" prop: with the owner's "sortCompare"
  // function when it has one, else by the ordering of the prop's value type. Not stable. A
  // "sortBy" that is no registered, ordered prop leaves the order as it is (logged).
  void sort() const;
  // The first child whose own "id" prop is `id`, depth-first pre-order through the ordinary
  // slots when `recursive`; invalid when none.
  Element findById(std::string_view id, bool recursive) const;

private:
  Element m_owner;
  Element m_target;
};

class Element::Slot::Iterator {
public:
  using iterator_category = std::input_iterator_tag;
  using value_type = Element;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = Element;

  Iterator() noexcept = default;
  Iterator(detail::GuiRegistry* registry, detail::GuiEntity target, int index, int end) noexcept
      : m_registry(registry), m_target(target), m_index(index), m_end(end) {}

  Element operator*() const;
  Iterator& operator++();
  Iterator operator++(int) {
    Iterator before = *this;
    ++*this;
    return before;
  }
  friend bool operator==(const Iterator& a, const Iterator& b) noexcept { return a.m_index == b.m_index; }

private:
  detail::GuiRegistry* m_registry = nullptr;
  detail::GuiEntity m_target = detail::kNullEntity;
  int m_index = 0;
  int m_end = 0;
  bool m_targetGone = false;
};

}  // namespace fyrne::gui
