#include "fyrne/script/LuaResourceManager.h"

#include <string>
#include <string_view>

#include "fyrne/Path.h"
#include "fyrne/ResourceManager.h"
#include "fyrne/script/LuaClassBinder.h"
#include "fyrne/script/LuaStack.h"
#include "fyrne/script/LuaResultTable.h"
#include "StorageArguments.h"

namespace fyrne::script {

namespace {

// `load(path, types, formatExtension)`: types nil or absent, one type or a table of types; a
// string extension is passed on, any other value counts as none.
Pushed load(const LuaResourceManager& self, const Path& path, StackValue types, StackValue extension) {
  LuaResult<TypeSet> set = readTypes(types.L, types.index);
  if (!set) {
    throw ScriptError(std::string(set.message()));
  }
  lua_State* L = types.L;
  const std::string format = lua_type(L, extension.index) == LUA_TSTRING ? lua_tostring(L, extension.index) : "";
  Result<ResourceHandle> loaded = self.manager->load(path, std::move(*set), format);
  if (!makeRoom(L, 3)) {
    detail::throwOnPushError(LuaErrorCode::kStackOverflow);
  }
  lua_createtable(L, 0, 1);
  if (loaded) {
    detail::throwOnPushError(pushObject(L, std::move(*loaded)));
    lua_setfield(L, -2, "value");
  } else {
    setErrorField(L, loaded.error());
  }
  return Pushed{1};
}

}  // namespace

void bindResourceClasses(lua_State* L) {
  LuaClassBinder<ResourceHandle>(L, "Resource")
      .deriveFrom<EntityHandle>()
      .addProperty("path", [](const ResourceHandle& self) { return self.path() != nullptr ? *self.path() : Path(); })
      .closePlainly();
  LuaClassBinder<LuaResourceManager>(L, "ResourceManager")
      .addFunction("get", [](const LuaResourceManager& self, const Path& path) { return self.manager->acquire(path); })
      .addFunction("load", &load)
      .closePlainly();
}

}  // namespace fyrne::script
