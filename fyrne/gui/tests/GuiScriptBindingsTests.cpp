// The GUI's script surface in a document's script state: the classes and their order, the
// tables `gui`, `Gui.Props` and `Gui.Elements`, the value classes' members and the conversions
// of the GUI's value types.
#include <fyrne/StringId.h>
#include <fyrne/TypeDb.h>
#include <fyrne/TypeFunctions.h>
#include <fyrne/gfx/Color4.h>
#include <fyrne/gfx/Rect.h>
#include <fyrne/gfx/Vector2.h>
#include <fyrne/gfx/Vector3.h>
#include <fyrne/gui/Angle.h>
#include <fyrne/gui/Document.h>
#include <fyrne/gui/DocumentLoading.h>
#include <fyrne/gui/GlobalRef.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/GuiValueText.h>
#include <fyrne/gui/KeyModifierState.h>
#include <fyrne/gui/Length.h>
#include <fyrne/gui/RecordRegistration.h>
#include <fyrne/gui/StyleNameSet.h>
#include <fyrne/gui/actions/BindGuiScriptState.h>
#include <fyrne/script/LuaAny.h>
#include <fyrne/script/LuaClassBinder.h>
#include <fyrne/script/ScriptState.h>

#include <gtest/gtest.h>
#include <lua.hpp>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "dom/Dom.h"
#include "registry/ElementContexts.h"
#include "script/GuiScriptBindings.h"
#include "script/GuiScriptConversions.h"
#include "script/LuaElementPrototype.h"
#include "script/LuaElementType.h"
#include "fyrne/gui/PropNames.h"
#include "script/RunScriptChunk.h"
#include "support/FolderFileSystem.h"
#include "support/ScriptedDocumentFixture.h"

namespace fyrne::gui {
namespace {

using script::ScriptRef;
using Vec2 = gfx::Vector2<float>;

// Props of the tests: a dotted name, and one whose value type scripts cannot use.
void registerTestProps() {
  // Static, because the registration takes the objects by reference and the props are still looked
  // up long after this function has returned.
  static PropType productVersion;
  static PropType scriptOnly;
  registerPropType<std::string>(productVersion, "qeth.productVersion");
  registerPropType<actions::BindGuiScriptState>(scriptOnly, "scriptOnly");
}

// The document "scripted.fgui" (its script records "loaded", its global "accent") loaded from
// the test data into the started System; `eval` runs snippets in the document's state.
class GuiScriptBindingsTest : public testing::ScriptedDocumentTest {
protected:
  // Everything here has to be in place before the System starts, since the type database is frozen
  // while the tests run.
  void beforeStart() override {
    registerTestProps();
    // Registered as a script element type, yet the tests expect no entry for it in Gui.Elements
    // under either key.
    ASSERT_TRUE(GuiDb::instance().addScriptElementType("laterTag").hasValue());
    m_files->mount(std::make_shared<vfs::test::FolderFileSystem>("res", FYRNE_GUI_TEST_DATA));
  }
  void SetUp() override {
    ScriptedDocumentTest::SetUp();
    std::ifstream file(std::string(FYRNE_GUI_TEST_DATA) + "/scripted.fgui", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    load(text.str());
    // Proves that the file was found and its script ran exactly once. With a missing file the text
    // would be empty, and setup would stop here.
    ASSERT_EQ(records, std::vector<std::string>{"loaded"});
    // Borrowed from the document's state, which has to outlive each use of L.
    L = context->state->L();
  }

  // The element the document's state was made for.
  Element owner() const { return treeRoot; }

  // The value of the expression, as a reference in the document's state.
  ScriptRef value(const std::string& expression) {
    // Compiled as "return <expression>", so the argument has to be a single Lua expression. It
    // sees the document's globals, such as "accent".
    Result<ScriptRef> ran = script::runScript(L, script::compileScript("return " + expression), "value");
    // EXPECT, since the function returns a value. After a failure the caller receives a
    // default-made ref, which refToAny refuses with "Invalid ref".
    EXPECT_TRUE(ran.hasValue()) << (ran ? "" : ran.error().message());
    return ran ? std::move(*ran) : ScriptRef();
  }

  lua_State* L = nullptr;
};

// Adding, removing or moving a GUI class changes this list and the count of 18, which is used
// three times here. An id of 0 stands for a class registered without a type id.
TEST_F(GuiScriptBindingsTest, TheClassesFollowTheScriptModulesInTheirOrderWithTheirTypeIds) {
  const std::vector<script::RegisteredClass> all = script::registeredClasses(L);
  // Guards the end() - 18 below, which would step before the beginning of a shorter list.
  ASSERT_GE(all.size(), 18u);
  std::vector<std::pair<std::string, std::uint32_t>> ours;
  for (auto it = all.end() - 18; it != all.end(); ++it) {
    ours.emplace_back(it->name, static_cast<std::uint32_t>(it->typeId));
  }
  // Ids of types of the module "gui"; GlobalRef's is the id of an anonymous type, which only
  // holds within one build.
  const auto globalRefId = static_cast<std::uint32_t>(typeInfo<GlobalRef>().id);
  // A zero would make GlobalRef look like the classes that have no type id.
  ASSERT_NE(globalRefId, 0u);
  const std::vector<std::pair<std::string, std::uint32_t>> expected{
      {"Vec2", 0x64f5b973},
      {"Vec3", 0x42f34556},
      {"Rect", 0xcb2634b1},
      {"Color", 0x5526ee5a},
      {"Length", 0xc1fa3813},
      {"Angle", 0x81fb148a},
      {"KeyModifierState", 0xe09de5d0},
      {"GlobalRef", globalRefId},
      {"GuiPropType", 0},
      {"GuiElementType", 0},
      {"GuiAnimationSequence", 0},
      {"GuiStyle", 0},
      {"GuiStyleContainer", 0},
      {"GuiElement", 0x0e913266},
      {"GuiAttachment", 0},
      {"GuiElementPrototype", 0},
      {"GuiElementSlot", 0},
      {"GuiDocument", 0x183bfcd3},
  };
  EXPECT_EQ(ours, expected);
  // A state without the GUI bindings must hold exactly the classes that precede the last 18, which
  // shows that the GUI adds that many and no others.
  std::unique_ptr<script::ScriptState> bare = bindState();
  EXPECT_EQ(all.size() - 18, script::registeredClasses(bare->L()).size()) << "the script module's own come first";
  // Ties the literal ids in the list to the C++ types, so the table cannot agree with the script
  // side alone.
  EXPECT_EQ(static_cast<std::uint32_t>(typeInfo<Vec2>().id), 0x64f5b973u);
  EXPECT_EQ(static_cast<std::uint32_t>(typeInfo<Element>().id), 0x0e913266u);

  // Two different guards answer: a class refuses unknown members by name, while the plain tables
  // are read-only as a whole. Globals the script creates itself stay writable.
  expectCases({
      {"return type(gui.bindElement) .. ' ' .. type(gui.globalRef)", "function function"},
      // The state is sandboxed: the bound tables refuse writes, the script's own globals work.
      {"Vec2.x = 1", "error: cases:2: no writable member 'x'"},
      {"gui.x = 1", "error: cases:2: attempt to modify a readonly table"},
      {"Gui.Props.Foo = 1", "error: cases:2: attempt to modify a readonly table"},
      {"Gui.Elements.Img = 'x'", "error: cases:2: attempt to modify a readonly table"},
      {"mine = Vec2(1, 2) return mine", "1,2"},
  });
}

TEST_F(GuiScriptBindingsTest, EveryStateHasClassTablesOfItsOwnAndThePrototypeFindsElementMembers) {
  std::unique_ptr<script::ScriptState> first = bindState();
  std::unique_ptr<script::ScriptState> second = bindState();
  detail::registerGuiScriptBindings(*first, owner());
  detail::registerGuiScriptBindings(*second, owner());
  // rawset goes past any __newindex guard and writes straight into the metatable. If the two
  // states shared class tables, the second would see the marker too.
  EXPECT_EQ(run(*first, "rawset(getmetatable(Vec2()), 'marker', 1) return getmetatable(Vec2()).marker"), "1");
  EXPECT_EQ(run(*second, "return tostring(getmetatable(Vec2()).marker)"), "nil");

  // The element members come with the element bindings; a member added to GuiElement is found
  // through a prototype object.
  script::LuaClassBinder<Element>(first->L(), "GuiElement")
      .addFunction("probe", [](const Element& element) { return element.id(); })
      .closePlainly();
  // The prototype wraps the root's first child, whose id is "content". probe is bound on
  // GuiElement and not on the prototype class, so the call succeeds only if the lookup passes on
  // to the element's members.
  ASSERT_EQ(script::pushObject(first->L(), detail::LuaElementPrototype(owner().children().front())),
            script::LuaErrorCode::kOk);
  lua_setglobal(first->L(), "prototype");
  EXPECT_EQ(run(*first, "return prototype:probe()"), "content");
  // The binder above worked on the first state, so the class table of the second must not have
  // gained the member.
  EXPECT_EQ(run(*second, "return tostring(GuiElement.probe)"), "nil");
}

// Each prop has its own name and a form with a capital first letter as keys to one shared object,
// hence rawequal. In a dotted name the dot goes and the next letter is raised too:
// "qeth.productVersion" becomes QethProductVersion. A prop whose value type scripts cannot use is
// absent under both. Gui.Elements holds plain tag strings, not objects.
TEST_F(GuiScriptBindingsTest, PropsAndElementsAreFoundUnderBothKeys) {
  expectCases({
      {"return rawequal(Gui.Props.MaxWidth, Gui.Props.maxWidth) and Gui.Props.MaxWidth == Gui.Props.maxWidth",
       "true"},
      {"return Gui.Props.Width == Gui.Props.Height", "false"},
      {"return tostring(Gui.Props.FontSize)", "fontSize"},
      {"return rawequal(Gui.Props.QethProductVersion, Gui.Props['qeth.productVersion']) and "
       "Gui.Props.QethProductVersion.name",
       "qeth.productVersion"},
      {"return tostring(Gui.Props.ScriptOnly) .. ' ' .. tostring(Gui.Props.scriptOnly)", "nil nil"},
      {"return Gui.Elements.Img .. ' ' .. Gui.Elements.img .. ' ' .. Gui.Elements.Text", "img img text"},
      {"return tostring(Gui.Elements.LaterTag) .. ' ' .. tostring(Gui.Elements.laterTag)", "nil nil"},
      {"return tostring(Gui.Elements.script)", "nil"},
  });
}

// In the overload reports the arity leaves out the class table, so Vec2(1e39, 0) counts as 2
// arguments. 1e39 is a number and passes the type check, but exceeds the float range (about
// 3.4e38), so it fails in decoding. The string '1' is not converted and already fails the type
// check. In Vec2(1, 2) + 3 the vector is argument #1, so the error names #2. Whole components
// print as "1,2" in the text form, while .x alone is a Lua float and prints "1.0".
TEST_F(GuiScriptBindingsTest, ClassesShareTextFormsAndErrorForms) {
  expectCases({
      {"return Vec2(1, 2)", "1,2"},
      {"return Vec3(0.5, 0, -1)", "0.5,0,-1"},
      {"return Rect(1, 2, 3, 4)", "((1, 2), (3, 4))"},
      {"return Color(1, 0.5, 0)", "1,0.5,0,1"},
      {"return tostring(Length()) == ''", "true"},
      {"return Length(12)", "12"},
      {"return Length.percent(50)", "50%"},
      {"return Angle.deg(90)", "90deg"},
      {"return Angle.rad(1.5)", "1.5"},
      {"return Vec2(1, 2).x", "1.0"},
      {"return tostring(KeyModifierState()):match('^KeyModifierState: 0x%x+$') ~= nil", "true"},
      {"return tostring(GlobalRef('accent')):match('^GlobalRef: 0x%x+$') ~= nil", "true"},
      {"Color.white = 1", "error: cases:2: 'white' is read-only"},
      {"return Vec2(1e39, 0)",
       "error: cases:2: All 2 overloads of __call returned an error:\n"
       "Skipped overload #1 with unmatched arity of 0 instead of 2\n"
       "Error decoding argument #1: The native floating point can't fit inside a lua number"},
      {"return Vec2.new(1e39, 0)",
       "error: cases:2: All 2 overloads of new returned an error:\n"
       "Skipped overload #1 with unmatched arity of 0 instead of 2\n"
       "Error decoding argument #1: The native floating point can't fit inside a lua number"},
      {"return Vec2(1, 2) + 3", "error: cases:2: Error decoding argument #2: The lua object can't be cast to desired type"},
      {"return Vec2('1', 2)",
       "error: cases:2: All 2 overloads of __call returned an error:\n"
       "Skipped overload #1 with unmatched arity of 0 instead of 2\n"
       "Skipped overload #2 with unmatched argument types"},
  });
}

TEST_F(GuiScriptBindingsTest, GeometryAndColourArithmetic) {
  expectCases({
      {"return tostring(Vec2()) .. ' ' .. tostring(Vec3()) .. ' ' .. tostring(Rect()) .. ' ' .. tostring(Color())",
       "0,0 0,0,0 ((0, 0), (0, 0)) 0,0,0,1"},
      {"return Vec2(1, 2) == Vec2.new(1, 2)", "true"},
      {"return Rect(Vec2(1, 2), Vec2(3, 4)) == Rect(1, 2, 3, 4)", "true"},
      {"return Vec2(2.5, -2.5):snapped(1)", "3,-3"},
      {"return Vec2(7, 12):snapped(5)", "5,10"},
      {"return tostring(Vec2(7.5, 1):snapped(0)) .. ' ' .. tostring(Vec2(7.5, 1):snapped(-3))", "7.5,1 7.5,1"},
      {"local r = Rect(0, 0, 10, 10) return tostring(r:contains(Vec2(10, 10))) .. ' ' .. tostring(r:contains(Vec2(10.5, 0)))",
       "true false"},
      {"local n = 0 / 0 return tostring(Vec2(n, 1) == Vec2(n, 1)) .. ' ' .. tostring(Vec2(0, 0) == Vec2(-0.0, 0))",
       "false true"},
      {"local v = -Vec2(0, 1) return tostring(1 / v.x) .. ' ' .. v.y", "-inf -1.0"},
      {"return Vec2(3, 4) - Vec2(1, 1)", "2,3"},
      {"return Vec3(1, 2, 3) * 2", "2,4,6"},
      {"return -Vec3(1, 0, -1) + Vec3(1, 1, 1) / 2", "-0.5,0.5,1.5"},
      {"return Vec2(1, -1) / 0", "inf,-inf"},
      {"return 2 * Vec2(1, 1)", "error: cases:2: Error decoding argument #1: The lua object can't be cast to desired type"},
      {"return Color(1, 0, 0):withMultipliedAlpha(0.5)", "1,0,0,0.5"},
      {"return Color.white:withAlpha(0) == Color.transparentWhite", "true"},
      {"return tostring(Color.black) .. ' ' .. tostring(Color.transparentBlack)", "0,0,0,1 0,0,0,0"},
      {"local w = Color.white w.a = 0 return tostring(w) .. ' ' .. tostring(Color.white)", "1,1,1,0 1,1,1,1"},
      {"local r = Rect(1, 2, 3, 4) r.w = 50 return r", "((1, 2), (50, 4))"},
      {"return Vec2(1, 2) == Color(1, 2, 0, 0)", "false"},
      // A setter runs under the class's newindex function, whose level has no line.
      {"local v = Vec2(1, 2) v.x = '5'", "error: Error decoding argument #2: The lua object can't be cast to desired type"},
  });
}

// Conversions take the base length: 50% of 200 is 100 points, and 50 points of 200 are 25%. A base
// of 0 gives 100% for points instead of dividing, while a percentage passes through unchanged.
// Equality of angles compares the unit too, so 0 degrees differ from 0 radians. The one-argument
// form Angle(2) means radians and exists for the call only, not for new. Unit numbers outside the
// enum, such as 9 for Length or 2 for Angle, are refused. The long decimals are float results
// widened to double, so they must match exactly. For modifiers any truthy value sets a flag and
// nil clears it, and new(1, 2) ignores its arguments.
TEST_F(GuiScriptBindingsTest, MeasuresModifiersAndTheirUnits) {
  expectCases({
      {"return Length.percent(50):toPoints(200)", "100"},
      {"return Length.points(50):toPercent(200)", "25%"},
      {"return Length.points(50):toPercent(0)", "100%"},
      {"return Length.percent(30):toPercent(0)", "30%"},
      {"return Length(0, 5):toPoints(100)", "0"},
      {"return Length(3):toPoints('x')", "error: cases:2: Error decoding argument #2: The lua object can't be cast to desired type"},
      {"return Angle.deg(180):toRad().value == 3.1415927410125732", "true"},
      {"return Angle.rad(1):toDeg().value == 57.2957763671875", "true"},
      {"return Angle.deg(30):toDeg() == Angle.deg(30)", "true"},
      {"return Angle.deg(0) == Angle.rad(0)", "false"},
      {"return Angle(2) == Angle.rad(2)", "true"},
      {"return Angle.new(2)",
       "error: cases:2: All 2 overloads of new returned an error:\n"
       "Skipped overload #1 with unmatched arity of 0 instead of 1\n"
       "Skipped overload #2 with unmatched arity of 2 instead of 1"},
      {"return Length.points(1).unit .. Length.percent(1).unit .. Length(0, 5).unit .. Length().unit .. "
       "math.type(Length().unit)",
       "0156integer"},
      {"return Angle.rad(1).unit .. Angle.deg(1).unit .. Angle.new(1, 1).unit", "011"},
      {"return Length(3, 1)", "3%"},
      {"return Length.new(3, 1) == Length.percent(3)", "true"},
      {"return Length(3, 9)",
       "error: cases:2: All 3 overloads of __call returned an error:\n"
       "Skipped overload #1 with unmatched arity of 0 instead of 2\n"
       "Skipped overload #2 with unmatched arity of 1 instead of 2\n"
       "Error decoding argument #2: The lua object can't be cast to desired type"},
      {"return Angle(1, 2)",
       "error: cases:2: All 3 overloads of __call returned an error:\n"
       "Skipped overload #1 with unmatched arity of 0 instead of 2\n"
       "Skipped overload #2 with unmatched arity of 1 instead of 2\n"
       "Error decoding argument #2: The lua object can't be cast to desired type"},
      {"local l = Length(3) l.unit = 1", "error: cases:2: 'unit' is read-only"},
      {"local l = Length(3) l.value = 4 return l", "4"},
      {"local k = KeyModifierState() local e = k.empty k.ctrl = true "
       "return tostring(e) .. ' ' .. tostring(k.command) .. ' ' .. tostring(k.empty)",
       "true true false"},
      {"local k = KeyModifierState() k.shift = 1 local s = k.shift k.shift = nil "
       "return tostring(s) .. ' ' .. tostring(k.shift) .. ' ' .. tostring(k.empty)",
       "true false true"},
      {"local k = KeyModifierState() k.command = true", "error: cases:2: 'command' is read-only"},
      {"local k = KeyModifierState() k.empty = false", "error: cases:2: 'empty' is read-only"},
      {"local a, b = KeyModifierState(), KeyModifierState.new(1, 2) a.alt = true b.alt = true "
       "local c = KeyModifierState() c.meta = true return tostring(a == b) .. ' ' .. tostring(a == c)",
       "true false"},
  });
}

// A reference stores only the hash of the name, and "value" looks the global up in the document's
// state. A name without a global therefore gives nil and no error.
TEST_F(GuiScriptBindingsTest, GlobalReferencesNameDocumentGlobals) {
  expectCases({
      {"return GlobalRef('accent').value", "#ff8000"},
      {"return tostring(GlobalRef('nothing').value)", "nil"},
      {"return gui.globalRef('accent').value == GlobalRef('accent').value", "true"},
      {"return GlobalRef(5)", "error: cases:2: Error decoding argument #1: The lua object can't be cast to desired type"},
      {"return gui.globalRef(5)", "error: cases:2: Error decoding argument #1: The lua object can't be cast to desired type"},
      {"local g = GlobalRef('accent') g.value = 1", "error: cases:2: 'value' is read-only"},
  });
  // Ids: the FNV-1a 32 hash with sign-extended bytes, also for a name with bytes above 0x7f.
  for (const std::string name : {"focusColor", "caf\xc3\xa9", "two words"}) {
    SCOPED_TRACE(name);
    // Both ways to make a reference are compared, the class call and the function in the table
    // gui.
    const ScriptRef made = value("GlobalRef('" + name + "')");
    const ScriptRef again = value("gui.globalRef('" + name + "')");
    made.push(L);
    again.push(L);
    // The pointers lead into the userdata pushed just above, so they are read before the pop.
    // "made" lies at -2 because "again" was pushed after it.
    const auto* first = script::toConstObject<GlobalRef>(L, -2);
    const auto* second = script::toConstObject<GlobalRef>(L, -1);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    EXPECT_EQ(first->id, fyrne::detail::fnv1a32Signed(name, fyrne::detail::kFnv32OffsetBasis));
    EXPECT_EQ(second->id, first->id);
    lua_pop(L, 2);
  }
  // The usual FNV-1a with unsigned bytes, as a counterpart. For 0xc3 it mixes in 0x000000c3, while
  // the sign-extended form mixes in 0xffffffc3 and so flips the upper 24 bits as well. For pure
  // ASCII names the two agree.
  std::uint32_t textbook = fyrne::detail::kFnv32OffsetBasis;
  for (const unsigned char byte : std::string("caf\xc3\xa9")) {
    textbook = (textbook ^ byte) * fyrne::detail::kFnv32Prime;
  }
  EXPECT_NE(fyrne::detail::fnv1a32Signed("caf\xc3\xa9", fyrne::detail::kFnv32OffsetBasis), textbook)
      << "the bytes above 0x7f make the difference";
}

TEST_F(GuiScriptBindingsTest, PropAndElementTypeObjects) {
  // The value prop has the type Any, so it can hold a value of any type. Calling __tostring
  // directly with nil shows that the metamethod checks its argument instead of relying on Lua to
  // pass the right object.
  expectCases({
      {"return tostring(Gui.Props.Text) .. ' ' .. Gui.Props.Text.name", "text text"},
      {"return Gui.Props.Value.valueType.name .. ' ' .. Gui.Props.FillColor.valueType.name", "Any Color"},
      {"return tostring(Gui.Props.FillColor.defaultValue == Color(0, 0, 0, 0)) .. ' ' .. "
       "tostring(Gui.Props.FillColor.defaultValue)",
       "true 0,0,0,0"},
      {"local f = Gui.Props.Text.__tostring return f(nil)",
       "error: cases:2: Error decoding argument #1: The lua object can't be cast to desired type"},
      {"Gui.Props.Text.name = 'x'", "error: cases:2: 'name' is read-only"},
  });

  // A separate state, so that imgType and the stack checks below do not touch the document's own.
  std::unique_ptr<script::ScriptState> state = bindState();
  detail::registerGuiScriptBindings(*state, owner());
  lua_State* S = state->L();
  const ElementType& img = GuiDb::instance().getElementType(static_cast<TagId>(StringId{"img"}.value));
  // The object wraps a pointer to the entry in GuiDb, not a copy of the element type.
  ASSERT_EQ(script::pushObject(S, detail::LuaElementType{&img}), script::LuaErrorCode::kOk);
  lua_setglobal(S, "imgType");
  EXPECT_EQ(run(*state, "return imgType.tag"), "img");
  EXPECT_NE(run(*state, "imgType.tag = 'x'").find("'tag' is read-only"), std::string::npos);

  // Element types or tags as script arguments.
  struct TagCase {
    // "accepted" is whether the value has a usable form and "tag" is what it resolves to. The two
    // can differ: the empty string is accepted but yields no tag.
    std::string expression;
    bool accepted;
    std::optional<std::uint32_t> tag;
  };
  // A non-negative integer is taken as the tag id itself, so 7 gives 7. Other numbers are hashed
  // by their text: 7.5 as "7.5" and -1 as "-1". Strings are hashed as tag names, and an element
  // type object gives its own id.
  const std::vector<TagCase> cases{
      {"7", true, 7u},
      {"7.5", true, detail::textId("7.5")},
      {"-1", true, detail::textId("-1")},
      {"''", true, std::nullopt},
      {"nil", false, std::nullopt},
      {"{}", false, std::nullopt},
      {"'svg'", true, StringId{"svg"}.value},
      {"imgType", true, static_cast<std::uint32_t>(img.id)},
  };
  for (const TagCase& c : cases) {
    SCOPED_TRACE(c.expression);
    Result<ScriptRef> ran = script::runScript(S, script::compileScript("return " + c.expression), "tag");
    ASSERT_TRUE(ran.hasValue());
    const int top = lua_gettop(S);
    // A nil result has no registry slot to push from, so nil is pushed by hand. That way index -1
    // holds the value of the case in each round.
    if (ran->registry_index() == LUA_REFNIL || ran->registry_index() == LUA_NOREF) {
      lua_pushnil(S);
    } else {
      ran->push(S);
    }
    EXPECT_EQ(detail::isElementTypeOrTag(S, -1), c.accepted);
    const std::optional<TagId> tag = detail::readElementTypeOrTag(S, -1);
    EXPECT_EQ(tag.has_value(), c.tag.has_value());
    if (tag && c.tag) {
      EXPECT_EQ(static_cast<std::uint32_t>(*tag), *c.tag);
    }
    // Neither function may leave anything behind: only the value pushed above remains, and it is
    // popped next.
    EXPECT_EQ(lua_gettop(S), top + 1);
    lua_pop(S, 1);
  }
}

// Pushes the value through the script module and reads it back as T.
template <typename T>
std::optional<T> roundTrip(lua_State* L, const Any& value) {
  // An empty optional as the result stands for a failure in either direction, so comparing it with
  // an expected value fails the test without a crash.
  if (script::anyToRef(L, value) != script::LuaErrorCode::kOk) {
    return std::nullopt;
  }
  // Making the ref leaves the value on the stack, hence the separate pop. The ref keeps the value
  // alive for the way back.
  ScriptRef ref(L, -1);
  lua_pop(L, 1);
  Result<Any> back = script::refToAny(ref, typeInfo<T>());
  if (!back) {
    return std::nullopt;
  }
  return back->tryConvert<T>();
}

TEST_F(GuiScriptBindingsTest, ValuesCrossAsObjectsOfTheirClasses) {
  // Compared again at the end of the test, so a conversion that leaves a value behind is noticed
  // even if its own result is right.
  const int top = lua_gettop(L);
  EXPECT_EQ(roundTrip<Vec2>(L, Any(Vec2{1, 2})), (Vec2{1, 2}));
  EXPECT_EQ(roundTrip<gfx::Vector3<float>>(L, Any(gfx::Vector3<float>{1, 2, 3})), (gfx::Vector3<float>{1, 2, 3}));
  EXPECT_EQ(roundTrip<gfx::Rect<float>>(L, Any(gfx::Rect<float>{{1, 2}, {3, 4}})), (gfx::Rect<float>{{1, 2}, {3, 4}}));
  EXPECT_EQ(roundTrip<gfx::Color4<float>>(L, Any(gfx::Color4<float>{1, 0, 0, 1})), (gfx::Color4<float>{1, 0, 0, 1}));
  EXPECT_EQ(roundTrip<Length>(L, Any(Length{5, Length::Unit::kPercentage})), (Length{5, Length::Unit::kPercentage}));
  EXPECT_EQ(roundTrip<Angle>(L, Any(Angle{1, Angle::Unit::kDegrees})), (Angle{1, Angle::Unit::kDegrees}));
  // KeyModifierState is compared by its raw bits. A failed trip falls back to the default state,
  // which must not equal 6 for the check to mean anything.
  EXPECT_EQ(roundTrip<KeyModifierState>(L, Any(KeyModifierState{6})).value_or(KeyModifierState{}).bits, 6u);
  EXPECT_EQ(roundTrip<Element>(L, Any(owner())), owner());
  EXPECT_EQ(roundTrip<Document>(L, Any(Document(*dom))), Document(*dom));
  // GlobalRef is an anonymous type: a script's reference is read where any value is taken (a
  // prop of any type).
  Result<Any> global = script::refToAny(value("GlobalRef('accent')"), typeInfo<Any>());
  ASSERT_TRUE(global.hasValue()) << global.error().message();
  EXPECT_EQ(global->tryConvert<GlobalRef>().value_or(GlobalRef{}).id, detail::textId("accent"));
  EXPECT_EQ(roundTrip<gfx::Vector2<int>>(L, Any(gfx::Vector2<int>{3, -4})), (gfx::Vector2<int>{3, -4}));

  // Empty optionals: nil for the value classes, refused for the integer vectors.
  ASSERT_EQ(script::anyToRef(L, Any(std::optional<Length>())), script::LuaErrorCode::kOk);
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pop(L, 1);
  // No pop follows, unlike after the nil above: the refused conversion leaves nothing on the
  // stack, as the final stack check confirms.
  EXPECT_EQ(script::anyToRef(L, Any(std::optional<gfx::Vector2<int>>())), script::LuaErrorCode::kInvalidTypeCast);

  // Integer vectors reach scripts as the float classes and come back truncated toward zero.
  ASSERT_EQ(script::anyToRef(L, Any(gfx::Rect<int>{{1, 2}, {3, 4}})), script::LuaErrorCode::kOk);
  // Reading the object as a Rect of floats succeeds although an integer Rect was sent, so a script
  // sees one Rect class whatever the C++ element type is.
  const auto* rect = script::toConstObject<gfx::Rect<float>>(L, -1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(*rect, (gfx::Rect<float>{{1.0f, 2.0f}, {3.0f, 4.0f}}));
  lua_pop(L, 1);
  const ScriptRef fractional = value("Vec2(2.9, -2.9)");
  // Truncation shows in the negative component: -2.9 becomes -2, where rounding down would give
  // -3.
  Result<Any> truncated = script::refToAny(fractional, typeInfo<gfx::Vector2<int>>());
  ASSERT_TRUE(truncated.hasValue()) << truncated.error().message();
  EXPECT_EQ(truncated->tryConvert<gfx::Vector2<int>>(), (gfx::Vector2<int>{2, -2}));
  fractional.push(L);
  // The same conversion through the type's function table, which reads from a stack index instead
  // of a ref. Both paths must give the same result.
  EXPECT_EQ(typeInfo<gfx::Vector2<int>>().functions->fromScript(L, -1).tryConvert<gfx::Vector2<int>>(),
            (gfx::Vector2<int>{2, -2}));
  lua_pop(L, 1);

  // A script changes its own copy only.
  const Any framework(Vec2{1, 2});
  // The script receives its own object: received.x = 5 changes that one, and the Any in C++ still
  // holds 1,2.
  ASSERT_EQ(script::anyToRef(L, framework), script::LuaErrorCode::kOk);
  lua_setglobal(L, "received");
  EXPECT_EQ(eval("received.x = 5 return received"), "5,2");
  EXPECT_EQ(framework.tryConvert<Vec2>(), (Vec2{1, 2}));
  EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(GuiScriptBindingsTest, StyleNamesReadFromTextTablesAndNil) {
  // Returns the names as text separated by blanks, or "error: " and the message, so accepted and
  // refused inputs can be compared in the same way.
  const auto read = [&](const std::string& expression) -> std::string {
    Result<Any> names = script::refToAny(value(expression), typeInfo<StyleNameSet>());
    if (!names) {
      return "error: " + std::string(names.error().message());
    }
    return toString(*names->tryConvert<StyleNameSet>());
  };
  // Repeated blanks count as one separator and produce no empty name.
  EXPECT_EQ(read("'a  b'"), "a b");
  EXPECT_EQ(read("{'a', 'b'}"), "a b");
  // A Lua nil is a valid input and gives an empty set. The default-made ScriptRef below is
  // something else: it refers to no value and is refused.
  EXPECT_EQ(read("nil"), "");
  EXPECT_TRUE(read("{'a', 1}").starts_with("error: ")) << "a name that is no text";
  EXPECT_EQ(std::string(script::refToAny(ScriptRef(), typeInfo<StyleNameSet>()).error().message()), "Invalid ref");

  // On the way to the script the set becomes a plain array table, counted from 1, with the names
  // in the order shown: "card", then "wide".
  StyleNameSet names;
  names.add("card");
  names.add("wide");
  ASSERT_EQ(script::anyToRef(L, Any(names)), script::LuaErrorCode::kOk);
  lua_setglobal(L, "names");
  EXPECT_EQ(eval("return #names .. ' ' .. names[1] .. ' ' .. names[2]"), "2 card wide");
}

TEST_F(GuiScriptBindingsTest, ASecondGuiModuleInstallsNoConvertersAgain) {
  // The precondition of the test: by now the type database is closed to changes, and the repeated
  // registration has to cope with that.
  ASSERT_TRUE(TypeDb::instance().isFrozen());
  const TypeFunctions* functions = typeInfo<Length>().functions;
  // The function pointers are saved before the second call, since the table behind "functions" is
  // the same object before and after. Comparing it with itself later would prove nothing.
  const auto toScript = functions->toScript;
  const auto fromScript = functions->fromScript;
  const auto tryFromScript = typeInfo<StyleNameSet>().functions->tryFromScript;
  // Running it again must be harmless: it returns normally on the frozen database, and the three
  // converters checked below stay the ones installed first.
  detail::registerScriptConverters();
  EXPECT_EQ(functions->toScript, toScript);
  EXPECT_EQ(functions->fromScript, fromScript);
  EXPECT_EQ(typeInfo<StyleNameSet>().functions->tryFromScript, tryFromScript);
}

}  // namespace
}  // namespace fyrne::gui
