/*
 * Runs Lua source and named script actions for the action runner. Preparation builds the shared
 * Pimpl; starting binds a fresh main state and registers three hooks, which reach back through a
 * weak pointer. ExecuteLua runs on the main state, while the other two hooks work from the table
 * of script actions. That table must be filled after preparation and before actions run, since it
 * is read without a lock.
 */
#include "fyrne/script/ScriptModule.h"

#include <fmt/format.h>
#include <spdlog/logger.h>

#include <string>

#include "fyrne/ActionContext.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Assert.h"
#include "fyrne/DenseMap.h"
#include "fyrne/SystemContext.h"
#include "fyrne/TypeBuilder.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeFlags.h"
#include "fyrne/script/LuaTypedValues.h"
#include "fyrne/script/Script.h"
#include "fyrne/script/ScriptBindings.h"
#include "fyrne/script/ScriptState.h"
#include "fyrne/script/actions/ScriptActions.h"
#include "LuaAction.h"

namespace fyrne::script {

namespace {

// The text form of the value (nil for an empty reference) through the global `tostring`.
Result<std::string> toText(lua_State* L, const ScriptRef& value) {
  const int top = lua_gettop(L);
  lua_getglobal(L, "tostring");
  if (value.valid()) {
    value.push(L);
  } else {
    lua_pushnil(L);
  }
  Result<std::string> text = std::string();
  // The global `tostring` can be replaced, so the result's type is checked too: one that returns
  // the number 5 gives "Script error: 5", one that returns a table gives no text after the colon.
  if (lua_pcall(L, 1, 1, 0) != LUA_OK || lua_type(L, -1) != LUA_TSTRING) {
    text = Error("Script error: {}", lua_isstring(L, -1) != 0 ? lua_tostring(L, -1) : "");
  } else {
    std::size_t length = 0;
    const char* chars = lua_tolstring(L, -1, &length);
    text = std::string(chars, length);
  }
  lua_settop(L, top);
  return text;
}

}  // namespace

struct ScriptModule::Pimpl {
  SystemContext context;
  std::shared_ptr<spdlog::logger> logger;
  std::unique_ptr<ScriptState> mainState;
  DenseMap<std::string, LuaAction> scriptActions;

  Result<std::string> executeLua(const actions::ExecuteLua& action) {
    if (mainState == nullptr || mainState->L() == nullptr) {
      return Error("State is not valid");
    }
    lua_State* L = mainState->L();
    logger->trace("running on state {}", fmt::ptr(L));
    // Only the last value a script returns is kept: `return 1, 2` gives the text "2", and no
    // result gives "nil". A script that yields counts as failed.
    Result<ScriptRef> ran = runScriptInThread(L, compileScript(action.source), "ExecuteLua");
    if (!ran) {
      return ran.error();
    }
    return toText(L, *ran);
  }

  const LuaAction* findScriptAction(const std::string& name) const {
    auto found = scriptActions.find(name);
    return found != scriptActions.end() ? &found->second : nullptr;
  }

  Result<Nothing> start() {
    // Closes the old state first; the assignment alone would build the new one while the old was
    // still open.
    mainState.reset();
    mainState = bindScriptStateWithSystemContext(context, logger);
    ActionRunner& runner = *context.actionRunner;
    // The runner keeps the hooks, so they must not own the Pimpl; once it is gone, the lock fails
    // and they answer with an error or the list unchanged.
    std::weak_ptr<Pimpl> weak = self;
    Result<Nothing> registered = runner.registerActionHook<actions::RunScriptAction>(
        [weak](ActionContext* running, const actions::RunScriptAction& action) -> Result<Any> {
          // Held until the call returns, so the entry outlives a module destroyed meanwhile.
          std::shared_ptr<Pimpl> pimpl = weak.lock();
          const LuaAction* entry = pimpl != nullptr ? pimpl->findScriptAction(action.name) : nullptr;
          if (entry == nullptr) {
            return Error("Script action not found");
          }
          FYRNE_ASSERT(running != nullptr);
          // Runs on a worker thread too: the table is only read once actions run.
          return runScriptAction(*entry, *running, action.payload);
        });
    if (!registered) {
      return registered;
    }
    registered = runner.registerActionHook<actions::GetScriptActions>(
        [weak](ActionContext*, const actions::GetScriptActions&, Array<std::string>&& names) -> Array<std::string> {
          if (std::shared_ptr<Pimpl> pimpl = weak.lock()) {
            for (const auto& entry : pimpl->scriptActions) {
              names.push_back(entry.first);
            }
          }
          return std::move(names);
        });
    if (!registered) {
      return registered;
    }
    return runner.registerActionHook<actions::ExecuteLua>(
        [weak](ActionContext*, const actions::ExecuteLua& action) -> Result<std::string> {
          std::shared_ptr<Pimpl> pimpl = weak.lock();
          if (pimpl == nullptr) {
            return Error("State is not valid");
          }
          return pimpl->executeLua(action);
        });
  }

  // Weak, because an owning pointer to itself would keep the Pimpl alive for good.
  std::weak_ptr<Pimpl> self;
};

ScriptModule::ScriptModule() = default;

ScriptModule::~ScriptModule() = default;

std::unique_ptr<ScriptModule> ScriptModule::create() {
  return std::make_unique<ScriptModule>();
}

void ScriptModule::bindTypes(TypeDb& db) {
  using namespace actions;
  constexpr TypeOptions kWorker = TypeOptions::kWorkerSafe;
  // No worker flag here: the hook uses the one main state, and a Lua state must not be entered by
  // two threads at once.
  db.registerAction<ExecuteLua>("ExecuteLua", TypeOptions::kTransient);
  db.registerAction<RunScriptAction>("RunScriptAction", kWorker, [](TypeBuilder<RunScriptAction>& t) {
    t.bindField<&RunScriptAction::name>("name");
    t.bindField<&RunScriptAction::payload>("payload");
  });
  db.registerAction<GetScriptActions>("GetScriptActions", kWorker);
  db.registerAction<CollectGarbage>("CollectGarbage");
  db.registerAction<GenerateDefinitions>("GenerateDefinitions", TypeOptions::kTransient | kWorker);
  db.registerAction<BindSystemScriptState>("BindSystemScriptState", TypeOptions::kTransient);
  db.registerAction<BindActionScriptState>("BindActionScriptState", TypeOptions::kTransient);
}

Result<Nothing> ScriptModule::prepare() {
  installValueHooks(TypeDb::instance());
  auto pimpl = std::make_shared<Pimpl>();
  pimpl->context = context();
  FYRNE_ASSERT(pimpl->context.logger != nullptr);
  pimpl->logger = *pimpl->context.logger;
  pimpl->self = pimpl;
  // Running prepare again replaces the whole Pimpl: script actions added before are dropped, and
  // hooks registered through the old one can no longer lock it.
  m_pimpl = std::move(pimpl);
  return Nothing{};
}

Result<Nothing> ScriptModule::start() {
  FYRNE_ASSERT(m_pimpl != nullptr, "ScriptModule::prepare has not run");
  return m_pimpl->start();
}

void ScriptModule::shutdown() {
  if (m_pimpl != nullptr) {
    // The Pimpl stays, so its hooks still answer: ExecuteLua reports "State is not valid", while
    // script actions are still found.
    m_pimpl->mainState.reset();
  }
}

// Null before start and after shutdown. The pointer is borrowed and ends with the state, also when
// start runs again.
ScriptState* ScriptModule::mainState() const noexcept {
  return m_pimpl != nullptr ? m_pimpl->mainState.get() : nullptr;
}

void ScriptModule::addScriptAction(std::string name, std::string source) {
  FYRNE_ASSERT(m_pimpl != nullptr, "ScriptModule::prepare has not run");
  // Copies the name before the next line moves it into the key. Adding the same name twice leaves
  // one entry, with the later source.
  LuaAction entry{std::move(source), name};
  m_pimpl->scriptActions.insert_or_assign(std::move(name), std::move(entry));
}

}  // namespace fyrne::script
