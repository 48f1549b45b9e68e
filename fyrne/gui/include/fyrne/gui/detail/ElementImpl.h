#pragma once

#include <fyrne/Assert.h>
#include <fyrne/EventDispatcher.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/ElementStateWrapper.h>
#include <fyrne/gui/detail/EventBox.h>
#include <fyrne/gui/events/GuiEvent.h>

#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>

namespace fyrne::gui::detail {

// Whether a State is built from its element: a constructor taking it, or an aggregate whose
// first member takes it (asked with braces: not every compiler the project builds with
// constructs aggregates from parentheses).
template <typename State>
inline constexpr bool kStateTakesElement =
    std::is_aggregate_v<State> ? requires(const Element& element) { State{element}; }
                               : std::is_constructible_v<State, Element>;

// The element operations that the module and element kinds call, kept off the handle: the
// steps of the DOM's insertions, removals and prop walks, renderer invalidation, the
// propagation of an event through the element tree and the element's two listener lists.
struct ElementImpl {
  // The steps every insertion and removal runs; the element must be detached for attach and
  // attached for detach. Detach leaves the DOM links for the caller to cut.
  static void attach(Element element, GuiEntity logicalParent, bool parentIsFlexContainer, int index);
  static void detach(Element element);

  // For an element with a renderer: adds `flags` to the renderer's pending changes and, when
  // `sizeChanged`, marks its size-dependent state; nothing otherwise.
  static void invalidateRenderer(const Element& element, std::uint32_t flags, bool sizeChanged);

  // The change walk after a write: `value` as stored, `source` the entity written on,
  // `changed` the store's verdict. Runs the element's reactions and handlers and tells the
  // redirect target, forward targets and style users, depth first.
  static void onPropChanged(Element element, PropId id, const Any& value, GuiEntity source, bool changed);
  // The removal walk after the own value of `origin` went and nothing else supplies it.
  static void onPropRemoved(Element element, PropId id, GuiEntity origin);
  // Removes the own value without telling anyone (a redirect taking the prop over).
  static bool removeOwnProp(const Element& element, PropId id);

  // Makes the styles of these name ids the element's styles, in order (ids after the eighth
  // are ignored), and announces the props they now supply. A list that names the element
  // itself or closes a loop through its styles leaves it without styles, announcing nothing.
  static void applyStyles(Element element, std::span<const std::uint32_t> nameIds);

  // Makes `source` the provider of the context type for this listener (or path element) and
  // for every listener below it; the handlers run only when the provider changes.
  static void setContextSource(Element element, GuiEntity source, TypeId type);

  // Builds `state.localTransform` from the seven transform props: the content is translated,
  // then rotated and scaled about the anchor. Anchors and translations are rounded to whole
  // points; lengths other than points are percentages of the width (X) or height (Y).
  static void updateLocalTransform(const Element& element, TransformState& state);

  // Dispatches a copy of `event` at the live `element`: with the full route, capture from the
  // listening ancestor nearest the root down to the parent, the element's own capture then
  // bubble lists (the target phase), then bubble from the parent up; otherwise the element's
  // two lists only. A type that can be handled gives its listeners a flag, and the dispatch
  // ends after the first list in which a listener set it; every listener of that list runs.
  // Returns the element whose list handled the event, or the invalid element.
  template <typename E>
  static Element dispatchEvent(const Element& element, E event, bool fullRoute, bool canBeHandled) {
    static_assert(std::is_base_of_v<events::GuiEvent, E>, "GUI events begin with their GuiEvent part");
    FYRNE_ASSERT(element.isValid());
    EventBox<E> box(std::move(event));
    return propagate(element, box.held(), box.event(), fullRoute, canBeHandled);
  }

  // The element's State of type `State`, created on first use: constructed from the element when
  // the State takes one, else value-initialised. An invalid element gets a stand-in (see
  // fallbackState) that lasts only until the next such call: callers never keep it.
  template <typename State>
  static State& getOrCreateState(const Element& element) {
    using Wrapper = ElementStateWrapper<State>;
    if (!element.isValid()) {
      return fallbackState<State>(makeState<State>(Element{}));
    }
    GuiRegistry& registry = *element.registry();
    if (auto* stateComp = registry.try_get<Wrapper>(element.entity())) {
      return instanceOf(*stateComp);
    }
    auto& newStateComp = registry.emplace<Wrapper>(element.entity(), Wrapper{makeState<State>(element)});
    if constexpr (!kElementStateHeldInPlace<State>) {
      FYRNE_ASSERT(newStateComp.instance != nullptr);
    }
    return instanceOf(newStateComp);
  }

  // The creating form, for States built from arguments (a render context, say): the State is
  // built first and stored only when the element has none of the type yet; otherwise the
  // existing one stays and the new one is deleted at once. An invalid element gets the new
  // State as its stand-in.
  template <typename State, typename... Args>
  static State& createState(const Element& element, Args&&... args) {
    using Wrapper = ElementStateWrapper<State>;
    auto made = buildState<State>(std::forward<Args>(args)...);
    if (!element.isValid()) {
      return fallbackState<State>(std::move(made));
    }
    GuiRegistry& registry = *element.registry();
    auto* present = registry.try_get<Wrapper>(element.entity());
    auto& stateComp =
        present != nullptr ? *present : registry.emplace<Wrapper>(element.entity(), Wrapper{std::move(made)});
    if constexpr (!kElementStateHeldInPlace<State>) {
      made.reset();
      FYRNE_ASSERT(stateComp.instance != nullptr);
    }
    return *stateAddress(stateComp);
  }

  // The element's State of type `State`; null when it has none or the element is invalid.
  template <typename State>
  static State* getState(const Element& element) {
    if (!element.isValid()) {
      return nullptr;
    }
    auto* stateComp = element.registry()->try_get<ElementStateWrapper<State>>(element.entity());
    if (stateComp == nullptr) {
      return nullptr;
    }
    if constexpr (!kElementStateHeldInPlace<State>) {
      FYRNE_ASSERT(stateComp->instance != nullptr);
    }
    return stateAddress(*stateComp);
  }

  // The propagation of an event held in `boxed`, whose GuiEvent part is `base`.
  static Element propagate(const Element& element, const Any& boxed, events::GuiEvent& base, bool fullRoute,
                           bool canBeHandled);

  // The element's capture list or its target-and-bubble list; null for a dead element or one
  // without listener lists.
  static const EventDispatcher* listenerList(const Element& element, bool capture);
  // The same, giving a live element its lists when it has none.
  static const EventDispatcher* ensureListenerList(const Element& element, bool capture);

private:
  // A State behind a pointer, or the State itself when it is held in place.
  // Aggregates are built with braces (see kStateTakesElement).
  template <typename State, typename... Args>
  static auto buildState(Args&&... args) {
    if constexpr (kElementStateHeldInPlace<State>) {
      return State{std::forward<Args>(args)...};
    } else if constexpr (std::is_aggregate_v<State>) {
      return std::unique_ptr<State>(new State{std::forward<Args>(args)...});
    } else {
      return std::make_unique<State>(std::forward<Args>(args)...);
    }
  }

  template <typename State>
  static auto makeState(const Element& element) {
    if constexpr (kStateTakesElement<State>) {
      return buildState<State>(element);
    } else {
      return buildState<State>();
    }
  }

  template <typename State, bool InPlace>
  static State* stateAddress(ElementStateWrapper<State, InPlace>& stateComp) {
    if constexpr (InPlace) {
      return &stateComp.instance;
    } else {
      return stateComp.instance.get();
    }
  }

  template <typename State, bool InPlace>
  static State& instanceOf(ElementStateWrapper<State, InPlace>& stateComp) {
    if constexpr (!InPlace) {
      FYRNE_ASSERT(stateComp.instance != nullptr);
    }
    return *stateAddress(stateComp);
  }

  // The stand-in of an invalid element, replaced by each call: a State behind a pointer goes
  // into a per-type slot whose previous occupant is deleted; a State held in place is copied
  // into one shared static, so its earlier contents are reset. Writes to it reach no element.
  template <typename State, typename Made>
  static State& fallbackState(Made made) {
    if constexpr (kElementStateHeldInPlace<State>) {
      static State shared{};
      shared = std::move(made);
      return shared;
    } else {
      static std::unique_ptr<State> slot;
      slot = std::move(made);
      return *slot;
    }
  }
};

}  // namespace fyrne::gui::detail
