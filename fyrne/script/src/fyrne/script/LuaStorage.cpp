#include "fyrne/script/LuaStorage.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/ComponentData.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/detail/DummyStorageViewAdapter.h"
#include "fyrne/script/LuaAny.h"
#include "fyrne/script/LuaComponentData.h"
#include "fyrne/script/LuaMetaType.h"
#include "fyrne/script/LuaStack.h"
#include "LuaDataType.h"
#include "StorageArguments.h"

namespace fyrne::script {

// ---- arguments ----------------------------------------------------------------------------------

LuaResult<EntityId> readEntity(lua_State* L, int index) {
  LuaResult<unsigned int> number = readUnsigned(L, index);
  if (number) {
    return EntityId{*number};
  }
  if (const EntityHandle* handle = toConstObject<EntityHandle>(L, index)) {
    return handle->entity();
  }
  return number.code();
}

namespace {

// The type id of a meta type or TypeInfo object; 0 for anything else.
TypeId typeIdOf(lua_State* L, int index) {
  if (const LuaMetaType* meta = toConstObject<LuaMetaType>(L, index)) {
    return meta->type->id;
  }
  if (const TypeInfo* type = toConstObject<TypeInfo>(L, index)) {
    return type->id;
  }
  return TypeId{0};
}

}  // namespace

LuaResult<TypeSet> readTypes(lua_State* L, int index) {
  TypeSet set;
  if (lua_isnoneornil(L, index)) {
    return set;
  }
  if (lua_type(L, index) != LUA_TTABLE) {
    const TypeId id = typeIdOf(L, index);
    if (id == TypeId{0}) {
      return LuaErrorCode::kInvalidTypeCast;
    }
    set.add(id);
    return set;
  }
  if (!makeRoom(L, 3)) {
    return LuaErrorCode::kStackOverflow;
  }
  index = lua_absindex(L, index);
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    const TypeId id = typeIdOf(L, -1);
    lua_pop(L, 1);
    if (id == TypeId{0}) {
      lua_pop(L, 1);
      return LuaErrorCode::kInvalidTypeCast;
    }
    set.add(id);
  }
  return set;
}

namespace detail {

bool Arg<EntityArgument>::check(lua_State* L, int index) {
  return lua_type(L, index) == LUA_TNUMBER || toConstObject<EntityHandle>(L, index) != nullptr;
}

}  // namespace detail

// ---- StorageView --------------------------------------------------------------------------------

namespace {

using IteratorAdapter = fyrne::detail::StorageViewAdapter<0>::IteratorAdapter;

// The position of one loop; the adapter stays alive while the loop's iterator does.
struct Iteration {
  std::shared_ptr<fyrne::detail::StorageViewAdapter<0>> view;
  std::unique_ptr<IteratorAdapter> position;
  std::unique_ptr<IteratorAdapter> end;
};

// Upvalue 1: the Iteration. Plain Lua C API, nothing to unwind.
int iterationStep(lua_State* L) {
  auto* state = static_cast<Iteration*>(lua_touserdata(L, lua_upvalueindex(1)));
  const EntityId* current = state->position->current();
  if (current == nullptr || current == state->end->current()) {
    lua_pushnil(L);
    return 1;
  }
  const EntityId id = *current;
  state->position->advance();
  pushUnsigned(L, static_cast<unsigned long long>(id));
  return 1;
}

}  // namespace

LuaIterable::LuaIterable(std::shared_ptr<fyrne::detail::StorageViewAdapter<0>> view)
    : m_view(std::move(view)), m_first(m_view->begin()), m_end(m_view->end()), m_count(m_view->size()) {}

Pushed LuaIterable::iterate(lua_State* L) const {
  if (!makeRoom(L, 3)) {
    detail::throwOnPushError(LuaErrorCode::kStackOverflow);
  }
  pushCollected(L, Iteration{m_view, m_first->clone(), m_end->clone()});
  lua_pushcclosure(L, iterationStep, 1);
  return Pushed{1};
}

// ---- shared operations of Storage and EntityHandle ------------------------------------------------

namespace {

[[noreturn]] void raise(const Error& error) {
  throw ScriptError(std::string(error.message()));
}

template <typename T>
T orRaise(Result<T> result) {
  if (!result) {
    raise(result.error());
  }
  return std::move(*result);
}

bool canConstruct(const TypeInfo& type) {
  return type.functions != nullptr && type.functions->factory != nullptr;
}

// The component value of `assign`, `assignOrUpdate` and `update`: a data instance's value with
// its field changes written back, a struct type's default value, or else the empty value that
// the storage refuses.
ComponentData<> componentValue(StackValue value) {
  if (LuaTypeDataBase* data = toDataInstance(value.L, value.index)) {
    return ComponentData<>(orRaise(data->committedValue(value.L)));
  }
  if (const LuaMetaType* meta = toConstObject<LuaMetaType>(value.L, value.index)) {
    if (meta->type->isStruct() && canConstruct(*meta->type)) {
      return ComponentData<>(meta->type->functions->factory());
    }
  }
  return ComponentData<>(Any());
}

LuaComponentData componentOf(ComponentData<> data, const LuaMetaType& type) {
  return LuaComponentData(std::move(data), type);
}

// The component, assigned with the type's default value when missing. A type without a
// construct operation cannot be assigned that way: "Unknown type", as for an unregistered one.
LuaComponentData getOrAssign(Storage& storage, EntityId entity, const LuaMetaType& type) {
  if (!canConstruct(*type.type)) {
    if (Result<ComponentData<>> existing = storage.get(entity, type.type->id)) {
      return componentOf(std::move(*existing), type);
    }
    if (!storage.contains(entity)) {
      throw ScriptError("Entity not found");
    }
    throw ScriptError("Unknown type");
  }
  return componentOf(orRaise(storage.getOrAssign(entity, type.type->id)), type);
}

// Pushes the field's value as the storage reads it; raises the storage's error.
Pushed pushField(Storage& storage, EntityId entity, const FieldInfo& field, lua_State* L) {
  Any value = orRaise(storage.getField(entity, field));
  detail::throwOnPushError(anyToRef(L, value));
  return Pushed{1};
}

// The value that `set` writes: the empty value for nil into an optional field, else the value
// converted to the field's type.
Any fieldValue(const FieldInfo& field, StackValue value) {
  if (lua_isnoneornil(value.L, value.index) && field.isOptional) {
    return Any();
  }
  return orRaise(refToAny(value.L, value.index, field.type != nullptr ? *field.type : TypeInfo::invalid()));
}

void update(Storage& storage, EntityId entity, StackValue value) {
  if (const LuaMetaType* meta = toConstObject<LuaMetaType>(value.L, value.index)) {
    const TypeInfo& type = *meta->type;
    if (type.category != TypeCategory::kModel || type.isTransient() || type.id == TypeId{0}) {
      throw ScriptError("Invalid component type");
    }
    storage.update(entity, type.id);
    return;
  }
  orRaise(storage.assignOrUpdate(entity, componentValue(value)));
}

// A table of the meta types of the entity's components, in ascending id order.
Pushed pushTypes(const std::vector<TypeId>& types, lua_State* L) {
  if (!makeRoom(L, 2)) {
    detail::throwOnPushError(LuaErrorCode::kStackOverflow);
  }
  lua_createtable(L, static_cast<int>(types.size()), 0);
  lua_Integer index = 0;
  for (TypeId id : types) {
    const TypeInfo& type = TypeDb::instance().getType(id);
    switch (type.category) {
      case TypeCategory::kModel: detail::throwOnPushError(pushObject(L, LuaModelType(type))); break;
      case TypeCategory::kAction: detail::throwOnPushError(pushObject(L, LuaActionType(type))); break;
      case TypeCategory::kEvent: detail::throwOnPushError(pushObject(L, LuaEventType(type))); break;
      default: detail::throwOnPushError(LuaErrorCode::kInvalidTypeCast);
    }
    lua_rawseti(L, -2, ++index);
  }
  return Pushed{1};
}

std::optional<EntityId> found(const Result<EntityId>& result) {
  if (!result || *result == EntityId{0}) {
    return std::nullopt;
  }
  return *result;
}

Any keyOf(StackValue key) {
  LuaResult<Any> value = readAny(key.L, key.index);
  return value ? std::move(*value) : Any();
}

LuaIterable viewOf(const Storage& storage, EntityId parent, TypeId type) {
  return LuaIterable(storage.view(parent, type, fyrne::detail::ViewFlavour<0>{}));
}

LuaIterable emptyView() {
  return LuaIterable(std::make_shared<fyrne::detail::DummyStorageViewAdapter<0>>());
}

// ---- Storage ------------------------------------------------------------------------------------

using Self = const LuaStorage&;
using Entity = EntityArgument;
using Meta = const LuaMetaType&;

void bindStorage(lua_State* L) {
  LuaClassBinder<LuaStorage>(L, "Storage")
      .addFunction("create", [](Self self) { return self.storage->create(); })
      .addFunction("destroy", [](Self self, Entity e) { return self.storage->destroy(e.id); })
      .addFunction("destroyChildren", [](Self self, Entity e) { return self.storage->destroyChildren(e.id); })
      .addFunction("setParent",
                   [](Self self, Entity e, Entity parent) { orRaise(self.storage->setParent(e.id, parent.id)); })
      .addFunction("getParent", [](Self self, Entity e) { return self.storage->getParent(e.id); })
      .addFunction(
          "find",
          [](Self self, Entity parent, Meta type) { return found(self.storage->find(parent.id, type.type->id)); },
          [](Self self, Entity parent, Meta type, StackValue key) {
            return found(self.storage->find(parent.id, type.type->id, keyOf(key)));
          })
      .addFunction("assure",
                   [](Self self, Meta type) {
                     Storage& storage = *self.storage;
                     if (std::optional<EntityId> existing = found(storage.find(EntityId{0}, type.type->id))) {
                       return *existing;
                     }
                     const EntityId created = storage.create();
                     if (canConstruct(*type.type)) {
                       orRaise(storage.assign(created, ComponentData<>(type.type->functions->factory())));
                     }
                     return created;
                   })
      .addFunction("assign",
                   [](Self self, Entity e, StackValue value) {
                     orRaise(self.storage->assign(e.id, componentValue(value)));
                   })
      .addFunction("assignOrUpdate",
                   [](Self self, Entity e, StackValue value) {
                     orRaise(self.storage->assignOrUpdate(e.id, componentValue(value)));
                   })
      .addFunction("update", [](Self self, Entity e, StackValue value) { update(*self.storage, e.id, value); })
      .addFunction("remove", [](Self self, Entity e, Meta type) { return self.storage->remove(e.id, type.type->id); })
      .addFunction(
          "removeFromChildren",
          [](Self self, Entity parent, Meta type) {
            return self.storage->removeFromChildren(parent.id, type.type->id);
          },
          [](Self self, Entity parent, Meta required, Meta removed) {
            return self.storage->removeFromChildren(parent.id, required.type->id, removed.type->id);
          })
      .addFunction(
          "get",
          [](Self self, Entity e, Meta type) {
            return componentOf(orRaise(self.storage->get(e.id, type.type->id)), type);
          },
          [](Self self, Entity e, const FieldInfo& field, lua_State* S) {
            return pushField(*self.storage, e.id, field, S);
          })
      .addFunction("getOrAssign", [](Self self, Entity e, Meta type) { return getOrAssign(*self.storage, e.id, type); })
      .addFunction("getTypes",
                   [](Self self, Entity e, lua_State* S) { return pushTypes(self.storage->getTypes(e.id), S); })
      .addFunction("getKey",
                   [](Self self, Entity e, Meta type, lua_State* S) {
                     Result<Any> key = self.storage->getKey(e.id, type.type->id);
                     if (!key || anyToRef(S, *key) != LuaErrorCode::kOk) {
                       lua_pushnil(S);
                     }
                     return Pushed{1};
                   })
      .addFunction("set",
                   [](Self self, Entity e, const FieldInfo& field, StackValue value) {
                     orRaise(self.storage->setField(e.id, field, fieldValue(field, value)));
                     return true;
                   })
      .addFunction("size", [](Self self) { return self.storage->size(); })
      .addFunction("empty", [](Self self) { return self.storage->empty(); })
      .addFunction("count",
                   [](Self self, Entity parent, Meta type) { return self.storage->count(parent.id, type.type->id); })
      .addFunction("contains", [](Self self, Entity e) { return self.storage->contains(e.id); })
      .addFunction("hasAncestor",
                   [](Self self, Entity e, Entity ancestor) { return self.storage->hasAncestor(e.id, ancestor.id); })
      .addFunction("has", [](Self self, Entity e, Meta type) { return self.storage->has(e.id, type.type->id); })
      .addFunction("hasAll",
                   [](Self self, Entity e, TypesArgument types) { return self.storage->hasAll(e.id, types.types); })
      .addFunction("hasAny",
                   [](Self self, Entity e, TypesArgument types) { return self.storage->hasAny(e.id, types.types); })
      .addFunction("hasOnly",
                   [](Self self, Entity e, TypesArgument types) { return self.storage->hasOnly(e.id, types.types); })
      .addFunction(
          "view", [](Self self, Entity parent, Meta type) { return viewOf(*self.storage, parent.id, type.type->id); },
          [](Self self, Entity parent) { return viewOf(*self.storage, parent.id, TypeId{0}); },
          [](Self self) { return LuaIterable(self.storage->view(fyrne::detail::ViewFlavour<0>{})); })
      .closePlainly();
}

// ---- EntityHandle -------------------------------------------------------------------------------

using Handle = const EntityHandle&;

// The handle's storage; raises "Storage was destroyed" when it is gone.
Storage& liveStorage(Handle self) {
  if (!self.isStorageAlive()) {
    throw ScriptError("Storage was destroyed");
  }
  return *self.storage();
}

bool alive(Handle self) {
  return self.isStorageAlive();
}

// The types argument read; none when it cannot be read.
std::optional<TypeSet> typesOf(StackValue value) {
  LuaResult<TypeSet> types = readTypes(value.L, value.index);
  return types ? std::optional<TypeSet>(std::move(*types)) : std::nullopt;
}

std::optional<EntityHandle> findChild(Handle self, const Result<EntityId>& result) {
  std::optional<EntityId> id = found(result);
  if (!id) {
    return std::nullopt;
  }
  EntityHandle child(*id, self.storage());
  if (!child.isStorageAlive()) {
    return std::nullopt;
  }
  return child;
}

void bindEntityHandle(lua_State* L) {
  LuaClassBinder<EntityHandle>(L, "EntityHandle")
      .addProperty("entity", [](Handle self) { return self.entity(); })
      .addProperty("exists",
                   [](Handle self) {
                     return self.entity() != EntityId{0} && alive(self) && self.storage()->contains(self.entity());
                   })
      .addProperty("parent",
                   [](Handle self) {
                     if (self.entity() == EntityId{0} || !alive(self)) {
                       return EntityHandle();
                     }
                     return EntityHandle(self.storage()->getParent(self.entity()), self.storage());
                   })
      .addFunction(
          "find",
          [](Handle self, Meta type) -> std::optional<EntityHandle> {
            if (!alive(self)) {
              return std::nullopt;
            }
            return findChild(self, self.storage()->find(self.entity(), type.type->id));
          },
          [](Handle self, Meta type, StackValue key) -> std::optional<EntityHandle> {
            if (!alive(self)) {
              return std::nullopt;
            }
            return findChild(self, self.storage()->find(self.entity(), type.type->id, keyOf(key)));
          })
      .addFunction("assign",
                   [](Handle self, StackValue value) {
                     orRaise(liveStorage(self).assign(self.entity(), componentValue(value)));
                   })
      .addFunction("assignOrUpdate",
                   [](Handle self, StackValue value) {
                     orRaise(liveStorage(self).assignOrUpdate(self.entity(), componentValue(value)));
                   })
      .addFunction("remove",
                   [](Handle self, Meta type) {
                     return alive(self) && self.storage()->remove(self.entity(), type.type->id);
                   })
      .addFunction("removeFromChildren",
                   [](Handle self, Meta type) {
                     return alive(self) ? self.storage()->removeFromChildren(self.entity(), type.type->id) : 0ULL;
                   })
      .addFunction(
          "get",
          [](Handle self, Meta type) -> std::optional<LuaComponentData> {
            if (!alive(self)) {
              return std::nullopt;
            }
            Result<ComponentData<>> data = self.storage()->get(self.entity(), type.type->id);
            if (!data) {
              return std::nullopt;
            }
            return componentOf(std::move(*data), type);
          },
          [](Handle self, const FieldInfo& field, lua_State* S) {
            Result<Any> value = alive(self) ? self.storage()->getField(self.entity(), field)
                                            : Result<Any>(Error("Storage was destroyed"));
            if (!value || anyToRef(S, *value) != LuaErrorCode::kOk) {
              lua_pushnil(S);
            }
            return Pushed{1};
          })
      .addFunction("getCopy",
                   [](Handle self, Meta type, lua_State* S) {
                     Result<ComponentData<>> data =
                         alive(self) ? self.storage()->get(self.entity(), type.type->id)
                                     : Result<ComponentData<>>(Error("Storage was destroyed"));
                     if (!data || anyToRef(S, *data->data()) != LuaErrorCode::kOk) {
                       lua_pushnil(S);
                     }
                     return Pushed{1};
                   })
      .addFunction("getOrAssign",
                   [](Handle self, Meta type) { return getOrAssign(liveStorage(self), self.entity(), type); })
      .addFunction("getTypes",
                   [](Handle self, lua_State* S) {
                     return pushTypes(alive(self) ? self.storage()->getTypes(self.entity()) : std::vector<TypeId>(), S);
                   })
      .addFunction("set",
                   [](Handle self, const FieldInfo& field, StackValue value) {
                     orRaise(self.setField(field, fieldValue(field, value)));
                     return true;
                   })
      .addFunction("has", [](Handle self, Meta type) { return self.has(type.type->id); })
      .addFunction("hasAll",
                   [](Handle self, StackValue value) {
                     std::optional<TypeSet> types = typesOf(value);
                     return types && alive(self) && self.storage()->hasAll(self.entity(), *types);
                   })
      .addFunction("hasAny",
                   [](Handle self, StackValue value) {
                     std::optional<TypeSet> types = typesOf(value);
                     return types && self.hasAny(*types);
                   })
      .addFunction("hasOnly",
                   [](Handle self, StackValue value) {
                     std::optional<TypeSet> types = typesOf(value);
                     return types && alive(self) && self.storage()->hasOnly(self.entity(), *types);
                   })
      .addFunction("count", [](Handle self, Meta type) { return self.count(type.type->id); })
      .addFunction(
          "view",
          [](Handle self, Meta type) {
            return alive(self) ? viewOf(*self.storage(), self.entity(), type.type->id) : emptyView();
          },
          [](Handle self) { return alive(self) ? viewOf(*self.storage(), self.entity(), TypeId{0}) : emptyView(); })
      .closePlainly();
}

}  // namespace

void bindStorageClasses(lua_State* L) {
  LuaClassBinder<LuaIterable>(L, "StorageView")
      .addFunction("__pairs", &LuaIterable::iterate)
      .addFunction("__len", [](const LuaIterable& self) { return self.count(); })
      .closePlainly();
  bindStorage(L);
  bindEntityHandle(L);
}

}  // namespace fyrne::script
