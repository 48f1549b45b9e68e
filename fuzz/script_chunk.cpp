// An untrusted script: the input loaded as a text chunk into a sealed state with the framework's
// library set and run, with the type tables and a storage of its own. A count hook stops it
// after a fixed number of instructions and an allocator with a ceiling stops it from taking the
// machine's memory. The chunk's value, read as a framework value and handed back to the script,
// reads again as the same value.

#include <lua.hpp>
#include <spdlog/logger.h>
#include <spdlog/sinks/null_sink.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "Check.h"
#include "ModuleTypes.h"
#include "WritesBack.h"
#include "fyrne/Array.h"
#include "fyrne/Dictionary.h"
#include "fyrne/Storage.h"
#include "fyrne/TimePoint.h"
#include "fyrne/TypeSet.h"
#include "fyrne/detail/BasicStorage.h"
#include "fyrne/detail/DummyStorageSignalProvider.h"
#include "fyrne/platform/CriticalSection.h"
#include "fyrne/script/LuaAny.h"
#include "fyrne/script/LuaClassBinder.h"
#include "fyrne/script/LuaComponentData.h"
#include "fyrne/script/LuaMetaType.h"
#include "fyrne/script/LuaStorage.h"
#include "fyrne/script/LuaTypeInfo.h"
#include "fyrne/script/LuaTypedValues.h"
#include "fyrne/script/Sandbox.h"
#include "fyrne/script/ScriptModule.h"
#include "fyrne/script/ScriptState.h"
#include "fyrne/script/actions/ScriptActions.h"

namespace {

constexpr int kInstructionsPerCheck = 1000;
constexpr int kChecks = 200;
// Small enough that a chunk doubling a string up to the ceiling stays far inside the time limit.
constexpr long long kMemoryCeiling = 16LL << 20;

struct Budget {
  lua_Alloc allocate = nullptr;
  void* allocatorData = nullptr;
  long long bytes = 0;  // change since the budget was installed
  int checks = 0;
};

Budget gBudget;

void* limitedAllocate(void* data, void* block, std::size_t oldSize, std::size_t newSize) {
  auto* budget = static_cast<Budget*>(data);
  const long long before = block != nullptr ? static_cast<long long>(oldSize) : 0;
  const long long change = static_cast<long long>(newSize) - before;
  if (change > 0 && budget->bytes + change > kMemoryCeiling) {
    return nullptr;
  }
  void* result = budget->allocate(budget->allocatorData, block, oldSize, newSize);
  if (result != nullptr || newSize == 0) {
    budget->bytes += change;
  }
  return result;
}

// Once the budget is spent every further instruction fails, so a chunk that catches the error
// with pcall cannot go on.
void countInstructions(lua_State* L, lua_Debug*) {
  if (++gBudget.checks > kChecks) {
    lua_sethook(L, &countInstructions, LUA_MASKCOUNT, 1);
    luaL_error(L, "instruction budget spent");
  }
}

// The value as a script holds it: an empty table is an empty array and an empty dictionary alike
// (a dictionary whose cycle was cut reads as an empty one, and comes back as an empty array).
fyrne::Any asScriptHoldsIt(const fyrne::Any& value) {
  if (const auto* dictionary = value.tryGet<fyrne::Dictionary<fyrne::Any>>()) {
    if (dictionary->size() == 0) {
      return fyrne::Any(fyrne::Array<fyrne::Any>());
    }
    fyrne::Dictionary<fyrne::Any> held;
    for (const auto& entry : *dictionary) {
      held[entry.key] = asScriptHoldsIt(entry.value);
    }
    return fyrne::Any(std::move(held));
  }
  if (const auto* array = value.tryGet<fyrne::Array<fyrne::Any>>()) {
    fyrne::Array<fyrne::Any> held;
    for (const fyrne::Any& element : *array) {
      held.push_back(asScriptHoldsIt(element));
    }
    return fyrne::Any(std::move(held));
  }
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::bindModuleTypes("script", [](fyrne::TypeDb& db) {
    fyrne::script::installValueHooks(db);
    fyrne::script::ScriptModule::bindTypes(db);
    // Containers register on first use, which the frozen database refuses: use them here first.
    (void)fyrne::typeInfo<fyrne::Array<int>>();
    (void)fyrne::typeInfo<fyrne::Dictionary<fyrne::Any>>();
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto logger = std::make_shared<spdlog::logger>("fuzz", std::make_shared<spdlog::sinks::null_sink_mt>());
  // A storage of its own for each input, the global `storage`; it outlives the state.
  fyrne::EntityIdCounter counter{1};  // ids start at 1: 0 is the root
  fyrne::detail::BasicStorage<fyrne::detail::DummyStorageSignalProvider, fyrne::DummyCriticalSection> storage(&counter);
  fyrne::script::ScriptState state(logger, nullptr);
  lua_State* L = state.L();
  fyrne::script::LuaClassBinder<fyrne::script::LuaInstanceTable>(L, "InstanceTable").closePlainly();
  fyrne::script::bindTypeInfoClasses(L);
  fyrne::script::bindTypeClasses(L);
  fyrne::script::bindComponentDataClass(L);
  fyrne::script::bindStorageClasses(L);
  fyrne::script::bindTypeInfoFunctions(L);
  if (fyrne::script::pushObject(L, fyrne::script::LuaStorage{&storage}) == fyrne::script::LuaErrorCode::kOk) {
    lua_setglobal(L, "storage");
  }
  fyrne::script::sandbox(L);
  fyrne::script::sandboxThread(L);
  gBudget = Budget{};
  gBudget.allocate = lua_getallocf(L, &gBudget.allocatorData);
  lua_setallocf(L, &limitedAllocate, &gBudget);
  lua_sethook(L, &countInstructions, LUA_MASKCOUNT, kInstructionsPerCheck);
  if (luaL_loadbufferx(L, reinterpret_cast<const char*>(data), size, "=fuzz", "t") == LUA_OK &&
      lua_pcall(L, 0, 1, 0) == LUA_OK) {
    // The chunk's value read as the script module reads values: untyped, then as a few types
    // (the script action's record among them).
    if (fyrne::script::LuaResult<fyrne::Any> value = fyrne::script::readAny(L, -1)) {
      if (fyrne::script::anyToRef(L, *value) == fyrne::script::LuaErrorCode::kOk) {
        const fyrne::script::LuaResult<fyrne::Any> again = fyrne::script::readAny(L, -1);
        fuzzing::check(again && fuzzing::sameValue(asScriptHoldsIt(*value), asScriptHoldsIt(*again)));
        lua_pop(L, 1);
      }
    }
    for (const fyrne::TypeInfo* type :
         {&fyrne::typeInfo<std::string>(), &fyrne::typeInfo<fyrne::Array<int>>(),
          &fyrne::typeInfo<fyrne::Dictionary<fyrne::Any>>(), &fyrne::typeInfo<fyrne::TypeSet>(),
          &fyrne::typeInfo<fyrne::TimePoint>(), &fyrne::typeInfo<bool>(),
          &fyrne::typeInfo<fyrne::script::actions::RunScriptAction>()}) {
      (void)fyrne::script::refToAny(L, -1, *type);
    }
  }
  lua_settop(L, 0);
  // The state is closed with the original allocator, which freed nothing of the budget's.
  lua_setallocf(L, gBudget.allocate, gBudget.allocatorData);
  lua_sethook(L, nullptr, 0, 0);
  return 0;
}
