#pragma once

#include <cstddef>
#include <memory>

#include "fyrne/EntityHandle.h"
#include "fyrne/detail/StorageViewAdapter.h"
#include "fyrne/fwd.h"
#include "fyrne/script/LuaClassBinder.h"
#include "fyrne/script/fwd.h"

// The storage seen from scripts: the classes StorageView, Storage and EntityHandle.

namespace fyrne::script {

// A storage as a whole (class "Storage"). Copies refer to the same storage, which whoever hands
// the object to a script keeps alive while the script can reach it.
struct LuaStorage {
  Storage* storage = nullptr;
};

// One entity with the storage it lives in (class "EntityHandle"); follows a committed staging
// storage to its successor.
using LuaEntityHandle = EntityHandle;

// A snapshot of entity ids taken when the view was made (class "StorageView"): `pairs` iterates
// it from the start on every loop, `#` gives the count taken with it.
class LuaIterable {
public:
  explicit LuaIterable(std::shared_ptr<fyrne::detail::StorageViewAdapter<0>> view);

  std::size_t count() const noexcept { return m_count; }
  // Pushes a new iterator function with its own position; each call gives the next id, then nil.
  Pushed iterate(lua_State* L) const;

private:
  std::shared_ptr<fyrne::detail::StorageViewAdapter<0>> m_view;
  std::unique_ptr<fyrne::detail::StorageViewAdapter<0>::IteratorAdapter> m_first;
  std::unique_ptr<fyrne::detail::StorageViewAdapter<0>::IteratorAdapter> m_end;
  std::size_t m_count = 0;
};

// Registers StorageView, Storage and EntityHandle, in this order.
void bindStorageClasses(lua_State* L);

}  // namespace fyrne::script
