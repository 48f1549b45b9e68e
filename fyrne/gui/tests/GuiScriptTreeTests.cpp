// Scripts building the element tree in a loaded document: GuiElementSlot, GuiDocument, the
// GuiElement members, script-defined element types (gui.bindElement) and the document script
// runner.
#include <fyrne/Identifiers.h>
#include <fyrne/gui/Document.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/ScriptElementContext.h>
#include <fyrne/script/LuaClassBinder.h>
#include <fyrne/script/ScriptState.h>

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

#include "registry/ElementState.h"
#include "script/LuaElementPrototype.h"
#include "fyrne/gui/PropNames.h"
#include "support/ScriptErrorGuard.h"
#include "script/ScriptDefinedElementState.h"
#include "registry/ScrollTags.h"
#include "support/LoggerCapture.h"
#include "support/ScriptedDocumentFixture.h"

namespace fyrne::gui {
namespace {

// "three" has the children a (with the grandchild "grand"), b and c; "other" has x; "field"
// can take the focus.
constexpr const char* kTreeDocument = R"(<GuiDocument>
  <Script>P = Gui.Props E = Gui.Elements</Script>
  <ElementTree id="root">
    <box id="three">
      <box id="a"><box id="grand"/></box>
      <box id="b"/>
      <box id="c"/>
    </box>
    <box id="other"><box id="x"/></box>
    <button id="field" tabIndex="0"/>
  </ElementTree>
</GuiDocument>)";

// The id of a name as decimal text, to be pasted into a script. The `_ELEMENTS` table is keyed by
// this number and not by the name.
std::string hashText(const char* name) { return std::to_string(detail::textId(name)); }

class GuiScriptTreeTest : public testing::ScriptedDocumentTest {
protected:
  void SetUp() override {
    ScriptedDocumentTest::SetUp();
    loadExposing(kTreeDocument, {"three", "other", "field"});
  }

  // The global's object when it is of the class T.
  template <typename T>
  T* global(const char* name) {
    // The result is null when the global is not a T. The pointer refers to an object that Lua
    // owns; it outlasts the pop because the global still refers to it, so a script must not
    // reassign the global while the pointer is in use.
    lua_State* L = context->state->L();
    lua_getglobal(L, name);
    T* object = script::toObject<T>(L, -1);
    lua_pop(L, 1);
    return object;
  }
  // Joins the ids of the direct children with commas, in child order, so that one comparison
  // checks both membership and order.
  std::string ids(const Element& parent) {
    std::string text;
    for (const Element child : parent.children()) {
      text += (text.empty() ? "" : ",") + child.id();
    }
    return text;
  }
};

TEST_F(GuiScriptTreeTest, SlotsCountIterateAndSearchTheirChildren) {
  // The answers are joined without separators: "333" is the length operator, `size` and the number
  // of loop steps. A search covers the direct children unless its second argument is true, and nil
  // there counts as false. A slot answers nil for an unknown id, while the document answers an
  // invalid element. Each read of `children` gives a new slot, so two reads are not equal.
  expectCases({
      {"local s = three.children local n = 0 for _ in pairs(s) do n = n + 1 end return #s .. s.size .. n", "333"},
      {"local s = GuiElement().children local n = 0 for _ in pairs(s) do n = n + 1 end "
       "return #s .. s.size .. n .. tostring(s.empty) .. tostring(s.valid)",
       "000truefalse"},
      // An empty slot's front is an invalid element, not nil.
      {"local f = three.children.back.children.front return type(f) .. ' ' .. f.tag .. ' ' .. tostring(f.valid)",
       "userdata INVALID false"},
      {"return tostring(three.children:findById('grand'))", "nil"},
      {"return three.children:findById('grand', true).id", "grand"},
      {"return tostring(three.children:findById('grand', nil))", "nil"},
      {"return tostring(three.children:findById('nosuch', true))", "nil"},
      {"local e = three.document:findById('nosuch') return type(e) .. ' ' .. tostring(e.valid)", "userdata false"},
      {"return tostring(GuiElement().children:findById('a', true))", "nil"},
      {"three.children.size = 1", "error: cases:2: 'size' is read-only"},
      {"return tostring(three.children == three.children)", "false"},
  });
}

TEST_F(GuiScriptTreeTest, SlotsAnswerPositionsReadFromTheKeysText) {
  // A position is the whole number at the start of the key's text: '2x' reads as 2, ' +1' as 1 and
  // 1.5 as 1. A key without such a number, or with one too large, gives nil. A readable position
  // outside the list gives an invalid element instead, so scripts must test `valid` there, unless
  // the slot itself is invalid, which gives nil.
  expectCases({
      {"return three.children[2].id", "c"},
      {"return three.children['2'].id", "c"},
      {"return three.children['2x'].id", "c"},
      {"return three.children[' +1'].id", "b"},
      {"return three.children[0].id .. three.children[1.5].id", "ab"},
      {"return tostring(three.children['x'])", "nil"},
      {"return tostring(three.children[{}])", "nil"},
      {"return tostring(three.children[true])", "nil"},
      {"return tostring(three.children['99999999999'])", "nil"},
      {"return tostring(three.children[99].valid) .. tostring(three.children[-1].valid)", "falsefalse"},
      {"return tostring(GuiElement().children[0])", "nil"},
      // Members still answer before positions.
      {"return three.children.size", "3"},
  });
}

TEST_F(GuiScriptTreeTest, SlotCreateTakesTagsTypesAndFactoriesAndRefusesTheRest) {
  // These cases run in order in one state and build on each other. `other` starts with x, the
  // first case adds two svg elements, and the size of 3 after the refused calls shows that they
  // added nothing. A table with `__call` is refused as a factory here, although gui.bindElement
  // accepts one. The element made by a function has an empty tag.
  expectCases({
      {"local s = other.children local a = s:create('svg') local b = s:create(E.Svg) "
       "return a.tag .. ' ' .. b.tag .. ' ' .. tostring(s.back == b) .. ' ' .. s.size",
       "svg svg true 3"},
      {"other.children:create('nosuchtag')", "error: cases:2: Invalid argument, expected bound ElementType or Tag"},
      {"other.children:create(12345)", "error: cases:2: Invalid argument, expected bound ElementType or Tag"},
      {"other.children:create(nil)", "error: cases:2: Invalid argument, expected element factory function"},
      {"other.children:create(setmetatable({}, {__call = function() end}))",
       "error: cases:2: Invalid argument, expected element factory function"},
      {"return other.children.size", "3"},
      // A factory builds a one-off element through its prototype; it is appended last.
      {"local e = other.children:create(function(p) p.children:create('box') p.props = {[P.Id] = 'made'} end) "
       "return e.id .. ' ' .. e.tag .. '|' .. e.children.size .. ' ' .. tostring(other.children.back == e)",
       "made |1 true"},
      // An invalid slot makes nothing and raises nothing.
      {"return tostring(GuiElement().children:create('nosuchtag').valid)", "false"},
  });
  const Element made = find("made");
  ASSERT_TRUE(made.isValid());
  // The element records which element holds the script context that filled it, here the root of
  // the tree and not its own parent.
  EXPECT_EQ(dom->registry().get<detail::ScriptDefinedElementState>(made.entity()).contextOwner, treeRoot.entity());
}

TEST_F(GuiScriptTreeTest, SlotAppendRemoveReplaceAndLoopFollowTheChildList) {
  // Appending the last child again and replacing a child by itself change nothing. Appending x
  // moves it out of `other`, so `three` holds a, b, c and x. In the loop, position 0 gives a,
  // whose removal shifts the rest to b, c, x; position 1 then gives c and position 2 gives x, so b
  // is never seen. Replacing c by `other` moves that element in and keeps the size at 3.
  expectCases({
      {"return tostring(other.children:remove(three.children.front))", "false"},
      {"local s = three.children s:append(s.back) return s.size .. s.back.id", "3c"},
      {"local s = three.children local a = s.front s:replace(a, a) return s.size .. s.front.id", "3a"},
      {"local x = other.children.front three.children:append(x) "
       "return three.children.size .. ' ' .. tostring(x.parent == three) .. ' ' .. other.children.size",
       "4 true 0"},
      // The loop reads by position: removing the current child skips the one after it.
      {"local seen = {} for ch in pairs(three.children) do seen[#seen + 1] = ch.id "
       "if ch.id == 'a' then three.children:remove(ch) end end return table.concat(seen, ',')",
       "a,c,x"},
      {"local s = three.children local c = s:findById('c') s:replace(c, other) return s.size",
       "3"},
  });
  // Read from the C++ side: `other` took the very place of c between b and x, and was not put at
  // the end.
  EXPECT_EQ(ids(find("three")), "b,other,x");
  expectCases({{"three.children:clear() return three.children.size .. tostring(three.children.empty)", "0true"}});
}

TEST_F(GuiScriptTreeTest, DocumentsCreateDetachedElementsAndNameStyles) {
  // `pop` is a global, so the second case can show as a modal what the first one created without a
  // parent. A style's id includes its variant, as in "card:hovered". create() without an argument
  // is treated like a bad factory and not like a bad tag. The arities in the overload message
  // leave out the receiver: three values were passed where one or two are taken.
  expectCases({
      {"pop = three.document:create('box') return tostring(pop.parent.valid)", "false"},
      {"three:appendModal(pop, 0, false) return tostring(pop.parent.valid) .. ' ' .. tostring(pop.displayed)",
       "true true"},
      {"return three.document:getStyle('card'):get(P.Id) .. ' ' .. three.document:getStyle('card', 'hovered'):get(P.Id)",
       "card card:hovered"},
      {"return tostring(three.document.root == three.root) .. ' ' .. tostring(three.document.valid)", "true true"},
      {"return three.document:findById('grand').id", "grand"},
      {"local e = three.document:create(function(p) p.children:create('box') end) "
       "return tostring(e.parent.valid) .. e.children.size",
       "false1"},
      {"three.document:create(5)", "error: cases:2: Invalid argument, expected bound ElementType or Tag"},
      {"three.document:create()", "error: cases:2: Invalid argument, expected element factory function"},
      {"three.document:getStyle(1, 2, 3)", "error: cases:2: All 2 overloads of getStyle returned an error:\n"
                                          "Skipped overload #1 with unmatched arity of 1 instead of 3\n"
                                          "Skipped overload #2 with unmatched arity of 2 instead of 3"},
  });
}

// A second DOM stands for another window: its document refuses this state's elements, and once
// it is gone a kept handle answers with empty values.
TEST_F(GuiScriptTreeTest, AnotherWindowsDocumentRefusesCreateAndAnswersEmptyOnceClosed) {
  // The Dom receives the address of this render context, so the context is declared first and is
  // destroyed after it.
  testing::TestRenderContext otherGfx;
  auto otherDom = std::make_unique<gui::detail::Dom>(host().system().context(), &otherGfx);
  expose("otherRoot", otherDom->root());
  // The number of element records serves as a measure of creation. Comparing it after the refused
  // calls shows that the window is checked before an element is made, and `made` staying nil shows
  // that the factory was not run either.
  const std::size_t before = otherDom->registry().storage<detail::ElementState>().size();
  expectCases({
      {"kept = otherRoot.document return tostring(kept.valid)", "true"},
      {"kept:create('box')", "error: cases:2: Document belongs to another window"},
      {"kept:create(function() made = true end)", "error: cases:2: Document belongs to another window"},
      {"return tostring(made)", "nil"},
  });
  EXPECT_EQ(otherDom->registry().storage<detail::ElementState>().size(), before) << "nothing was created";
  // Destroys the second tree while the script still holds `kept`. From here on the handle must
  // notice that its document is gone: create, which raised an error a moment ago, now answers an
  // invalid element without raising.
  otherDom.reset();
  expectCases({
      {"return tostring(kept.valid) .. ' ' .. tostring(kept.root.valid) .. ' ' .. tostring(kept:findById('x').valid)",
       "false false false"},
      {"local s = kept:getStyle('card') return tostring(s:optGet(P.Id)) .. ' ' .. tostring(s:isSet(P.Id))", "nil false"},
      {"return tostring(kept:create('box').valid)", "false"},
  });
}

TEST_F(GuiScriptTreeTest, ElementMembersAnswerForInvalidAndLiveElements) {
  const Element style = Document(*dom).getStyle("card");
  expose("styleElement", style);
  // `#e.props` goes from 1 to 2 because assigning a table to `props` adds Text and keeps the id
  // that was there. Errors from that assignment carry no "cases:2:" in front, unlike those of
  // method calls. An invalid element ignores the assignment before it looks at the value, so even
  // 5 raises nothing. The second removeSelf answers false, as the element has no parent left.
  expectCases({
      {"local e = GuiElement(1, 2) return tostring(e.valid) .. ' ' .. e.tag .. ' [' .. e.id .. '] ' .. "
       "tostring(e.parent.valid) .. tostring(e.root.valid) .. tostring(e.document.valid) .. ' ' .. tostring(e:getRect())",
       "false INVALID [] falsefalsefalse ((0, 0), (0, 0))"},
      {"return tostring(GuiElement() == GuiElement()) .. tostring(three == three.children.front.parent) .. "
       "tostring(three == other)",
       "truetruefalse"},
      // The id is the own "id" prop only.
      {"return '[' .. three.document:create('box').id .. '] ' .. three.id .. ' ' .. three.children.back.indexInParent",
       "[] three 2"},
      {"local e = three.children.back local before = #e.props e.props = {[P.Text] = 'x'} "
       "return e.props:get(P.Text) .. ' ' .. before .. ' ' .. #e.props .. ' ' .. e.id",
       "x 1 2 c"},
      {"three.props = 5", "error: Expected table for element props"},
      {"three.props = {text = 'x'}", "error: Invalid prop key 'text' in element props"},
      {"three.props = {[7] = 'x'}", "error: Invalid prop key '7' in element props"},
      {"GuiElement().props = 5 return 'ignored'", "ignored"},
      {"local e = three.document:create('box') "
       "return tostring(e:toScreen(Vec2(5, 5))) .. ' ' .. tostring(e:toLocal(Vec2(5, 5))) .. ' ' .. "
       "tostring(e:toScreen(Rect(1, 2, 3, 4))) .. ' ' .. tostring(e:toLocal(Rect(1, 2, 3, 4)))",
       "0,0 0,0 ((0, 0), (0, 0)) ((0, 0), (0, 0))"},
      {"local b = three.children:findById('b') b:replaceSelf(b) return b.indexInParent .. tostring(b.parent == three)",
       "1true"},
      {"local e = three.children.back return tostring(e:removeSelf()) .. tostring(e:removeSelf())", "truefalse"},
      {"return tostring(three:appendStyle('card')) .. tostring(three:hasStyle('card')) .. tostring(three:removeStyle('card')) .. "
       "tostring(three:removeStyle('card')) .. tostring(three:hasStyle('card'))",
       "truetruetruefalsefalse"},
      {"return tostring(three.children.front:hasAncestor(three)) .. tostring(three:hasAncestor(three.children.front))",
       "truefalse"},
      // Inert: a tag on the way up decides; without one an element outside any document is not.
      {"return tostring(GuiElement().inert) .. tostring(styleElement.inert) .. tostring(three.inert) .. "
       "tostring(three.document:create('box').inert)",
       "falsefalsefalsetrue"},
  });
  ASSERT_EQ(eval("three.props = {[P.Disabled] = true}"), "nil");
  // Setting the prop is not enough for `inert`, which is read from a tag. The step gives the
  // document the chance to set it before the next check, and the child of `three` then counts as
  // inert through its parent.
  step(0.016f);
  EXPECT_EQ(eval("return tostring(three.children.front.inert) .. tostring(three.disabled)"), "truetrue");
}

TEST_F(GuiScriptTreeTest, ScrollFocusAndEntityMembersReachTheElement) {
  const Element el = find("three");
  // Without a Rect the request holds the position 0,0 and the size -1,-1. The single argument is
  // then the flag for an immediate scroll, which comes second when a Rect is given.
  ASSERT_EQ(eval("three:scrollIntoView(true)"), "nil");
  const auto* request = dom->registry().try_get<detail::Tags::ScrollIntoView>(el.entity());
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->rect, (gfx::Rect<float>{{0, 0}, {-1, -1}}));
  EXPECT_TRUE(request->immediate);
  ASSERT_EQ(eval("three:scrollIntoView(Rect(1, 2, 3, 4), false)"), "nil");
  // Fetched anew, because the second call may have replaced the component that the first pointer
  // refers to. No step ran in between, so this also shows that a later request takes the place of
  // one still pending.
  request = dom->registry().try_get<detail::Tags::ScrollIntoView>(el.entity());
  EXPECT_EQ(request->rect, (gfx::Rect<float>{{1, 2}, {3, 4}}));
  EXPECT_FALSE(request->immediate);

  // The argument of focus decides whether the focus is shown, and leaving it out means no. A call
  // on an element that already has the focus still answers true and updates that flag in either
  // direction. The cases depend on their order, as each starts from the focus left by the one
  // before.
  expectCases({
      {"return tostring(field:focus()) .. tostring(field.focused) .. tostring(field.focusedVisible)", "truetruefalse"},
      {"field:focus(true) return tostring(field.focusedVisible)", "true"},
      {"return tostring(field:focus(false)) .. tostring(field.focusedVisible)", "truefalse"},
      {"field:blur() return tostring(field.focused)", "false"},
      {"return tostring(GuiElement():focus()) .. tostring(GuiElement().hovered)", "falsefalse"},
  });

  // The handle takes its entity from the element's "entity" prop. `three` has no such prop, so its
  // handle answers entity 0 and not nil.
  find("other").setProp(detail::kProp<"entity">, Any(EntityId{7}));
  EXPECT_EQ(eval("local h = other.entityHandle return tostring(h.entity) .. ' ' .. tostring(three.entityHandle.entity)"),
            "7 0");
}

TEST_F(GuiScriptTreeTest, FocusOrderInsideAModalLayerStaysInTheLayer) {
  // The order wraps inside the layer: after `second` comes `first` again, although the button
  // `field` in the main tree can take the focus too. `first` and `second` are assigned without
  // `local`, so they are globals that the code after create can compare. The layer has a root of
  // its own, while its owner is the element it was appended to.
  expectCases({
      {"pop = three.document:create(function(p) "
       "  first = p.children:create('button') first.props = {[P.TabIndex] = 0} "
       "  second = p.children:create('button') second.props = {[P.TabIndex] = 0} end) "
       "three:appendModal(pop, 0, false) "
       "return tostring(first.nextFocusable == second) .. tostring(second.nextFocusable == first) .. "
       "tostring(second.previousFocusable == first) .. tostring(first.root == pop.root) .. tostring(first.owner == three)",
       "truetruetruetruetrue"},
      {"return tostring(GuiElement().nextFocusable.valid)", "false"},
  });
}

TEST_F(GuiScriptTreeTest, BindingElementTypesFillsElementsAndRegistersTheTag) {
  // Binding a tag again affects elements made afterwards: `old` keeps its child "first" while
  // `new` gets "second". If a script has overwritten `_ELEMENTS` with something that is no table,
  // the next bind puts a table back. The refused binds cover a create function that is missing or
  // can't be called, a name of 256 characters, an internal type and a name that is no text.
  expectCases({
      {"spin = function(p) p.children:create('box').props = {[P.Id] = 'first'} end "
       "local t = gui.bindElement('Spinner', spin) return t.tag .. ' ' .. tostring(_ELEMENTS[" + hashText("Spinner") +
           "] == spin)",
       "Spinner true"},
      {"old = three.children:create('Spinner') return old.tag .. ' ' .. old.children.front.id", "Spinner first"},
      {"local t = gui.bindElement('Spinner', function(p) p.children:create('box').props = {[P.Id] = 'second'} end) "
       "local new = three.children:create(t) return new.children.front.id .. ' ' .. old.children.front.id",
       "second first"},
      // A built-in tag keeps its own set-up; the function never runs.
      {"local t = gui.bindElement('svg', function() called = true end) local e = three.children:create(t) "
       "return t.tag .. ' ' .. tostring(called) .. ' ' .. e.children.size",
       "svg nil 0"},
      {"_ELEMENTS = 5 gui.bindElement('Later', function() end) return type(_ELEMENTS)", "table"},
      {"gui.bindElement('X', 5)",
       "error: cases:2: Failed to bind script defined element \"X\": Unable to bind script element \"X\": invalid "
       "create function"},
      {"gui.bindElement('X')",
       "error: cases:2: Failed to bind script defined element \"X\": Unable to bind script element \"X\": invalid "
       "create function"},
      {"gui.bindElement(string.rep('n', 256), function() end)",
       "error: cases:2: Failed to bind script defined element \"" + std::string(256, 'n') + "\": Tag name is too long"},
      {"gui.bindElement('script', function() end)",
       "error: cases:2: Failed to bind script defined element \"script\": Element type is internal"},
      {"gui.bindElement({}, function() end)",
       "error: cases:2: Error decoding argument #1: The lua object can't be cast to desired type"},
      // A callable table is a create function too.
      {"local t = gui.bindElement('Called', setmetatable({}, {__call = function(self, p) p.props = {[P.Id] = 'called'} end})) "
       "return three.children:create(t).id",
       "called"},
  });
}

TEST_F(GuiScriptTreeTest, AFailingCreateFunctionKeepsWhatItBuiltAndTheCallerGoesOn) {
  // The guard must exist before the script runs, as it gathers the errors that this test provokes
  // on purpose.
  const testing::ExpectScriptErrors errors;
  // The error is caught at the border of the create function. Both boxes made before it stay in
  // the element, and the script that asked for the element runs on to its return.
  EXPECT_EQ(eval("gui.bindElement('Faulty', function(p) p.children:create('box') p.children:create('box') "
                 "error('broken') end) local e = three.children:create('Faulty') return e.children.size .. ' continued'"),
            "2 continued");
  const std::vector<std::string> lines = errors.lines();
  // Exactly one entry is expected for one failure. The check of its start stops at "cases:" so
  // that it does not depend on the line number, and the line break after "broken" shows that more
  // text follows the message.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("Script error in the create function of element \"Faulty\": cases:")) << lines[0];
  EXPECT_NE(lines[0].find(": broken\n"), std::string::npos) << lines[0];
}

TEST_F(GuiScriptTreeTest, ElementsWithoutAServingStateStayEmptyAndKeptPrototypesAreSealed) {
  ASSERT_EQ(eval("gui.bindElement('Keeper', function(p) p.children:create('box') kept = p end) "
                 "return three.children:create('Keeper').children.size"),
            "1");
  // The script saved its prototype in a global, so it can be examined after the create function
  // has returned. By then it is sealed, yet its tag, children and parent can still be read.
  const auto* kept = global<detail::LuaElementPrototype>("kept");
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(kept->sealed());
  // Compares addresses: the database hands out the same type object for a tag at each request.
  EXPECT_EQ(kept->type(), &GuiDb::instance().getElementType(static_cast<TagId>(detail::textId("Keeper"))));
  EXPECT_EQ(eval("return kept.tag .. ' ' .. kept.children.size .. ' ' .. tostring(kept.parent == three)"), "Keeper 1 true");

  // Made in a tree without a script context anywhere above: no content, no record of a state.
  testing::TestRenderContext otherGfx;
  // This tree has a root but no script context on it. Its element still gets the tag "Keeper",
  // which is known to the whole process, but no state is found to run the create function.
  gui::detail::Dom plain(host().system().context(), &otherGfx);
  const Element loose = Element::create(&plain.registry(), static_cast<TagId>(detail::textId("Keeper")), plain.root().entity());
  ASSERT_TRUE(loose.isValid());
  EXPECT_EQ(loose.children().size(), 0);
  EXPECT_FALSE(plain.registry().any_of<detail::ScriptDefinedElementState>(loose.entity()));

  // A state that never bound the tag leaves it empty but records the state that serves it.
  const ElementType* unboundType = *GuiDb::instance().addScriptElementType("unboundHere");
  const Element unbound = Element::create(&dom->registry(), unboundType->id, find("three").entity());
  EXPECT_EQ(unbound.children().size(), 0);
  EXPECT_EQ(dom->registry().get<detail::ScriptDefinedElementState>(unbound.entity()).contextOwner, treeRoot.entity());
}

TEST_F(GuiScriptTreeTest, DocumentScriptsNameTheirChunksAndCollectAfterwards) {
  // The name passed in becomes the place named in the message: a resource path gives
  // "res:/views/bad.luau:1:", the plain name gives "inline:1:". Errors while compiling and errors
  // while running both come back as a failed Result and do not escape as exceptions.
  Result<Nothing> bad = detail::runScriptChunk(*context, "x = = 1", "res:/views/bad.luau");
  ASSERT_TRUE(bad.hasError());
  EXPECT_NE(std::string(bad.error().message()).find("res:/views/bad.luau:1:"), std::string::npos) << bad.error().message();
  Result<Nothing> inlined = detail::runScriptChunk(*context, "error('stop')", "inline");
  ASSERT_TRUE(inlined.hasError());
  EXPECT_NE(std::string(inlined.error().message()).find("inline:1: stop"), std::string::npos) << inlined.error().message();

  // The chunk's garbage, its returned value included, is collected before the runner returns.
  records.clear();
  // Two tables with a finalizer are made: the first is garbage at once, the second is the chunk's
  // return value, hence two records. Lua marks a table for finalization when setmetatable is
  // called, so `__gc` has to be in `mt` before that. The check follows directly, with no
  // collection requested by the test.
  ASSERT_TRUE(detail::runScriptChunk(*context,
                                     "local mt = {__gc = function() record('collected') end} "
                                     "setmetatable({}, mt) return setmetatable({}, mt)",
                                     "res:/views/gc.luau"));
  EXPECT_EQ(records, (std::vector<std::string>{"collected", "collected"}));
}

}  // namespace
}  // namespace fyrne::gui
