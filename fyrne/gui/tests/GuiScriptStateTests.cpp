// Script references that elements hold: the GuiElement property `state`, the connection that
// ties an element to one script state, the script factory and updater of an observer element,
// and the GuiElement methods `forward` and `unforward`.
#include <fyrne/Storage.h>
#include <fyrne/TypeBuilder.h>
#include <fyrne/TypeSet.h>
#include <fyrne/gui/detail/ElementImpl.h>
#include <fyrne/script/LuaClassBinder.h>
#include <fyrne/script/ScriptState.h>

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "script/GuiScriptBindings.h"
#include "script/LuaElementObserverFunctions.h"
#include "script/LuaElementStateTable.h"
#include "script/LuaStateConnection.h"
#include "script/ObserverScriptCallbacks.h"
#include "fyrne/gui/PropNames.h"
#include "support/ScriptTestModels.h"
#include "support/ScriptedDocumentFixture.h"

namespace fyrne::gui {
namespace {

using detail::ElementImpl;
using detail::kProp;
using testing::Card;

// An empty type that serves as the template argument of bindModule in beforeStart; no object of it
// is made.
struct StateTestTag {};

// `row` has three children and `other` stands beside it, so the tests have both real descendants
// to forward to and an element of the same document that is no descendant.
constexpr const char* kStateDocument = R"(<GuiDocument>
  <Script><![CDATA[ shown = true ]]></Script>
  <ElementTree id="root">
    <box id="row"><box id="a"/><box id="b"/><box id="c"/></box>
    <box id="other"/>
  </ElementTree>
</GuiDocument>)";

constexpr PropId kTextProp = kProp<"text">;

class GuiScriptStateTest : public testing::ScriptedDocumentTest {
protected:
  void beforeStart() override {
    db().bindModule<StateTestTag>("statetest", &testing::registerCardModels);
  }
  // The base set-up must run first, since the document is loaded on top of it. The five ids then
  // become script globals of the same names, which the Lua texts passed to eval rely on.
  void SetUp() override {
    ScriptedDocumentTest::SetUp();
    loadExposing(kStateDocument, {"row", "a", "b", "c", "other"});
  }

  // A state of its own with the GUI's script interface, the element exposed as `el`.
  std::unique_ptr<script::ScriptState> guiState(const Element& element) {
    // Each call gives a separate state that the caller owns, apart from the one the document's own
    // scripts run in. Two calls with the same element therefore give two states that compete for
    // it, which the connection tests make use of.
    std::unique_ptr<script::ScriptState> state = bindState();
    detail::registerGuiScriptBindings(*state, treeRoot);
    expose("el", element, state.get());
    return state;
  }
  // A method of this name hides the inherited ones in C++, so the using declaration below brings
  // the base overloads back. Without it a call such as expose("observer", observer) would not
  // compile here.
  void expose(const char* name, const Element& element, script::ScriptState* state) {
    lua_State* L = state->L();
    detail::makeElementRef(L, element).push(L);
    lua_setglobal(L, name);
  }
  using ScriptedDocumentTest::expose;

  // The value of a global function of the state as a reference.
  static script::ScriptRef global(script::ScriptState& state, const char* name) {
    // lua_getglobal pushes one value in every case, nil for an unset name, so the single pop
    // leaves the stack as it was. The reference is taken before the pop, while index -1 still
    // names the value.
    lua_State* L = state.L();
    lua_getglobal(L, name);
    script::ScriptRef ref(L, -1);
    lua_pop(L, 1);
    return ref;
  }

  Storage& storage() { return *host().system().context().storage; }
  // The check is an EXPECT because the ASSERT macros of GoogleTest return without a value and so
  // can't be used in a function that returns an id.
  EntityId addCard(int count) {
    const EntityId entity = storage().create();
    EXPECT_TRUE(storage().assignOrUpdate<Card>(entity, Card{count, {}}));
    return entity;
  }
  // One document update runs on each side of the host tick, so that what the tick brings to the
  // document is taken up before a test looks at the observer's children.
  void settle() {
    dom->update();
    host().tick();
    dom->update();
  }
};

TEST_F(GuiScriptStateTest, StateTablesLiveUntilTheirStateCloses) {
  const Element row = find("row");
  std::unique_ptr<script::ScriptState> first = guiState(row);
  // In Lua `x and y` gives y when x is true. The answer "5" thus shows two things at once: both
  // reads of `state` gave the same table object, and the value written through an earlier read is
  // still in it. A fresh table at each read would answer "false".
  EXPECT_EQ(run(*first, "el.state.kept = 5 return rawequal(el.state, el.state) and el.state.kept"), "5");
  // An invalid element gets a fresh table at each read, kept nowhere.
  EXPECT_EQ(run(*first, "local none = GuiElement() none.state.x = 1 return none.state.x"), "nil");
  ASSERT_NE(ElementImpl::getState<detail::LuaStateConnection>(row), nullptr);
  EXPECT_EQ(ElementImpl::getState<detail::LuaStateConnection>(row)->connectedState(), first.get());

  // Closing empties both records but leaves them on the element: the state table component is
  // still there without a table, and the connection is still there with a null state. That is why
  // the two lines below can dereference them.
  first->close();
  EXPECT_FALSE(ElementImpl::getState<detail::LuaElementStateTable>(row)->table.has_value());
  EXPECT_EQ(ElementImpl::getState<detail::LuaStateConnection>(row)->connectedState(), nullptr);
  std::unique_ptr<script::ScriptState> second = guiState(row);
  // next gives nil for an empty table alone, so `kept` from the first state has not come along.
  // The second state starts with its own table, which is again the same object at each read.
  EXPECT_EQ(run(*second, "return next(el.state) == nil and rawequal(el.state, el.state)"), "true");
  EXPECT_EQ(ElementImpl::getState<detail::LuaStateConnection>(row)->connectedState(), second.get());
}

TEST_F(GuiScriptStateTest, AnElementDestroyedBeforeItsStateClosesLeavesNoHook) {
  Element gone = Element::create(&dom->registry(), testing::kBoxTag);
  find("other").children().append(gone);
  std::unique_ptr<script::ScriptState> state = guiState(gone);
  EXPECT_EQ(run(*state, "el.state.x = 1 return el.state.x"), "1");
  // Neither the local `gone` nor the script global `el` keeps the element alive. Both are handles,
  // so after the removal and one update isValid answers false while the state that was tied to the
  // element is still open.
  ASSERT_TRUE(gone.removeFromParent());
  dom->update();
  ASSERT_FALSE(gone.isValid());
  // The hook went with the element: closing calls nothing into freed memory (the sanitizer
  // build reports it otherwise), and the state still closes cleanly.
  state->close();
  EXPECT_EQ(state->L(), nullptr);
}

TEST_F(GuiScriptStateTest, ConnectingToAnotherStateDropsTheReferencesOfTheFirst) {
  const Element observer = find("other");
  std::unique_ptr<script::ScriptState> a = guiState(observer);
  std::unique_ptr<script::ScriptState> b = guiState(observer);
  // The table holds its values weakly (`__mode = 'v'`), so an entry disappears once nothing else
  // refers to its value and a collection has run. It works as a probe for who still holds the two
  // functions and the state table.
  ASSERT_EQ(run(*a, "function factory() end function updater() end "
                    "weak = setmetatable({factory, updater, el.state}, {__mode = 'v'}) return #weak"),
            "3");
  detail::setObserverFactory(observer, *a, global(*a, "factory"));
  detail::setObserverUpdater(observer, *a, global(*a, "updater"));
  // With the globals set to nil, the script itself has no strong reference left to the functions.
  // That all three entries outlive a full collection shows that the element's references hold
  // them.
  ASSERT_EQ(run(*a, "factory, updater = nil, nil collectgarbage() return #weak"), "3");

  // Connecting to another state releases what the element held of the previous one. The component
  // with the two functions stays on the element, but both of its references are empty, since a
  // reference into A would be of no use in B.
  detail::connectScriptState(observer, b.get());
  const auto* functions = ElementImpl::getState<detail::LuaElementObserverFunctions>(observer);
  ASSERT_NE(functions, nullptr);
  EXPECT_FALSE(functions->factory.has_value());
  EXPECT_FALSE(functions->updater.has_value());
  // Nothing in the element keeps A's function or table alive any more.
  EXPECT_EQ(run(*a, "collectgarbage() return weak[1] == nil and weak[2] == nil and weak[3] == nil"), "true");
  EXPECT_EQ(ElementImpl::getState<detail::LuaStateConnection>(observer)->connectedState(), b.get());
  // A state that closes after losing the element has nothing of it left to release.
  a->close();
  EXPECT_EQ(ElementImpl::getState<detail::LuaStateConnection>(observer)->connectedState(), b.get());
}

TEST_F(GuiScriptStateTest, ForwardAndUnforwardReachDescendantsOnly) {
  Element row = find("row");
  const Element a = find("a");
  const Element b = find("b");
  const Element c = find("c");
  row.setProp(kTextProp, Any(std::string("shared")));
  // A missing value and a value that is no string both read as the empty text. In the joined
  // results below, "||shared" therefore means that a and b have nothing and c still reads the
  // parent's text.
  const auto reads = [&](const Element& element) { return element.getProp(kTextProp).tryConvert<std::string>().value_or(""); };

  // The type of the first argument picks the form: a prop first is followed by elements, as here,
  // and an element first is followed by props, as in the unforward call for c below. Both forms
  // lead to the same links, so one can undo what the other made.
  EXPECT_EQ(eval("row:forward(Gui.Props.Text, a, b, c) return 'ok'"), "ok");
  EXPECT_EQ(reads(a) + reads(b) + reads(c), "sharedsharedshared");
  EXPECT_EQ(eval("row:unforward(Gui.Props.Text, a, b) return 'ok'"), "ok");
  EXPECT_EQ(reads(a) + "|" + reads(b) + "|" + reads(c), "||shared");
  EXPECT_EQ(eval("row:unforward(c, Gui.Props.Text) return 'ok'"), "ok");
  EXPECT_EQ(reads(c), "");

  // The props of the element form, distinct and in name order.
  const std::string props = "local names, seen = {}, {} "
                            "for _, p in pairs(Gui.Props) do if not seen[p.name] then seen[p.name] = true "
                            "names[#names + 1] = p.name end end table.sort(names) "
                            "local function first(n) local r = {} for i = 1, n do r[i] = Gui.Props[names[i]] end "
                            "return table.unpack(r) end ";
  struct Case {
    std::string body;
    std::string error;  // empty: no error
  };
  // The limit lies at sixteen props for one call: first(16) passes and first(17) is refused, which
  // needs at least seventeen distinct names in Gui.Props. The "at least 3" in the messages counts
  // the receiver, so `row:forward(Gui.Props.Text)` has two arguments. An element is not its own
  // descendant, hence the refusal of row:forward(row, ...).
  const std::vector<Case> cases = {
      {props + "row:forward(a, first(16))", ""},
      {props + "row:forward(b, first(17))", "Too many arguments"},
      {"row:forward(a, Gui.Props.Text, 5)", "Invalid argument, expected Prop"},
      {"row:forward(Gui.Props.Text)", "Invalid number of arguments, expected at least 3"},
      {"row:unforward(a)", "Invalid number of arguments, expected at least 3"},
      {"row:forward(Gui.Props.Text, 5)", "Invalid argument, expected Element"},
      {"row:forward(5, Gui.Props.Text)", "Invalid argument, expected Element or Prop"},
      {"a:forward(Gui.Props.Text, row)", "Props may only be forwarded to a descendant element!"},
      {"row:forward(Gui.Props.Text, other)", "Props may only be forwarded to a descendant element!"},
      {"row:forward(row, Gui.Props.Text)", "Props may only be forwarded to a descendant element!"},
      {"a:unforward(Gui.Props.Text, row)", "Props may only be forwarded to a descendant element!"},
  };
  for (const Case& call : cases) {
    SCOPED_TRACE(call.body);
    // A call that raises never reaches the appended return, so "ok" means that the call went
    // through. An error comes back as text with the chunk name and line, which is why the expected
    // message below starts with "cases:2: ".
    const std::string result = eval(call.body + " return 'ok'");
    if (call.error.empty()) {
      EXPECT_EQ(result, "ok");
    } else {
      EXPECT_EQ(result, "error: cases:2: " + call.error);
    }
  }
  // The refused calls changed nothing: the parent reads nothing through its child.
  find("a").setProp(kTextProp, Any(std::string("own")));
  EXPECT_EQ(reads(row), "shared");
  EXPECT_EQ(reads(find("other")), "");
}

// An observer under "other" with one child per Card entity, through script functions.
class GuiScriptObserverTest : public GuiScriptStateTest {
protected:
  void SetUp() override {
    GuiScriptStateTest::SetUp();
    observer = Element::create(&dom->registry(), static_cast<TagId>(StringId{"observer"}.value));
    find("other").children().append(observer);
    // The observer is asked for entities that have a Card, so addCard and the removal of a Card
    // are what make its children come and go in these tests.
    observer.setProp(kProp<"observer.requiredTypes">, Any(TypeSet{typeInfo<Card>().id}));
    state = context->state.get();
    expose("observer", observer);
    // spawn(handle): a box under the observer showing the handle's entity, as a factory makes.
    lua_State* L = state->L();
    // The lambda captures the fixture and reads its `observer` at each call, so scripts may call
    // spawn while the fixture lives. It sets the "entity" prop itself, because shown() identifies
    // children by that prop.
    script::pushFunction(L, "spawn", [this](const EntityHandle& handle) {
      Element child = observer.children().create(testing::kBoxTag);
      child.setProp(kProp<"entity">, Any(handle.entity()));
      return child;
    });
    lua_setglobal(L, "spawn");
    script::test::capture().clear();
  }

  void useScript(const char* factory, const char* updater) {
    // Both texts go into one chunk as assignments to globals, from which they are fetched as
    // references below. An ASSERT that fails here leaves useScript but not the test that called
    // it.
    ASSERT_EQ(eval(std::string("factory = ") + factory + " updater = " + updater + " return 'ok'"), "ok");
    detail::setObserverFactory(observer, *state, global(*state, "factory"));
    // The text "nil" asks for no updater. It takes the clearing path, which also drops an updater
    // that an earlier call in the same test has set.
    if (std::string(updater) != "nil") {
      detail::setObserverUpdater(observer, *state, global(*state, "updater"));
    } else {
      detail::clearObserverUpdater(observer, std::nullopt);
    }
  }
  // Gives one entry per child in child order. A child without a usable "entity" prop counts as
  // entity 0, so the size of the result is always the number of children.
  std::vector<EntityId> shown() const {
    std::vector<EntityId> entities;
    for (const Element& child : observer.children()) {
      entities.push_back(child.getProp(kProp<"entity">).tryConvert<EntityId>().value_or(EntityId{0}));
    }
    return entities;
  }
  // Works on a copy. The tests compare sorted lists where they do not want to depend on the order
  // in which the observer places its children.
  static std::vector<EntityId> sorted(std::vector<EntityId> entities) {
    std::ranges::sort(entities);
    return entities;
  }

  Element observer;
  // Borrowed from the document's context, which owns the state; SetUp fills it in.
  script::ScriptState* state = nullptr;
};

TEST_F(GuiScriptObserverTest, AScriptFactoryMakesOneChildPerEntity) {
  const std::vector<EntityId> cards{addCard(1), addCard(2), addCard(3)};
  // The factory's second argument is nil when no element is on offer for reuse, so a fresh child
  // records "make false". Three cards must give exactly three calls of each function, although
  // settle updates the document twice.
  useScript("function(h, reused) record('make ' .. tostring(reused ~= nil)) return spawn(h) end",
            "function(h, el) record('update ' .. tostring(el:getStyle() ~= nil)) end");
  records.clear();
  settle();
  EXPECT_EQ(sorted(shown()), sorted(cards));
  EXPECT_EQ(std::ranges::count(records, std::string("make false")), 3);
  EXPECT_EQ(std::ranges::count(records, std::string("update true")), 3);
  EXPECT_TRUE(scriptErrors().empty());
}

TEST_F(GuiScriptObserverTest, FailingFactoriesAndUpdatersAreLoggedAndMakeNoChild) {
  const EntityId skipped = addCard(1);
  const EntityId kept = addCard(2);
  lua_State* L = state->L();
  lua_pushinteger(L, static_cast<lua_Integer>(skipped));
  lua_setglobal(L, "skipped");
  // Two failures of different weight: the factory returns nothing for `skipped`, so that entity
  // gets no child, while the updater returns a value where none is expected. The latter is logged,
  // but the child for `kept` stays.
  useScript("function(h) if h.entity == skipped then return end return spawn(h) end",
            "function(h, el) return 1 end");
  settle();
  EXPECT_EQ(shown(), std::vector<EntityId>{kept});
  std::vector<std::string> errors = scriptErrors();
  EXPECT_EQ(std::ranges::count(errors, std::string("LuaObserver failed to call factory function: The lua object can't "
                                                   "be cast to desired type")),
            1);
  EXPECT_EQ(std::ranges::count(errors, std::string("LuaObserver failed to call updater function: The lua table has "
                                                   "different size than expected")),
            1);

  // A raising factory offered an element for reuse is logged with that form.
  useScript("function(h, reused) if reused then error('no reuse') end return spawn(h) end", "nil");
  settle();
  // Taking the Card away leaves the child of `kept` without its entity. The next new Card then
  // finds that element on offer as `reused`, which is the case in which this factory raises, and
  // so the longer message appears once.
  EXPECT_TRUE(storage().remove(kept, typeInfo<Card>().id));
  settle();
  addCard(3);
  settle();
  errors = scriptErrors();
  EXPECT_EQ(std::ranges::count(errors, std::string("LuaObserver failed to call factory function with reusable "
                                                   "element: The lua function invocation raised an error")),
            1);
}

TEST_F(GuiScriptObserverTest, AClosedStateLeavesTheObserverWithoutChildrenInsteadOfAFailure) {
  addCard(1);
  useScript("function(h) return spawn(h) end", "function(h, el) end");
  settle();
  ASSERT_EQ(shown().size(), 1u);
  context->state->close();
  // The released factory counts as not callable: the prop goes, nothing is made or logged.
  addCard(2);
  settle();
  // Two Card entities now exist but the count stays at one: the child made before the close
  // remains, and the second entity gets none.
  EXPECT_EQ(shown().size(), 1u);
  EXPECT_TRUE(observer.getAssignedProp(kProp<"observer.factory">).empty());
  EXPECT_TRUE(scriptErrors().empty());
}

TEST_F(GuiScriptObserverTest, ANamedTypeMakesChildrenThatKnowTheirEntityAndAreReused) {
  const EntityId first = addCard(1);
  const EntityId second = addCard(2);
  detail::setNamedObserverFactory(observer, testing::kBoxTag);
  settle();
  EXPECT_EQ(sorted(shown()), sorted({first, second}));
  // The order of the two children is not assumed. If the front child shows `first` its index is 0,
  // otherwise it must be 1. The handle has to be taken now, because after the removal the child
  // can't be found by its entity any more.
  const Element firstChild = observer.children().at(shown().front() == first ? 0 : 1);

  EXPECT_TRUE(storage().remove(first, typeInfo<Card>().id));
  settle();
  EXPECT_EQ(shown(), std::vector<EntityId>{second});
  const EntityId third = addCard(3);
  settle();
  EXPECT_EQ(sorted(shown()), sorted({second, third}));
  // The element taken out for the first entity now shows the third.
  EXPECT_TRUE(firstChild.isValid());
  EXPECT_EQ(firstChild.getProp(kProp<"entity">).tryConvert<EntityId>(), third);

  // Clearing both removes the props.
  detail::clearObserverFactory(observer);
  detail::clearObserverUpdater(observer, std::nullopt);
  EXPECT_TRUE(observer.getAssignedProp(kProp<"observer.factory">).empty());
  EXPECT_TRUE(observer.getAssignedProp(kProp<"observer.updater">).empty());
}

}  // namespace
}  // namespace fyrne::gui
