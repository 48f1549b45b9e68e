#include "LuaObserver.h"

#include <utility>

#include "fyrne/FieldInfo.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/script/LuaMetaType.h"
#include "fyrne/script/LuaStack.h"
#include "StorageArguments.h"

namespace fyrne::script {

namespace {

// The position of one loop over a view; the view keeps the observer alive while the loop's
// iterator lives.
struct ViewIteration {
  LuaObserverView view;
  std::size_t next = 0;
};

// Upvalue 1: the ViewIteration. Plain Lua C API, nothing to unwind.
int viewStep(lua_State* L) {
  auto* iteration = static_cast<ViewIteration*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (!iteration->view.current() || iteration->next >= iteration->view.set().size()) {
    lua_pushnil(L);
    return 1;
  }
  const EntityId id = iteration->view.set().begin()[static_cast<std::ptrdiff_t>(iteration->next++)];
  pushUnsigned(L, static_cast<unsigned long long>(id));
  return 1;
}

// The storage while it lives; null once it ended.
Storage* liveStorage(Storage* storage, const std::weak_ptr<const std::byte>& lifetime) {
  return lifetime.expired() ? nullptr : storage;
}

}  // namespace

// ---- ObserverView -------------------------------------------------------------------------------

LuaObserverView::LuaObserverView(std::shared_ptr<const ObserverPublication> publication, const DenseSet<EntityId>& set)
    : m_publication(std::move(publication)), m_set(&set), m_number(m_publication->number) {}

std::size_t LuaObserverView::size() const noexcept { return current() ? m_set->size() : 0; }

Pushed LuaObserverView::iterate(lua_State* L) const {
  if (!makeRoom(L, 3)) {
    detail::throwOnPushError(LuaErrorCode::kStackOverflow);
  }
  pushCollected(L, ViewIteration{*this, 0});
  lua_pushcclosure(L, viewStep, 1);
  return Pushed{1};
}

// ---- Observer -----------------------------------------------------------------------------------

LuaObserver::LuaObserver(Storage& storage)
    : m_storage(&storage), m_storageLifetime(storage.lifetime()),
      m_shared(std::make_shared<SharedObserver<Observer>>()) {}

// Views that outlive the object keep the native observer, which is disconnected here; their
// publication ends.
LuaObserver::~LuaObserver() {
  m_shared->observer.onChange().disconnect<&LuaObserver::handleChange>(*this);
  m_shared->observer.disconnect();
  ++m_shared->publication.number;
}

void LuaObserver::connect(EntityId entity, const TypeSet& required, const TypeSet& rejected,
                          std::optional<ObserverScope> scope, lua_State* L) {
  Observer& observer = m_shared->observer;
  observer.disconnect();
  observer.onChange().disconnect<&LuaObserver::handleChange>(*this);
  const ObserverScope chosen =
      scope.value_or(entity == EntityId{0} ? ObserverScope::kChildren : ObserverScope::kSelfAndChildren);
  observer.connect(liveStorage(m_storage, m_storageLifetime), entity, required, rejected, chosen);
  observer.onChange().connect<&LuaObserver::handleChange>(*this);
  // Listeners and wrappers dropped before the connect are gone after it.
  lua_gc(L, LUA_GCCOLLECT);
}

void LuaObserver::flush() {
  m_shared->observer.flush();
  ++m_shared->publication.number;
}

LuaObserverView LuaObserver::view(const DenseSet<EntityId>& set) const {
  return LuaObserverView(std::shared_ptr<const ObserverPublication>(m_shared, &m_shared->publication), set);
}

void LuaObserver::handleChange() { notifyHeld(shared_from_this()); }

// ---- UpdateObserver -----------------------------------------------------------------------------

LuaUpdateObserver::LuaUpdateObserver(Storage& storage)
    : m_storage(&storage), m_storageLifetime(storage.lifetime()),
      m_shared(std::make_shared<SharedObserver<UpdateObserver>>()) {}

LuaUpdateObserver::~LuaUpdateObserver() {
  m_shared->observer.onChange().disconnect<&LuaUpdateObserver::handleChange>(*this);
  m_shared->observer.disconnect();
  ++m_shared->publication.number;
}

void LuaUpdateObserver::connect(EntityId entity, TypeId type, FieldId field, std::optional<ObserverScope> scope) {
  UpdateObserver& observer = m_shared->observer;
  observer.disconnectAll();
  observer.onChange().disconnect<&LuaUpdateObserver::handleChange>(*this);
  Storage* storage = liveStorage(m_storage, m_storageLifetime);
  observer.setStorage(storage);
  if (storage != nullptr) {
    observer.connect(entity, type, field, scope.value_or(ObserverScope::kSelf));
  }
  observer.onChange().connect<&LuaUpdateObserver::handleChange>(*this);
}

void LuaUpdateObserver::flush() {
  m_shared->observer.flush();
  ++m_shared->publication.number;
}

LuaObserverView LuaUpdateObserver::updated() const {
  return LuaObserverView(std::shared_ptr<const ObserverPublication>(m_shared, &m_shared->publication),
                         m_shared->observer.updated());
}

void LuaUpdateObserver::handleChange() { notifyHeld(shared_from_this()); }

// ---- registration -------------------------------------------------------------------------------

namespace {

using Entity = EntityArgument;
using Types = TypesArgument;
using Field = const FieldInfo&;
using Meta = const LuaMetaType&;

void bindObserver(lua_State* L, Storage& storage) {
  auto make = [&storage](EntityId entity, const TypeSet& required, const TypeSet& rejected, lua_State* S) {
    auto observer = std::make_shared<LuaObserver>(storage);
    observer->connect(entity, required, rejected, std::nullopt, S);
    return observer;
  };
  LuaClassBinder<LuaObserver> binder(L, "Observer", "ObserverImpl");
  binder
      .addConstructors([make](Entity e, Types required, Types rejected,
                              lua_State* S) { return make(e.id, required.types, rejected.types, S); },
                       [make](Entity e, Types required, lua_State* S) { return make(e.id, required.types, {}, S); },
                       [make](Entity e, lua_State* S) { return make(e.id, {}, {}, S); },
                       [&storage] { return std::make_shared<LuaObserver>(storage); })
      .addFunction(
          "connect", [](LuaObserver& self, Entity e, lua_State* S) { self.connect(e.id, {}, {}, std::nullopt, S); },
          [](LuaObserver& self, Entity e, Types required, lua_State* S) {
            self.connect(e.id, required.types, {}, std::nullopt, S);
          },
          [](LuaObserver& self, Entity e, Types required, Types rejected, lua_State* S) {
            self.connect(e.id, required.types, rejected.types, std::nullopt, S);
          },
          [](LuaObserver& self, Entity e, Types required, Types rejected, ObserverScope scope, lua_State* S) {
            self.connect(e.id, required.types, rejected.types, scope, S);
          })
      .addFunction("disconnect", &LuaObserver::disconnect)
      .addFunction("collect", &LuaObserver::collect)
      .addFunction("flush", &LuaObserver::flush)
      .addFunction("entered", &LuaObserver::entered)
      .addFunction("updated", &LuaObserver::updated)
      .addFunction("exited", &LuaObserver::exited);
  addChangeListenerMethods(binder).endClass();
}

void bindUpdateObserver(lua_State* L, Storage& storage) {
  auto make = [&storage](EntityId entity, TypeId type, FieldId field, std::optional<ObserverScope> scope) {
    auto observer = std::make_shared<LuaUpdateObserver>(storage);
    observer->connect(entity, type, field, scope);
    return observer;
  };
  LuaClassBinder<LuaUpdateObserver> binder(L, "UpdateObserver", "UpdateObserverImpl");
  binder
      .addConstructors(
          [make](Entity e, Field field, ObserverScope scope) { return make(e.id, field.ownerType->id, field.id, scope); },
          [make](Entity e, Field field) { return make(e.id, field.ownerType->id, field.id, std::nullopt); },
          [make](Entity e, Meta type, ObserverScope scope) { return make(e.id, type.type->id, FieldId{0}, scope); },
          [make](Entity e, Meta type) { return make(e.id, type.type->id, FieldId{0}, std::nullopt); },
          [&storage] { return std::make_shared<LuaUpdateObserver>(storage); })
      .addFunction(
          "connect",
          [](LuaUpdateObserver& self, Entity e, Field field, ObserverScope scope) {
            self.connect(e.id, field.ownerType->id, field.id, scope);
          },
          [](LuaUpdateObserver& self, Entity e, Field field) {
            self.connect(e.id, field.ownerType->id, field.id, std::nullopt);
          },
          [](LuaUpdateObserver& self, Entity e, Meta type, ObserverScope scope) {
            self.connect(e.id, type.type->id, FieldId{0}, scope);
          },
          [](LuaUpdateObserver& self, Entity e, Meta type) { self.connect(e.id, type.type->id, FieldId{0}, std::nullopt); })
      .addFunction("disconnect", &LuaUpdateObserver::disconnect)
      .addFunction("collect", &LuaUpdateObserver::collect)
      .addFunction("flush", &LuaUpdateObserver::flush)
      .addFunction("updated", &LuaUpdateObserver::updated);
  addChangeListenerMethods(binder).endClass();
}

}  // namespace

void bindObserverClasses(lua_State* L, Storage& storage) {
  LuaClassBinder<LuaObserverView>(L, "ObserverView")
      .addFunction("__pairs", &LuaObserverView::iterate)
      .addFunction("__len", [](const LuaObserverView& self) { return self.size(); })
      .closePlainly();
  bindObserver(L, storage);
  bindUpdateObserver(L, storage);
}

}  // namespace fyrne::script
