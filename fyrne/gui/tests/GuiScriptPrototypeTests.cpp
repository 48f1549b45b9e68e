// The members of GuiElementPrototype that create and factory functions use to build an element:
// extend, defaultSlot, useDefaultStyle, the on... handlers, redirect, link, attachment and
// observe.
#include <fyrne/ActionContext.h>
#include <fyrne/ActionRunner.h>
#include <fyrne/FieldInfo.h>
#include <fyrne/Storage.h>
#include <fyrne/TypeBuilder.h>
#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/GuiEventInfo.h>
#include <fyrne/gui/events/ValueChangeEvent.h>
#include <fyrne/script/LuaClassBinder.h>
#include <fyrne/script/ScriptState.h>

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "fyrne/gui/PropNames.h"
#include "support/ScriptErrorGuard.h"
#include "support/ScriptTestModels.h"
#include "support/ScriptedDocumentFixture.h"

namespace fyrne::gui {
namespace {

using detail::kProp;
using testing::Card;
using testing::Badge;

struct PrototypeTestTag {};

// An action the scripts queue: it answers its value on the main thread.
struct Answer {
  int value = 0;

  int operator()(ActionContext& /*context*/) const { return value; }
};

void registerPrototypeTestTypes(TypeDb& typeDb) {
  testing::registerCardModels(typeDb);
  typeDb.registerAction<Answer>("Answer", [](TypeBuilder<Answer>& t) { t.bindField<&Answer::value>("value"); });
}

// probe(fn) builds a factory element under "host" whose function runs fn(p, out) and answers
// the texts put in `out`; the element stays as `last`. try(f, ...) answers "ok" or the error
// without its position.
constexpr const char* kPrototypeDocument = R"(<GuiDocument>
  <Script><![CDATA[
    P = Gui.Props
    Card = Prototest.Model.Card
    seen = {}
    function note(text) seen[#seen + 1] = text end
    function try(f, ...)
      local ok, e = pcall(f, ...)
      if ok then return 'ok' end
      return (tostring(e):gsub('^[^:]*:%d+: ', ''))
    end
    function probe(fn)
      local out = {}
      last = host.children:create(function(p) fn(p, out) end)
      return table.concat(out, '|')
    end
  ]]></Script>
  <ElementTree id="root">
    <box id="host"/>
  </ElementTree>
</GuiDocument>)";

class GuiScriptPrototypeTest : public testing::ScriptedDocumentTest {
protected:
  void beforeStart() override {
    db().bindModule<PrototypeTestTag>("prototest", &registerPrototypeTestTypes);
  }
  void SetUp() override {
    ScriptedDocumentTest::SetUp();
    loadExposing(kPrototypeDocument, {"host"});
    script::test::capture().clear();
  }

  Element last() {
    lua_State* L = context->state->L();
    lua_getglobal(L, "last");
    const Element* element = script::toConstObject<Element>(L, -1);
    const Element copy = element != nullptr ? *element : Element{};
    lua_pop(L, 1);
    return copy;
  }
  // The notes the handlers left since the last call.
  std::string notes() { return eval("local t = table.concat(seen, ' ') seen = {} return t"); }

  Storage& storage() { return *host().system().context().storage; }
  EntityId addCard(int count, const char* title = "") {
    const EntityId entity = storage().create();
    EXPECT_TRUE(storage().assignOrUpdate<Card>(entity, Card{count, title}));
    return entity;
  }
  void settle() {
    dom->update();
    host().tick();
    dom->update();
  }
  static std::string text(const Element& element, PropId id) {
    return element.getProp(id).tryConvert<std::string>().value_or("");
  }
};

TEST_F(GuiScriptPrototypeTest, ExtendRunsBaseTypesAndFunctionsAndReportsTheirFailures) {
  expectCases({
      {"gui.bindElement('Raising', function(p) p.children:create('box') error('x') end) "
       "return probe(function(p, o) o[1] = try(p.extend, p, 'Raising') o[2] = p.children.size end)",
       "Failed to extend element: The lua function invocation raised an error|1"},
      {"return probe(function(p, o) o[1] = try(p.extend, p, function(q) q.children:create('box') return 1 end) "
       "o[2] = p.children.size end)",
       "Failed to extend element: The lua table has different size than expected|1"},
      {"return probe(function(p, o) o[1] = try(p.extend, p, 'nosuchtag') o[2] = try(p.extend, p, 5.5) "
       "o[3] = try(p.extend, p, {}) o[4] = try(p.extend, p, setmetatable({}, {__call = function(t, q) "
       "q.children:create('box') end})) o[5] = p.children.size end)",
       "Invalid element type|Invalid element type|Invalid argument, expected base element tag or element factory "
       "function|ok|1"},
      // Several bases; each base's useDefaultStyle adds its own name, a factory element adds none.
      {"gui.bindElement('IconButton', function(p) p:useDefaultStyle() end) "
       "gui.bindElement('IconToggleButton', function(p) p:extend('IconButton') p:useDefaultStyle() end) "
       "local e = host.children:create('IconToggleButton') "
       "return tostring(e:hasStyle('IconButton')) .. tostring(e:hasStyle('IconToggleButton'))",
       "truetrue"},
      {"probe(function(p) p:useDefaultStyle() end) return tostring(last.props[P.Style])", "nil"},
  });

  // A built-in base installs its native behaviour: the renderer of a real "svg".
  ASSERT_EQ(eval("return probe(function(p, o) o[1] = try(p.extend, p, 'svg') end)"), "ok");
  const Element svg = Element::create(&dom->registry(), static_cast<TagId>(StringId{"svg"}.value));
  const auto* expected = dom->registry().try_get<ElementPrototype::Renderer>(svg.entity());
  const auto* installed = dom->registry().try_get<ElementPrototype::Renderer>(last().entity());
  ASSERT_NE(expected, nullptr);
  ASSERT_NE(installed, nullptr);
  EXPECT_EQ(*installed, *expected);
}

TEST_F(GuiScriptPrototypeTest, DefaultSlotTakesOwnElementsOnlyAndChildHandlersSeeSlotAppends) {
  ASSERT_EQ(eval("return probe(function(p, o) "
                 "  p.props = {[P.Id] = 'outer'} o[1] = p.defaultSlot.id "
                 "  o[2] = try(function() p.defaultSlot = host end) "
                 "  local inner = p.children:create(function(q) "
                 "    q:onChildAppended(function(c, i) note('inner ' .. c.tag .. ' ' .. i) end) end) "
                 "  o[3] = try(function() p.defaultSlot = inner end) "
                 "  p:onChildAppended(function(c, i) kept = c note('outer ' .. c.tag .. ' ' .. i) end) "
                 "  inner_ = inner "
                 "end)"),
            "outer|Invalid default slot|ok");
  EXPECT_EQ(notes(), "");
  ASSERT_EQ(eval("last.children:create('svg') return last.children.size .. ' ' .. inner_.children.size"), "1 1");
  EXPECT_EQ(notes(), "inner svg 0 outer svg 0") << "the slot target, then the slot owner";
  // The child handed to the handler is the script's own copy.
  EXPECT_EQ(eval("return kept.tag .. ' ' .. tostring(kept.valid) .. ' ' .. inner_.children.front.tag"), "svg true svg");
}

TEST_F(GuiScriptPrototypeTest, RedirectChecksItsArgumentsAndTheTargetsPlace) {
  const std::string first = "local names, s = {}, {} "
                            "for _, p in pairs(Gui.Props) do if not s[p.name] then s[p.name] = true "
                            "names[#names + 1] = p.name end end table.sort(names) "
                            "function first(n) local r = {} for i = 1, n do r[i] = Gui.Props[names[i]] end "
                            "return table.unpack(r) end return 'ok'";
  ASSERT_EQ(eval(first), "ok");
  ASSERT_EQ(eval("return probe(function(p, o) "
                 "  local a, b, c = p.children:create('box'), p.children:create('box'), p.children:create('box') "
                 "  o[#o + 1] = try(p.redirect, p, P.Text, a) "
                 "  o[#o + 1] = try(p.redirect, p, b, P.TooltipId) "
                 "  o[#o + 1] = try(p.redirect, p, P.Value, c, true) "
                 "  o[#o + 1] = try(p.redirect, p, P.Text, b) "
                 "  o[#o + 1] = try(p.redirect, p, P.Text) "
                 "  o[#o + 1] = try(p.redirect, p, P.Id, 5) "
                 "  o[#o + 1] = try(p.redirect, p, 5, a) "
                 "  o[#o + 1] = try(p.redirect, p, a, 5) "
                 "  o[#o + 1] = try(p.redirect, p, P.Id, host) "
                 "  o[#o + 1] = try(p.redirect, p, p, P.Id) "
                 "end)"),
            "ok|ok|ok|Prop is already redirected|Invalid number of arguments, expected at least 3|"
            "Invalid argument, expected Element|Invalid argument, expected Element or Prop|"
            "Invalid argument, expected Prop|Props may not be redirected to a parent element!|"
            "Props may not be redirected to a parent element!");
  Element element = last();
  const Element a = element.children().at(0);
  const Element b = element.children().at(1);
  element.setProp(kProp<"text">, Any(std::string("to a")));
  element.setProp(kProp<"tooltipId">, Any(std::string("to b")));
  EXPECT_EQ(text(a, kProp<"text">), "to a");
  EXPECT_EQ(text(b, kProp<"tooltipId">), "to b");
  EXPECT_EQ(text(b, kProp<"text">), "");

  EXPECT_EQ(eval("return probe(function(p, o) local a, b = p.children:create('box'), p.children:create('box') "
                 "o[1] = try(p.redirect, p, a, first(16)) o[2] = try(p.redirect, p, b, first(17)) end)"),
            "ok|Too many arguments");

  // Once sealed the structural members do nothing, the handler members still add.
  ASSERT_EQ(eval("probe(function(p) sealed = p end) "
                 "return try(sealed.redirect, sealed, 1) .. ' ' .. tostring(sealed.defaultSlot.valid) .. ' ' .. "
                 "try(sealed.onPropSet, sealed, P.Value, function(v) note('set ' .. tostring(v)) end)"),
            "ok false ok");
  last().setProp(kProp<"value">, Any(3.0));
  EXPECT_EQ(notes(), "set 3.0");
}

TEST_F(GuiScriptPrototypeTest, HandlersRunNewestFirstGetTheirValuesAndStopWithTheirListener) {
  ASSERT_EQ(eval("return probe(function(p, o) "
                 "  o[1] = try(p.onPropChanged, p, P.Text, function() note('first') end) "
                 "  p:onPropChanged(P.Text, function() note('second') error('broken') end) "
                 "  p:onPropSet(P.TextColor, function(v) note(getmetatable(v).__name or '?') note(tostring(v.r)) end) "
                 "  p:onPropRemoved(P.Text, function() note('removed') end) "
                 "  o[2] = try(p.onPropSet, p, 424242, function() end) "
                 "  o[3] = try(p.onPropSet, p, P.Text, 5) "
                 "  o[4] = try(p.onAppended, p, 5) "
                 "  p:onAppended(function() note('appended') end) "
                 "  p:onRemoved(function() note('removed self') end) "
                 "  p:onChildRemoved(function(c, i) note('child ' .. c.tag .. ' ' .. i) end) "
                 "  p.children:create('box') "
                 "  handlerOf = function() note('first') end "
                 "end)"),
            "ok|Invalid prop|Prop set handler must be callable|Generic Element-owned handler must be callable");
  EXPECT_EQ(notes(), "appended");
  Element element = last();
  {
    // The raising handler is logged with its place; the next handler still runs.
    const testing::ExpectScriptErrors errors;
    element.setProp(kProp<"text">, Any(std::string("x")));
    EXPECT_EQ(notes(), "second first");
    ASSERT_EQ(errors.lines().size(), 1u);
    EXPECT_TRUE(errors.lines()[0].starts_with("Script error in an element's prop handler: ")) << errors.lines()[0];
    EXPECT_NE(errors.lines()[0].find(": broken\n"), std::string::npos) << errors.lines()[0];
  }
  ASSERT_EQ(eval("last.props = {[P.TextColor] = Color(1, 0, 0, 1)} return 'ok'"), "ok");
  EXPECT_NE(notes().find(" 1.0"), std::string::npos);
  element.removeProp(kProp<"text">);
  EXPECT_EQ(notes(), "second first removed");
  ASSERT_EQ(eval("last.children.front:removeSelf() last:removeSelf() return 'ok'"), "ok");
  EXPECT_EQ(notes(), "child box 0 removed self");
}

TEST_F(GuiScriptPrototypeTest, RemovedAndClosedHandlersAreNeverCalledAgain) {
  ASSERT_EQ(eval("function a() note('a') end function b() note('b') end function c() note('c') end "
                 "probe(function(p) p:onPropChanged(P.Text, a) p:onPropSet(P.Text, b) p:onChildAppended(c) "
                 "p:onPropChanged(P.Text, b) end) last:removeListener(a) last:removeListener(b) return 'ok'"),
            "ok");
  Element element = last();
  element.setProp(kProp<"text">, Any(std::string("x")));
  element.children().create(testing::kBoxTag);
  EXPECT_EQ(notes(), "c");
  context->state->close();
  element.setProp(kProp<"text">, Any(std::string("y")));
  element.children().create(testing::kBoxTag);
  element.removeProp(kProp<"text">);
}

TEST_F(GuiScriptPrototypeTest, LinkAndAttachmentFollowTheElementsEntity) {
  const EntityId first = addCard(1, "one");
  ASSERT_EQ(eval("return probe(function(p, o) "
                 "  local label = p.children:create('box') "
                 "  p:link(Card.title, label, P.Text) "
                 "  p:link(Card.count, p.children:create('box'), P.Value) "
                 "  p:link(Card.count, function(h) note('count ' .. h.entity) end) "
                 "  p:attachment(Card):onAssign(function(h) note('assign ' .. h.entity) end) "
                 "  o[1] = try(p.link, p, Card.title, GuiElement(), P.Text) "
                 "  o[2] = try(p.link, p, Card.title, label) "
                 "end)"),
            "Invalid target element|ok");
  Element element = last();
  element.setProp(kProp<"entity">, Any(first));
  settle();
  const std::string id = std::to_string(static_cast<std::uint32_t>(first));
  EXPECT_EQ(text(element.children().at(0), kProp<"text">), "one");
  std::string seen = notes();
  EXPECT_NE(seen.find("assign " + id), std::string::npos) << seen;

  ASSERT_TRUE(storage().setField(first, typeInfo<Card>().getField("count"), Any(5)));
  settle();
  EXPECT_EQ(notes(), "count " + id);
  ASSERT_TRUE(storage().setField(first, typeInfo<Card>().getField("title"), Any(std::string("two"))));
  settle();
  EXPECT_EQ(notes(), "");
  EXPECT_EQ(text(element.children().at(0), kProp<"text">), "two");

  // The child's value change goes back to the storage.
  Element input = element.children().at(1);
  EXPECT_EQ(input.getProp(kProp<"value">), Any(5));
  input.setProp(kProp<"value">, Any(9));
  input.dispatchEvent(events::ValueChangeEvent{});
  EXPECT_EQ(storage().getField<&Card::count>(first).value(), 9);
  EXPECT_TRUE(scriptErrors().empty());
}

// A field link sets its prop inside the storage's change signal, under the storage's lock, and a
// prop handler's script may run the collector there. An async handle the script let go ends then,
// and must not take the runner's lock, which comes before the storage's (the lock ranks of the test
// build would end the process): it goes at the runner's next step, and its listener is not called
// after it was collected.
TEST_F(GuiScriptPrototypeTest, AnAsyncHandleCollectedInsideAStorageSignalLeavesTheRunnersLockAlone) {
  const EntityId card = addCard(1, "one");
  ASSERT_EQ(eval("dropped = setmetatable({}, {__mode = 'v'}) "
                 "return probe(function(p, o) "
                 "  p:link(Card.title, p, P.Text) "
                 "  p:onPropSet(P.Text, function(v) "
                 "    kept = nil collectgarbage() collectgarbage() "
                 "    note('set ' .. tostring(v) .. ' ' .. tostring(dropped[1] == nil)) "
                 "  end) "
                 "end)"),
            "");
  Element element = last();
  element.setProp(kProp<"entity">, Any(card));
  settle();
  EXPECT_EQ(notes(), "set one true");
  ASSERT_EQ(eval("local a = Prototest.Actions.Answer() a.value = 4 "
                 "kept = fyrne.actionRunner:runAsync(a).value "
                 "kept:addChangeListener(function() note('heard') end) dropped[1] = kept "
                 "return tostring(kept.isPending)"),
            "true");
  EXPECT_EQ(eval("collectgarbage() return tostring(dropped[1] ~= nil)"), "true");

  // The handler lets the handle go and collects it, inside the signal.
  ASSERT_TRUE(storage().setField(card, typeInfo<Card>().getField("title"), Any(std::string("two"))));
  EXPECT_EQ(notes(), "set two true");
  ASSERT_TRUE(host().tickUntil([&] { return host().runner().queueSize("_default") == 0; }));
  EXPECT_EQ(notes(), "");
  EXPECT_TRUE(scriptErrors().empty());
}

TEST_F(GuiScriptPrototypeTest, ObserveMakesOneChildPerEntityThroughTheScript) {
  const std::vector<EntityId> cards{addCard(1), addCard(2), addCard(3)};
  ASSERT_EQ(eval("return probe(function(p, o) "
                 "  obs = p "
                 "  o[1] = try(p.observe, p, 5, nil, nil) "
                 "  o[2] = try(p.observe, p, Card, {}, nil) "
                 "  o[3] = try(p.observe, p, Card, nil, 5) "
                 "  p:observe(Card, function(h) local e = obs.children:create('box') "
                 "    e.props = {[P.Entity] = h.entity} note('make') return e end, "
                 "    function(h, el) note('update') end) "
                 "end)"),
            "Invalid model type|Invalid argument for observer factory|Invalid parameter for observer updater");
  settle();
  Element observer = last();
  std::vector<EntityId> shown;
  for (const Element& child : observer.children()) {
    shown.push_back(child.getProp(kProp<"entity">).tryConvert<EntityId>().value_or(EntityId{0}));
  }
  std::vector<EntityId> expected = cards;
  std::ranges::sort(shown);
  std::ranges::sort(expected);
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(notes(), "make update make update make update");
  EXPECT_TRUE(scriptErrors().empty());

  // A factory that returns nothing is logged and makes nothing.
  ASSERT_EQ(eval("probe(function(p) p:observe(Card, function(h) end, nil) end) return 'ok'"), "ok");
  settle();
  EXPECT_EQ(last().children().size(), 0);
  std::vector<std::string> errors = scriptErrors();
  EXPECT_EQ(std::ranges::count(errors, std::string("LuaObserver failed to call factory function: The lua object can't "
                                                   "be cast to desired type")),
            3);

  // A bound type with reuse: children of the tag that know their entity.
  ASSERT_EQ(eval("probe(function(p) p:observe(Card, 'box', true) end) return 'ok'"), "ok");
  settle();
  Element named = last();
  EXPECT_EQ(named.children().size(), 3);
  for (const Element& child : named.children()) {
    EXPECT_NE(std::ranges::find(cards, child.getProp(kProp<"entity">).tryConvert<EntityId>().value_or(EntityId{0})),
              cards.end());
  }

  // nil and nil take both callbacks away.
  ASSERT_EQ(eval("probe(function(p) p:observe(Card, function() end, function() end) p:observe(Card, nil, nil) end) "
                 "return 'ok'"),
            "ok");
  EXPECT_TRUE(last().getAssignedProp(kProp<"observer.factory">).empty());
  EXPECT_TRUE(last().getAssignedProp(kProp<"observer.updater">).empty());
}

TEST_F(GuiScriptPrototypeTest, KeptPrototypesOfDestroyedElementsDoNothing) {
  ASSERT_EQ(eval("probe(function(p) kept = p end) return 'ok'"), "ok");
  Element element = last();
  element.removeFromParent();
  dom->update();
  host().tick();
  dom->update();
  ASSERT_FALSE(element.isValid()) << "the removed element is still alive";
  EXPECT_EQ(eval("kept:onPropSet(P.Value, function() end) kept:onAppended(function() end) "
                 "return tostring(kept:attachment(Card).connected) .. ' ' .. tostring(kept.defaultSlot.valid)"),
            "false false");
}

}  // namespace
}  // namespace fyrne::gui
