#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "fyrne/ActionContext.h"
#include "fyrne/Logger.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"
#include "fyrne/script/LuaClassBinder.h"
#include "fyrne/script/ReadOnly.h"
#include "fyrne/script/Sandbox.h"
#include "support/ScriptTestTypes.h"

namespace fyrne::script::test {
namespace {

using Names = std::vector<std::string>;

// The error of a refused request.
struct ThingError {
  std::string reason;
};

// Creates `count` children of its entity with an Inner component labelled `label`, on a worker;
// with `fail` it creates nothing and fails with a ThingError.
struct CreateThing {
  int count = 0;
  std::string label;
  bool fail = false;

  Result<Any> operator()(ActionContext& context) const {
    if (fail) {
      return Error(Any(ThingError{"no room"}));
    }
    Storage& storage = *context.storage();
    for (int i = 0; i < count; ++i) {
      const EntityId thing = storage.create();
      if (Result<Nothing> parented = storage.setParent(thing, context.entityId()); !parented) {
        return parented.error();
      }
      if (Result<ComponentData<>> assigned = storage.assign(thing, ComponentData<>(Inner{i, label})); !assigned) {
        return assigned.error();
      }
    }
    return Any(count);
  }
};

// Binds a plain state and names the classes it registered, joined by ",".
struct ListPlainClasses {
  std::string operator()(ActionContext& context) const {
    std::unique_ptr<ScriptState> state = bindPlainScriptState(context, getLogger("script.test"));
    std::string names;
    for (const RegisteredClass& registered : registeredClasses(state->L())) {
      names += (names.empty() ? "" : ",") + registered.name;
    }
    return names;
  }
};

void registerRequestTypes(TypeDb& db) {
  registerTestTypes(db);
  db.registerModel<ThingError>("ThingError", [](TypeBuilder<ThingError>& t) { t.bindField<&ThingError::reason>("reason"); });
  db.registerAction<CreateThing>("CreateThing", TypeOptions::kWorkerSafe, [](TypeBuilder<CreateThing>& t) {
    t.bindField<&CreateThing::count>("count");
    t.bindField<&CreateThing::label>("label");
    t.bindField<&CreateThing::fail>("fail");
  });
  db.registerAction<ListPlainClasses>("ListPlainClasses");
}

class ScriptApiTest : public ValueTest {
protected:
  void bindModules() override { db().bindModule<TestModuleTag>("test", registerRequestTypes); }

  // Ticks until the chunk's value reads "true"; false when it never does.
  bool tickUntilTrue(std::string_view code) {
    return host().tickUntil([&] { return eval(code) == "true"; });
  }
};

// The classes of a state bound with the system context, in their order.
const Names kSystemClasses = {
    "Logger",      "InstanceTable",  "MetaData",   "TypeInfo",       "FieldInfo",         "MetaType",
    "ModelType",   "EventType",      "ActionType", "EnumType",       "DataType",          "ModelData",
    "EventData",   "ActionData",     "ByteSize",   "Path",           "ComponentData",     "StorageView",
    "Storage",     "EntityHandle",   "AsyncHandleImpl", "ActionRunner", "EventManager",   "Resource",
    "ResourceManager", "ActionContext", "UndoManager", "Transaction", "ObserverView",     "ObserverImpl",
    "UpdateObserverImpl", "GroupImpl"};

TEST_F(ScriptApiTest, BindingRegistersTheClassesInTheirOrder) {
  Names names;
  Names typed;
  for (const RegisteredClass& registered : registeredClasses(L)) {
    names.push_back(registered.name);
    if (registered.typeId != TypeId{0}) {
      typed.push_back(registered.name);
      EXPECT_TRUE(TypeDb::instance().getType(registered.typeId).isValid()) << registered.name;
    }
  }
  EXPECT_EQ(names, kSystemClasses);
  // The classes whose native type is registered carry its id.
  EXPECT_EQ(typed, (Names{"ByteSize", "Path"}));

  Result<Any> plain = host().runner().run(Any(ListPlainClasses{}));
  ASSERT_TRUE(plain.hasValue()) << plain.error().message();
  const Names first27(kSystemClasses.begin(), kSystemClasses.begin() + 27);
  EXPECT_EQ(*Any::tryGet<std::string>(&*plain), fmt::format("{}", fmt::join(first27, ",")));

  EXPECT_EQ(eval("local keys = {} for k in pairs(fyrne) do keys[#keys + 1] = k end table.sort(keys) "
                 "return table.concat(keys, ',')"),
            "actionRunner,eventManager,resources,storage,undoManager");
}

TEST_F(ScriptApiTest, ASandboxedStateRunsEveryClass) {
  m_folder.write("archive/x.luau", "return 'packed'");
  mountArchive();
  sandbox(L);
  sandboxThread(L);
  // ActionContext objects exist only inside script actions, whose states are their own.
  EXPECT_EQ(eval(R"(
    local s, I, out = fyrne.storage, Test.Model.Inner, {}
    local function add(value) out[#out + 1] = tostring(value) end
    Logger('sealed'):trace('reached')
    add(typeInfo(I).name) add(I.count.name) add(typeInfo(Test.Shade).meta:atValue(1).value_label)
    add(I == Test.Model.Inner)
    local d = I() d.count = 4 add(d.count)
    local fields = 0 for _ in pairs(d) do fields = fields + 1 end add(fields)
    add(Test.Events.Ping().value) add(Test.Actions.Double().value) add(Test.Shade.kDark)
    add(ByteSize(1536)) add(Path('res:/a/b.txt').fileName)
    local e = s:create() s:assign(e, I) add(s:get(e, I).count) add(#s:view(0) > 0)
    local r = fyrne.resources:get(Path('res:/x.luau')) add(r.path) add(r.entity ~= 0)
    local h = fyrne.actionRunner:runAsync(Test.Actions.Double, 0).value add(h.isPending)
    fyrne.eventManager:dispatch(Test.Events.Ping())
    add(fyrne.undoManager.canUndo)
    local tx = Transaction() add(tx:create() ~= 0)
    local o = Observer(e) o:collect() o:flush() add(#o:entered())
    local u = UpdateObserver(e, I.count) s:set(e, I.count, 2) u:flush() add(#u:updated())
    local g = Group(0, I, nil) g:addChangeListener(function() end) add(g:contains(e))
    return table.concat(out, ' ')
  )"),
            "Inner count Dark shade true 4 2 0 0 1 1.5 KiB b.txt 0 true res:/x.luau true true false true 1 1 true");
}

// Hostile chunks in a sandboxed state, each in a run of its own, try to change what the bindings
// put there: the metatables of a class's static table, of bound objects, of read-only tables and
// of strings, through getmetatable, setmetatable, rawset and an object's finaliser. Each one is
// refused, and after each the bindings answer a later chunk as before.
TEST_F(ScriptApiTest, ASandboxedChunkCannotChangeTheBindings) {
  sandbox(L);
  sandboxThread(L);
  // A new entity (looked up in the storage), a path's text, member and equality, a data object,
  // a wrapped object's methods and length, an event, the strings' methods.
  const auto expectBindingsIntact = [&] {
    const std::string result = eval(R"(
      local e = fyrne.storage:create()
      local p = Path('res:/a/b.txt')
      local d = Test.Model.Inner() d.count = 4
      local g = Group(0, Test.Model.Inner, nil)
      fyrne.eventManager:dispatch(Test.Events.Ping())
      return table.concat({ e, tostring(p), p.fileName, tostring(p == Path('res:/a/b.txt')), d.count,
                            tostring(g:contains(e)), #g, ('x'):upper() }, ' ')
    )");
    std::uint32_t id = 0;
    const auto [end, failure] = std::from_chars(result.data(), result.data() + result.size(), id);
    ASSERT_EQ(failure, std::errc()) << result;
    EXPECT_EQ(std::string_view(end, result.data() + result.size()), " res:/a/b.txt b.txt true 4 false 0 X");
    EXPECT_TRUE(host().system().storage().contains(static_cast<EntityId>(id))) << result;
  };
  expectBindingsIntact();

  const std::string hijack = "function() return function() return 'HIJACKED' end end";
  const std::vector<std::string> targets = {
      "Storage",                            // a class's static table
      "fyrne.storage",                      // service objects, one held by pointer, one shared
      "fyrne.eventManager",
      "Path('res:/a/b.txt')",               // a value object
      "Test.Model.Inner()",                 // a data object
      "Group(0, Test.Model.Inner, nil)",    // a wrapped object,
      "Group(0, Test.Model.Inner, nil).i",  // its implementation object
      "fyrne",                              // read-only tables
      "Test.Model",
      "''",  // a string: the strings' metatable
  };
  const std::vector<std::string> attacks = {
      "getmetatable(X).__index = HIJACK",
      "getmetatable(X).__tostring = HIJACK",
      "getmetatable(X).__index.create = HIJACK",
      "getmetatable(X).__index.contains = HIJACK",
      "getmetatable(X).__index.upper = HIJACK",
      "setmetatable(X, { __index = HIJACK })",
      "setmetatable(getmetatable(X), { __index = HIJACK })",
      "rawset(X, 'create', HIJACK)",
      "rawset(getmetatable(X), '__index', HIJACK)",
      "X.__gc(X)",
  };
  for (const std::string& target : targets) {
    // The metatable a chunk gets is the sentinel; the strings' one is a read-only view.
    EXPECT_EQ(eval(fmt::format("local m = getmetatable({0}) return type({0}) == 'string' and getmetatable(m) or m", target)),
              kSealedMetatable)
        << target;
    for (const std::string& attack : attacks) {
      std::string code = attack;
      for (std::size_t at = code.find('X'); at != std::string::npos; at = code.find('X', at + target.size() + 2)) {
        code.replace(at, 1, "(" + target + ")");
      }
      if (const std::size_t at = code.find("HIJACK"); at != std::string::npos) {
        code.replace(at, 6, hijack);
      }
      SCOPED_TRACE(code);
      EXPECT_TRUE(eval(code).starts_with("error: "));
      expectBindingsIntact();
    }
  }
}

// The road of a request: a script module from a ZIP archive starts an action on a worker and
// follows it through its handle, a group of the created entities and an update observer.
TEST_F(ScriptApiTest, ARequestRunsOnAWorkerAndReachesTheScriptThroughItsListeners) {
  m_folder.write("archive/script/request.luau", R"(
    local Request = {}
    function Request.start(parent, count, fail)
      local action = Test.Actions.CreateThing:new()
      action.count = count
      action.label = 'new'
      action.fail = fail
      local request = { labels = {} }
      request.things = Group(parent, Test.Model.Inner, nil)
      request.things:addChangeListener(function() request.seen = #request.things end)
      request.handle = fyrne.actionRunner:runAsync(action, parent).value
      request.handle:addChangeListener(function()
        if not request.handle.isFinished then return end
        local result = request.handle.result
        if result.error then
          request.outcome = 'failed ' .. tostring(dataTypeInfo(result.error):is(Test.Model.ThingError)) .. ' ' ..
            result.error.reason
        else
          request.outcome = 'done ' .. result.value
        end
      end)
      return request
    end
    function Request.watch(request)
      for id in pairs(request.things) do request.first = id break end
      request.observer = UpdateObserver(request.first, Test.Model.Inner.label)
      request.observer:addChangeListener(function()
        request.observer:flush()
        for id in pairs(request.observer:updated()) do
          request.labels[#request.labels + 1] = fyrne.storage:get(id, Test.Model.Inner.label)
        end
      end)
    end
    function Request.report(request)
      return tostring(request.seen) .. ' ' .. tostring(request.outcome) .. ' ' .. table.concat(request.labels, ',')
    end
    return Request
  )");
  mountArchive();
  m_state->setBasePath(Path("res:/script"));
  ASSERT_EQ(eval("Request = require('./request') parent = fyrne.storage:create() "
                 "request = Request.start(parent, 3, false)"),
            "nil");
  ASSERT_TRUE(tickUntilTrue("return request.handle.isFinished"));
  host().tick(2);
  EXPECT_EQ(eval("return Request.report(request)"), "3 done 3 ");

  // A field changed later through the storage reaches the update observer at the next tick.
  ASSERT_EQ(eval("Request.watch(request) fyrne.storage:set(request.first, Test.Model.Inner.label, 'changed')"), "nil");
  EXPECT_EQ(eval("return Request.report(request)"), "3 done 3 ");
  host().tick();
  EXPECT_EQ(eval("return Request.report(request)"), "3 done 3 changed");

  ASSERT_EQ(eval("refused = Request.start(fyrne.storage:create(), 2, true)"), "nil");
  ASSERT_TRUE(tickUntilTrue("return refused.handle.isFinished"));
  host().tick(2);
  EXPECT_EQ(eval("return Request.report(refused)"), "0 failed true no room ");
}

}  // namespace
}  // namespace fyrne::script::test
