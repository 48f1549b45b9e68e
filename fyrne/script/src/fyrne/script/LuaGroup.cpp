/*
 * Gives scripts a live group of an entity's children, built on the native Group. LuaGroup forwards
 * queries to m_group and passes its change signal on to the script listeners through handleChange.
 * A loop runs over a shared list fetched once by iterate, so later changes to the group don't
 * touch it.
 */
#include "LuaGroup.h"

#include <utility>

#include "fyrne/Storage.h"
#include "fyrne/script/LuaStack.h"
#include "StorageArguments.h"

namespace fyrne::script {

namespace {

// The position of one loop over a group, in the list it started on.
struct GroupIteration {
  // Owning the list keeps `next` valid, since that iterator points into it.
  std::shared_ptr<const Group::Members> members;
  Group::Members::const_iterator next;
};

// Upvalue 1: the GroupIteration. Plain Lua C API, nothing to unwind.
int groupStep(lua_State* L) {
  auto* iteration = static_cast<GroupIteration*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (iteration->next == iteration->members->end()) {
    lua_pushnil(L);
    return 1;
  }
  pushUnsigned(L, static_cast<unsigned long long>(*iteration->next++));
  return 1;
}

}  // namespace

LuaGroup::LuaGroup(Storage& storage) : m_storage(&storage), m_storageLifetime(storage.lifetime()) {}

// m_group is destroyed after this body. A change signalled then would reach handleChange, whose
// shared_from_this() throws once the last owner is gone.
LuaGroup::~LuaGroup() { m_group.onChange().disconnect<&LuaGroup::handleChange>(*this); }

void LuaGroup::connect(EntityId entity, const TypeSet& required, const TypeSet& rejected, lua_State* L) {
  m_group.disconnect();
  // Detached while the group is refilled, so signals raised by that don't reach the listeners; it
  // also keeps a repeated connect from attaching the handler twice.
  m_group.onChange().disconnect<&LuaGroup::handleChange>(*this);
  // Once the storage has ended its pointer must not be used, so the group gets null instead.
  m_group.connect(m_storageLifetime.expired() ? nullptr : m_storage, entity, required, rejected);
  m_group.onChange().connect<&LuaGroup::handleChange>(*this);
  // Listeners and wrappers dropped before the connect are gone after it.
  lua_gc(L, LUA_GCCOLLECT);
}

Pushed LuaGroup::iterate(lua_State* L) {
  if (!makeRoom(L, 3)) {
    detail::throwOnPushError(LuaErrorCode::kStackOverflow);
  }
  m_group.flush();
  std::shared_ptr<const Group::Members> members = m_group.flushedList();
  // Taken before the move: inside the braces below, `members` would already be empty when begin()
  // was called.
  const Group::Members::const_iterator first = members->begin();
  pushCollected(L, GroupIteration{std::move(members), first});
  lua_pushcclosure(L, groupStep, 1);
  return Pushed{1};
}

void LuaGroup::handleChange() { notifyHeld(shared_from_this()); }

void bindGroupClass(lua_State* L, Storage& storage) {
  LuaClassBinder<LuaGroup> binder(L, "Group", "GroupImpl");
  binder
      .addConstructors(
          [&storage](EntityArgument entity, TypesArgument required, TypesArgument rejected, lua_State* S) {
            // Shared ownership has to exist before connect, because handleChange calls
            // shared_from_this().
            auto group = std::make_shared<LuaGroup>(storage);
            group->connect(entity.id, required.types, rejected.types, S);
            return group;
          },
          [&storage] { return std::make_shared<LuaGroup>(storage); })
      .addFunction(
          "connect", [](LuaGroup& self, EntityArgument e, lua_State* S) { self.connect(e.id, {}, {}, S); },
          [](LuaGroup& self, EntityArgument e, TypesArgument required, lua_State* S) {
            self.connect(e.id, required.types, {}, S);
          },
          [](LuaGroup& self, EntityArgument e, TypesArgument required, TypesArgument rejected, lua_State* S) {
            self.connect(e.id, required.types, rejected.types, S);
          })
      .addFunction("disconnect", &LuaGroup::disconnect)
      .addFunction("contains", [](const LuaGroup& self, EntityArgument e) { return self.contains(e.id); })
      .addFunction("__pairs", &LuaGroup::iterate)
      .addFunction("__len", &LuaGroup::size)
      .addProperty("size", &LuaGroup::size)
      .addProperty("empty", &LuaGroup::empty);
  addChangeListenerMethods(binder).endClass();
}

}  // namespace fyrne::script
