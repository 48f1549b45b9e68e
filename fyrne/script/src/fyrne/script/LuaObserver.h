#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "fyrne/DenseSet.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Observer.h"
#include "fyrne/ObserverScope.h"
#include "fyrne/TypeSet.h"
#include "fyrne/UpdateObserver.h"
#include "fyrne/fwd.h"
#include "LuaChangeBroadcaster.h"

// Storage observers seen from scripts: the classes ObserverView, Observer and UpdateObserver.

namespace fyrne::script {

// The number of an observer's current publication. Its flush and the end of its script object
// advance it; a view remembers the number it was made under.
struct ObserverPublication {
  std::uint64_t number = 0;
};

// A native observer with its publication number, shared by the script object and its views.
template <typename Native>
struct SharedObserver {
  Native observer;
  ObserverPublication publication;
};

// One published set of an observer (class "ObserverView"). It keeps the native observer alive
// and reads the set in place while its publication is current; a view of an earlier
// publication, or of an observer whose script object ended, is empty. Main thread only, like
// the flush that replaces the sets.
class LuaObserverView {
public:
  // `publication` shares ownership of the block that holds `set`.
  LuaObserverView(std::shared_ptr<const ObserverPublication> publication, const DenseSet<EntityId>& set);

  std::size_t size() const noexcept;
  // Pushes a new iterator function; each call gives the next id, then nil, also once the view
  // went stale meanwhile.
  Pushed iterate(lua_State* L) const;

  bool current() const noexcept { return m_publication->number == m_number; }
  const DenseSet<EntityId>& set() const noexcept { return *m_set; }

private:
  std::shared_ptr<const ObserverPublication> m_publication;
  const DenseSet<EntityId>* m_set;
  std::uint64_t m_number;
};

// The native object behind a script Observer (class "ObserverImpl"): the entities under one
// entity that match a type filter, reported as entered, updated and exited per flush; the
// listeners hear once per tick that something was recorded. Works on one storage, which must
// outlive it or end first (the observer is then reset).
class LuaObserver : public LuaChangeBroadcaster, public std::enable_shared_from_this<LuaObserver> {
public:
  explicit LuaObserver(Storage& storage);
  ~LuaObserver() override;

  // Watches the entity; without a scope, kChildren for entity 0 and kSelfAndChildren otherwise.
  // Records nothing for entities that match already. Ends with a full collection of `L`.
  void connect(EntityId entity, const TypeSet& required, const TypeSet& rejected, std::optional<ObserverScope> scope,
               lua_State* L);
  void disconnect() { m_shared->observer.disconnect(); }
  std::size_t collect() { return m_shared->observer.validate(); }
  void flush();

  LuaObserverView entered() const { return view(m_shared->observer.entered()); }
  LuaObserverView updated() const { return view(m_shared->observer.updated()); }
  LuaObserverView exited() const { return view(m_shared->observer.exited()); }

private:
  LuaObserverView view(const DenseSet<EntityId>& set) const;
  void handleChange();

  Storage* m_storage;
  std::weak_ptr<const std::byte> m_storageLifetime;
  std::shared_ptr<SharedObserver<Observer>> m_shared;
};

// The native object behind a script UpdateObserver (class "UpdateObserverImpl"): one
// subscription at a time to the changes of a component type, or of one field, on an entity or
// its children. Storage as for LuaObserver.
class LuaUpdateObserver : public LuaChangeBroadcaster, public std::enable_shared_from_this<LuaUpdateObserver> {
public:
  explicit LuaUpdateObserver(Storage& storage);
  ~LuaUpdateObserver() override;

  // Replaces the subscription: the type (and field; 0 is every field) on the entity, with
  // kSelf when no scope is given; entity 0 always watches its children.
  void connect(EntityId entity, TypeId type, FieldId field, std::optional<ObserverScope> scope);
  // Drops the subscription and the pending records; the published set stays.
  void disconnect() { m_shared->observer.disconnectAll(); }
  std::size_t collect() { return m_shared->observer.collect(); }
  void flush();

  LuaObserverView updated() const;

private:
  void handleChange();

  Storage* m_storage;
  std::weak_ptr<const std::byte> m_storageLifetime;
  std::shared_ptr<SharedObserver<UpdateObserver>> m_shared;
};

// Registers ObserverView, Observer (native "ObserverImpl") and UpdateObserver (native
// "UpdateObserverImpl"), in this order; their objects work on `storage`. MetaType, TypeInfo,
// FieldInfo and EntityHandle must be bound.
void bindObserverClasses(lua_State* L, Storage& storage);

}  // namespace fyrne::script
