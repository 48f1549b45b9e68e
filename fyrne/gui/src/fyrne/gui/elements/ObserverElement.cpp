/*
 * Keeps the children of an element matched to a set of storage entities. Prop changes only mark
 * the element; the state-change listener then turns the marked bits into calls on the element's
 * ObserverElementState, which connects the Observer, remakes the children or filters them again.
 * The observer's own change signal leads straight to sync. The state maps entities to children and
 * holds a pool of removed children that the factory may reuse. Connecting has to come before
 * rebuilding or syncing, because both work from the lists that the connected observer reports.
 */
#include "elements/ObserverElement.h"

#include <fyrne/Assert.h>
#include <fyrne/DenseMap.h>
#include <fyrne/EntityHandle.h>
#include <fyrne/Observer.h>
#include <fyrne/ObserverScope.h>
#include <fyrne/Storage.h>
#include <fyrne/TypeSet.h>
#include <fyrne/gui/ElementHandle.h>
#include <fyrne/gui/ObserverCallbacks.h>
#include <fyrne/gui/RecordRegistration.h>
#include <fyrne/gui/detail/ElementImpl.h>
#include <fyrne/gui/events/ElementStateChangeEvent.h>

#include <vector>

#include "fyrne/gui/EventSignals.h"
#include "fyrne/gui/PropChangedConnection.h"
#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/PropOrDefault.h"

namespace fyrne::gui {

namespace {

using detail::ElementImpl;
using detail::kProp;
using Handle = BasicEntityHandle<0>;

// Only registerProps touches these objects; the rest of the code reads the props through their
// kProp ids.
PropType g_scope;
PropType g_requiredTypes;
PropType g_rejectedTypes;
PropType g_factory;
PropType g_updater;
PropType g_filter;

// Gives nothing both when the prop holds another type and when it holds a null callback, so a
// caller that receives a value can call it without a further test.
template <typename T>
std::optional<T> callbackOf(const Element& element, PropId id) {
  const Any& value = detail::propOrDefault(element, id);
  const T* held = value.tryGet<T>();
  return held != nullptr && *held != nullptr ? std::optional<T>(*held) : std::nullopt;
}

// The tests run from left to right: the storage pointer is followed only after isStorageAlive()
// has agreed, and entity 0 counts as no entity.
bool exists(const Handle& handle) {
  return handle.entity() != EntityId{0} && handle.isStorageAlive() && handle.storage()->contains(handle.entity());
}

void takeOut(Element child) { (void)child.removeFromParent(); }

}  // namespace

// The per-element state of an observer element, made on first use and gone with the element.
// The children in the tree stay where they are when it goes; pooled ones are released.
struct ObserverElementState {
  explicit ObserverElementState(const Element& element) : m_element(element) {
    if (m_element.isValid()) {
      // Disconnecting first keeps sync from being attached twice.
      m_observer.onChange().disconnect<&ObserverElementState::sync>(*this);
      m_observer.onChange().connect<&ObserverElementState::sync>(*this);
    }
  }
  // The observer's signal is bound to this very object, so a copy would not be the one that sync
  // runs on.
  ObserverElementState(const ObserverElementState&) = delete;
  ObserverElementState& operator=(const ObserverElementState&) = delete;
  ~ObserverElementState() {
    // The handler goes first, so that a change signalled while the observer disconnects cannot run
    // sync on a state that is being destroyed.
    m_observer.onChange().disconnect<&ObserverElementState::sync>(*this);
    m_observer.disconnect();
  }

  struct Callbacks {
    ObserverFactory factory;
    std::optional<ObserverUpdater> updater;
    std::optional<ObserverFilter> filter;
  };

  // The factory decides whether there is work to do: without one the result is empty and sync,
  // rebuild and refilter return early, while a missing updater or filter only leaves its optional
  // empty. The callbacks are copied out of the props, so a pass keeps using the same ones from
  // start to end.
  std::optional<Callbacks> callbacks() const {
    const auto factory = callbackOf<ObserverFactory>(m_element, kProp<"observer.factory">);
    if (!factory) {
      return std::nullopt;
    }
    return Callbacks{*factory, callbackOf<ObserverUpdater>(m_element, kProp<"observer.updater">),
                     callbackOf<ObserverFilter>(m_element, kProp<"observer.filter">)};
  }

  Storage* storage() const { return m_element.storage(); }

  void push(const Element& element) { m_pool.emplace_back(element); }
  // Hands out the child that was pushed last. An empty pool gives an invalid Element, so the
  // factory has to cope with having nothing to reuse.
  Element pop() {
    if (m_pool.empty()) {
      return {};
    }
    const Element element = m_pool.back().element();
    m_pool.back().release();
    m_pool.pop_back();
    return element;
  }

  // Flushes the observer and takes out the children of the exited entities, pooling them when
  // `pool` (a rebuild drops them: the new factory would not reuse them).
  void flushExited(bool pool) {
    // The exited, entered and updated lists are read after this flush, so callers must go through
    // here before they walk them.
    m_observer.flush();
    for (const EntityId gone : m_observer.exited()) {
      if (auto it = m_elements.find(gone); it != m_elements.end()) {
        takeOut(it->second);
        if (pool) {
          push(it->second);
        }
        m_elements.erase(gone);
      }
    }
  }

  // Reads the props afresh and connects with them. The old connection is dropped before the props
  // are judged, so an element whose props do not suffice ends up disconnected instead of watching
  // the former set.
  void reconnect() {
    if (!m_element.isValid()) {
      return;
    }
    m_observer.disconnect();
    Storage* store = storage();
    FYRNE_ASSERT(store != nullptr, "storage != nullptr");
    const EntityId entity = detail::propOrDefault(m_element, kProp<"entity">).tryConvert<EntityId>().value_or(EntityId{0});
    const ObserverScope scope = detail::propOrDefault(m_element, kProp<"observer.scope">)
                                    .tryConvert<ObserverScope>()
                                    .value_or(ObserverScope::kChildren);
    const std::optional<TypeSet> required = m_element.getProp(kProp<"observer.requiredTypes">).tryConvert<TypeSet>();
    // An empty set of required types is accepted for kChildren alone; with another scope, or with
    // the prop unset, the observer stays disconnected.
    if (!required || (required->types.empty() && scope != ObserverScope::kChildren)) {
      return;
    }
    const TypeSet rejected =
        detail::propOrDefault(m_element, kProp<"observer.rejectedTypes">).tryConvert<TypeSet>().value_or(TypeSet{});
    m_observer.connect(store, entity, *required, rejected, scope);
    (void)m_observer.validate();
  }

  // Exited entities are handled first, so their children are already in the pool when entered ones
  // reach the factory. If one entity leaves and another arrives in the same flush, the factory is
  // offered the leaver's child for the newcomer.
  void sync() {
    if (!m_element.isValid()) {
      return;
    }
    const std::optional<Callbacks> calls = callbacks();
    if (!calls) {
      return;
    }
    flushExited(true);
    Storage* store = storage();
    for (const EntityId entered : m_observer.entered()) {
      const Handle handle(entered, store);
      if (calls->filter && !(*calls->filter)(m_element, handle)) {
        continue;
      }
      // Another thread may have destroyed the entity since the flush; the next flush reports
      // it as exited, so it gets no child now.
      if (!exists(handle)) {
        continue;
      }
      const Element child = calls->factory(m_element, pop(), handle);
      if (child.isValid()) {
        (void)m_elements.try_emplace(entered, child);
      }
    }
    // Without an updater or a filter a changed component cannot affect a child, so the updated
    // list need not be walked.
    if (!calls->updater && !calls->filter) {
      return;
    }
    for (const EntityId changed : m_observer.updated()) {
      auto it = m_elements.find(changed);
      if (it == m_elements.end()) {
        continue;
      }
      const Handle handle(changed, store);
      // An entity that now fails the filter loses its child but keeps its map entry with an empty
      // Element. That entry lets a later update find the entity again and make a child once the
      // filter accepts it.
      if (calls->filter && !(*calls->filter)(m_element, handle)) {
        if (it->second.isValid()) {
          takeOut(it->second);
          push(it->second);
        }
        m_elements.find(changed)->second = Element{};
        continue;
      }
      if (!it->second.isValid()) {
        const Element made = calls->factory(m_element, pop(), handle);
        // The map is searched again because the factory call lies between this write and the
        // earlier find.
        m_elements.find(changed)->second = made;
      }
      const Element child = m_elements.find(changed)->second;
      if (calls->updater && child.isValid()) {
        (*calls->updater)(m_element, child, handle);
      }
    }
  }

  // Serves a new factory or updater: entities that pass the filter get an element from the current
  // factory, which is offered nothing to reuse. The pool is cleared before the callbacks are
  // looked up, so it is dropped even when no factory is set.
  void rebuild() {
    m_pool.clear();
    const std::optional<Callbacks> calls = callbacks();
    if (!calls) {
      return;
    }
    flushExited(false);
    Storage* store = storage();
    for (auto& [entity, child] : m_elements) {
      const EntityId own = child.isValid()
                               ? child.getProp(kProp<"entity">).tryConvert<EntityId>().value_or(EntityId{0})
                               : entity;
      const Handle handle(own, store);
      if (calls->filter && !(*calls->filter)(m_element, handle)) {
        takeOut(child);
        child = Element{};
        continue;
      }
      const Element made = calls->factory(m_element, Element{}, handle);
      // A factory may return the element that is already in place; a swap is needed only when both
      // elements exist and differ.
      if (made.entity() != child.entity() && made.isValid() && child.isValid()) {
        child.replaceSelf(made);
      }
      child = made;
    }
    for (const EntityId entered : m_observer.entered()) {
      const Handle handle(entered, store);
      // A rejected entity is still recorded, with an empty Element, so that refilter can find it
      // and make its child when the filter changes.
      if (calls->filter && !(*calls->filter)(m_element, handle)) {
        (void)m_elements.try_emplace(entered, Element{});
        continue;
      }
      const Element made = calls->factory(m_element, Element{}, handle);
      if (made.isValid()) {
        if (calls->updater) {
          (*calls->updater)(m_element, made, handle);
        }
        (void)m_elements.try_emplace(entered, made);
      }
    }
  }

  // Applies the present filter to the entities in the map without flushing the observer; with no
  // filter set, every entry is kept. Children turned down go to the pool, where an entity accepted
  // later in the same walk may take them up.
  void refilter() {
    const std::optional<Callbacks> calls = callbacks();
    if (!calls) {
      return;
    }
    Storage* store = storage();
    for (auto& [entity, child] : m_elements) {
      const Handle handle(entity, store);
      const bool keep = !calls->filter || (*calls->filter)(m_element, handle);
      if (child.isValid()) {
        if (!keep) {
          takeOut(child);
          push(child);
          child = Element{};
        }
      } else if (keep) {
        child = calls->factory(m_element, pop(), handle);
        if (calls->updater && child.isValid()) {
          (*calls->updater)(m_element, child, handle);
        }
      }
    }
  }

  Element m_element;
  Observer m_observer;
  // Children taken out of the tree, each held by a counted handle until reused or released.
  std::vector<ElementHandle> m_pool;
  // An entry with an empty Element is an entity that has no child at present, for instance because
  // the filter rejected it.
  DenseMap<EntityId, Element> m_elements{8};
};

namespace {

ObserverElementState& stateOf(const Element& element) {
  return ElementImpl::getOrCreateState<ObserverElementState>(element);
}

// These handlers only set a bit, so several props changed before the next state pass are answered
// together by onStateChange.
void onConnectionProp(Element element, PropId) { element.invalidateState(ObserverElement::kObserverConnection); }
void onFactoryProp(Element element, PropId) { element.invalidateState(ObserverElement::kObserverFactory); }
void onFilterProp(Element element, PropId) { element.invalidateState(ObserverElement::kObserverFilter); }

// Reconnecting comes first, as the other steps use the observer. The factory bit outranks the
// filter bit because rebuild applies the filter too. Connection with filter runs reconnect,
// refilter, sync; connection with factory runs reconnect, rebuild, sync; factory alone runs just
// rebuild.
void onStateChange(const Element& element, const events::ElementStateChangeEvent& event) {
  const std::uint32_t mask = event.changeMask;
  constexpr std::uint32_t kAll =
      ObserverElement::kObserverConnection | ObserverElement::kObserverFactory | ObserverElement::kObserverFilter;
  if ((mask & kAll) == 0) {
    return;
  }
  auto& state = stateOf(element);
  const bool reconnected = (mask & ObserverElement::kObserverConnection) != 0;
  if (reconnected) {
    state.reconnect();
  }
  if ((mask & ObserverElement::kObserverFactory) != 0) {
    state.rebuild();
    if (reconnected) {
      state.sync();
    }
  } else if ((mask & ObserverElement::kObserverFilter) != 0) {
    state.refilter();
    state.sync();
  } else if (reconnected) {
    state.sync();
  }
}

}  // namespace

void ObserverElement::create(const ElementPrototype& prototype, detail::GuiEntity) { bindProps(prototype); }

void ObserverElement::bindProps(const ElementPrototype& prototype) {
  detail::connectPropChanged<&onConnectionProp>(prototype, kProp<"entity">);
  detail::connectPropChanged<&onConnectionProp>(prototype, kProp<"observer.scope">);
  detail::connectPropChanged<&onConnectionProp>(prototype, kProp<"observer.requiredTypes">);
  detail::connectPropChanged<&onConnectionProp>(prototype, kProp<"observer.rejectedTypes">);
  detail::connectPropChanged<&onFactoryProp>(prototype, kProp<"observer.factory">);
  // A new updater counts as a factory change, so the children are made again and not merely
  // updated.
  detail::connectPropChanged<&onFactoryProp>(prototype, kProp<"observer.updater">);
  detail::connectPropChanged<&onFilterProp>(prototype, kProp<"observer.filter">);
  const Element& element = prototype.element();
  if (element.isValid()) {
    detail::EventSignals::connectHandler<events::ElementStateChangeEvent>(element, &onStateChange);
    Element(element).invalidateState(kObserverConnection | kObserverFactory | kObserverFilter);
  }
}

void ObserverElement::registerProps() {
  registerPropType<ObserverScope>(g_scope, "observer.scope", ObserverScope::kChildren);
  // This prop is registered without a default, which lets reconnect tell an unset prop from an
  // empty set.
  registerPropType<TypeSet>(g_requiredTypes, "observer.requiredTypes");
  registerPropType<TypeSet>(g_rejectedTypes, "observer.rejectedTypes", TypeSet{});
  registerPropType<ObserverFactory>(g_factory, "observer.factory");
  registerPropType<ObserverUpdater>(g_updater, "observer.updater");
  registerPropType<ObserverFilter>(g_filter, "observer.filter");
}

// Uses getState and not getOrCreateState, so asking for the count does not give the element an
// observer state.
int ObserverElement::pooledCount(const Element& element) {
  const auto* state = ElementImpl::getState<ObserverElementState>(element);
  return state != nullptr ? static_cast<int>(state->m_pool.size()) : 0;
}

}  // namespace fyrne::gui
