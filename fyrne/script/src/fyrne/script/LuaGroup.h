#pragma once

#include <cstddef>
#include <memory>

#include "fyrne/Group.h"
#include "fyrne/Identifiers.h"
#include "fyrne/TypeSet.h"
#include "fyrne/fwd.h"
#include "LuaChangeBroadcaster.h"

// Groups seen from scripts: the class Group.

namespace fyrne::script {

// The native object behind a script Group (class "GroupImpl"): the live set of an entity's
// children that have every required and none of the rejected types, in the order they joined.
// The listeners hear once per tick that it changed. Works on one storage, which must outlive it
// or end first (the group is then emptied).
class LuaGroup : public LuaChangeBroadcaster, public std::enable_shared_from_this<LuaGroup> {
public:
  explicit LuaGroup(Storage& storage);
  ~LuaGroup() override;

  // Watches the entity's children, collecting the current members at once. Ends with a full
  // collection of `L`.
  void connect(EntityId entity, const TypeSet& required, const TypeSet& rejected, lua_State* L);
  void disconnect() { m_group.disconnect(); }
  bool contains(EntityId entity) const { return m_group.contains(entity); }
  std::size_t size() const { return m_group.size(); }
  bool empty() const { return m_group.empty(); }
  // Pushes a new iterator function over the members as of now; the loop keeps that list, whatever
  // the group does meanwhile.
  Pushed iterate(lua_State* L);

private:
  void handleChange();

  Storage* m_storage;
  std::weak_ptr<const std::byte> m_storageLifetime;
  Group m_group;
};

// Registers Group (native "GroupImpl"), whose objects work on `storage`. MetaType, TypeInfo and
// EntityHandle must be bound.
void bindGroupClass(lua_State* L, Storage& storage);

}  // namespace fyrne::script
