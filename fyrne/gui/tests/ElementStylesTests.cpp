/*
 * Checks how styles supply prop values to elements, how changes to them are reported, and how
 * StyleContainer adds state variants such as "x:hovered" to the lookup. Assigned names are
 * resolved to source styles, and each source records its users as targets. Reads go from an
 * element to its sources, with its own value first and then the last named style. Changes go the
 * other way, from a style through its targets to the users for which it supplies the value. Tests
 * give the styles distinct texts, so the text read back tells which style answered.
 */
#include <fyrne/gfx/Color4.h>
#include <fyrne/gui/Document.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/StyleContainer.h>
#include <fyrne/gui/detail/ElementImpl.h>

#include "fyrne/gui/PropNames.h"
#include "registry/StyleIndex.h"
#include "registry/StyleSourceState.h"
#include "registry/StyleTargetState.h"
#include "support/PropFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fyrne::gui {
namespace {

using testing::ChangeLog;
using testing::kBoxTag;
using testing::kProp;
using testing::LogLines;
using testing::PropTest;
using testing::textOf;

constexpr PropId kFill = kProp<"fillColor">;

// Keeps the order given, which matters because a later name wins over an earlier one.
StyleNameSet namesOf(std::initializer_list<const char*> names) {
  StyleNameSet set;
  for (const char* name : names) {
    set.add(name);
  }
  return set;
}

// The set stays in a local so that both iterators come from one object, which lives until the
// strings have been copied.
std::vector<std::string> namesIn(const Element& element) {
  const StyleNameSet set = element.styleNames();
  return {set.names().begin(), set.names().end()};
}

class StyleTest : public PropTest {
protected:
  // With a null fill the style exists but defines nothing. A name already in use gives the
  // existing style, which the tests rely on when they fetch a style a second time.
  Element style(const std::string& name, const char* fill = nullptr) {
    Element s = makeStyle(name);
    if (fill != nullptr) {
      s.setProp(kFill, Any(std::string(fill)));
    }
    return s;
  }
  // The users a style's target set lists, by id.
  std::vector<std::string> targetsOf(const Element& s) {
    // The style must already have a StyleSourceState, because get, unlike try_get, does not allow
    // for a missing component.
    std::vector<std::string> ids;
    for (auto entity : registry().get<gui::detail::StyleSourceState>(s.entity()).targets) {
      ids.push_back(Element{&registry(), entity}.id());
    }
    return ids;
  }
};

TEST_F(StyleTest, LaterStyleWinsAndRemovingItReportsRemovalThenTheEarlierValue) {
  style("a", "red");
  style("b", "blue");
  Element e = addChild(root(), kBoxTag, "E");
  ChangeLog log;
  log.watch(e, kFill);

  // Both styles define the prop, but one line is logged. The value "red" from "a" must not show up
  // on the way to "blue".
  e.setStyleNames(namesOf({"a", "b"}));
  EXPECT_EQ(textOf(e.getProp(kFill)), "blue");
  EXPECT_EQ(log.take(), (std::vector<std::string>{"E set blue"})) << "each prop once, with the value that applies";

  EXPECT_TRUE(e.removeStyle("b"));
  EXPECT_EQ(textOf(e.getProp(kFill)), "red");
  EXPECT_EQ(log.take(), (std::vector<std::string>{"E removed", "E set red"}));

  // Dropping the "style" prop itself takes away the remaining style, along with the component that
  // recorded the element's sources.
  e.removeProp(kProp<"style">);
  EXPECT_TRUE(e.getProp(kFill).empty());
  EXPECT_EQ(log.take(), (std::vector<std::string>{"E removed"}));
  EXPECT_FALSE(registry().any_of<gui::detail::StyleTargetState>(e.entity()));
  EXPECT_TRUE(targetsOf(makeStyle("a")).empty()) << "the user left the style's targets";
}

TEST_F(StyleTest, OwnValueHidesStylesWhenAppliedAndCleared) {
  style("a", "red");
  Element e = addChild(root(), kBoxTag, "E");
  // Set before the log starts watching, so a line in the log could only come from the style being
  // added or removed.
  e.setProp(kFill, Any(std::string("own")));
  ChangeLog log;
  log.watch(e, kFill);
  e.appendStyle("a");
  e.removeStyle("a");
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(textOf(e.getProp(kFill)), "own");
}

TEST_F(StyleTest, StyleValueChangeReachesOnlyUsersWithoutABetterSource) {
  Element a = style("a", "red");
  style("later", nullptr);
  Element plain = addChild(root(), kBoxTag, "plain");
  Element own = addChild(root(), kBoxTag, "own");
  Element shadowed = addChild(root(), kBoxTag, "shadowed");
  Element inherits = addChild(root(), kBoxTag, "inherits");
  Element child = makeStyle("child");
  // The order of assignments fixes the order of the targets of "a": the style "child" comes first,
  // then "plain", "own" and "shadowed".
  child.setStyleNames(namesOf({"a"}));
  plain.appendStyle("a");
  own.appendStyle("a");
  own.setProp(kFill, Any(std::string("mine")));
  shadowed.setStyleNames(namesOf({"a", "later"}));
  // "shadowed" names "a" and then "later". Once "later" has a value of its own, a change in "a" no
  // longer affects what "shadowed" reads.
  makeStyle("later").setProp(kFill, Any(std::string("later")));
  inherits.appendStyle("child");
  ChangeLog log;
  // The two users that must stay silent are watched as well, so an unwanted notification would
  // show up in the log.
  for (const Element& user : {plain, own, shadowed, inherits}) {
    log.watch(user, kFill);
  }
  a.setProp(kFill, Any(std::string("green")));
  // The style "child" took "a" first, so its user is told first, depth first.
  EXPECT_EQ(log.take(), (std::vector<std::string>{"inherits set green", "plain set green"}));
  EXPECT_EQ(textOf(inherits.getProp(kFill)), "green");
}

TEST_F(StyleTest, CyclesLeaveTheAssigningEntityWithoutStyles) {
  Element self = style("self", "red");
  // A style naming itself is the shortest cycle. The name list is kept as a value while the list
  // of resolved sources stays empty.
  self.setStyleNames(namesOf({"self"}));
  EXPECT_TRUE(self.styleSources().empty());
  EXPECT_EQ(namesIn(self), (std::vector<std::string>{"self"})) << "the value itself stays";

  Element x = style("x", "x");
  Element y = style("y", "y");
  Element user = addChild(root(), kBoxTag, "user");
  user.setStyleNames(namesOf({"x"}));
  x.setStyleNames(namesOf({"y"}));
  ChangeLog log;
  log.watch(user, kProp<"rank">);
  // "x" already reads from "y", so this assignment would close the circle x, y, x. It leaves "y"
  // without sources and does not touch the earlier link from "x" to "y".
  y.setStyleNames(namesOf({"x"}));
  EXPECT_EQ(x.styleSources(), (std::vector<Element>{y}));
  EXPECT_TRUE(y.styleSources().empty()) << "assigned second";
  EXPECT_TRUE(targetsOf(x) == std::vector<std::string>{"user"});
  // The change travels from "y" to its target "x" and on to "user", which proves that the refused
  // assignment left that chain working.
  y.setProp(kProp<"rank">, Any(std::string("from y")));
  EXPECT_EQ(log.take(), (std::vector<std::string>{"user set from y"})) << "the user still reads through x";
}

TEST_F(StyleTest, DestroyedStyleIsSkippedByEveryWalk) {
  style("a", "red");
  Element b = style("b", "blue");
  Element e = addChild(root(), kBoxTag, "E");
  e.setStyleNames(namesOf({"a", "b"}));
  // Destroyed directly in the registry, so the element still names "b" and its source list may
  // hold a dead entity.
  registry().destroy(b.entity());
  EXPECT_EQ(textOf(e.getProp(kFill)), "red");
  EXPECT_EQ(textOf(e.getStyle("hovered").get(kFill, true)), "red");
  ChangeLog log;
  log.watch(e, kFill);
  // With "a" gone only the dead style is left, so a removal is logged and no new value follows.
  e.removeStyle("a");
  EXPECT_EQ(log.take(), (std::vector<std::string>{"E removed"}));
  // Assigning the name again resolves it afresh and gives a new entity without a fill.
  e.setStyleNames(namesOf({"b"}));
  EXPECT_NE(e.styleSources().front(), b) << "a new, empty style takes the name";
  EXPECT_TRUE(e.getProp(kFill).empty());
}

TEST_F(StyleTest, ContainerReadsStateVariantsBeforeBaseStyles) {
  style("x", "base");
  Element e = addChild(root(), kBoxTag, "E");
  e.appendStyle("x");
  const Document& document = root().document();
  // Asking for the variant creates it, still empty. The lookup must therefore fall back to the
  // base style until the variant gets a value.
  Element hovered = document.getStyle("x", "hovered");
  EXPECT_EQ(textOf(hovered.getProp(kProp<"id">)), "x:hovered");

  // The spaces at both ends and the tab between the words yield exactly two states and no empty
  // ones.
  const StyleContainer states = e.getStyle(" hovered\tactivated ");
  ASSERT_EQ(states.stateCount(), 2u);
  EXPECT_EQ(states.state(1), "activated");
  EXPECT_EQ(textOf(states.get(kFill, true)), "base");
  EXPECT_TRUE(states.get(kFill, false).empty()) << "no variant defines it";
  // Set after the container was made; the container still sees it, because it reads the styles at
  // the time of the lookup.
  hovered.setProp(kFill, Any(std::string("hover")));
  EXPECT_EQ(textOf(states.get(kFill, true)), "hover");
  EXPECT_EQ(textOf(states.get(kFill, false)), "hover");
  EXPECT_EQ(textOf(e.getStyle().get(kFill, false)), "base") << "without states the base styles count";
  // A style's "id" names the style itself. Both "x" and its variant have one, yet neither is
  // passed on to the element.
  EXPECT_TRUE(states.get(kProp<"id">, true).empty());
}

TEST_F(StyleTest, ContainerListsItsStylesAndCountsDefaultsAsSet) {
  Element first = style("first", "one");
  Element second = style("second");
  Element e = addChild(root(), kBoxTag, "E");
  e.appendStyle("first");
  e.appendStyle("second");
  const StyleContainer container = e.getStyle();
  ASSERT_EQ(container.size(), 2u);
  // Positions follow the order in which the styles were appended, not the priority of the lookup,
  // where the last one wins.
  EXPECT_EQ(container.at(0), first);
  EXPECT_EQ(container.at(1), second);
  EXPECT_FALSE(container.at(2).isValid());
  EXPECT_EQ(container.at(2).registry(), nullptr);
  EXPECT_TRUE(container.isSet(kFill));
  EXPECT_TRUE(container.isSet(kProp<"opacity">)) << "a non-empty registered default";
  EXPECT_FALSE(container.isSet(kProp<"fontFamily">)) << "no value and no default";

  EXPECT_EQ(StyleContainer{}.size(), 0u);
  EXPECT_FALSE(StyleContainer{}.at(0).isValid());
  EXPECT_EQ(addChild(root(), kBoxTag, "plain").getStyle().size(), 0u);
}

// The styles "base" then "button", each with its own style "inner"; the states hovered then
// activated. Which variant supplies the prop when only the listed ones define it.
TEST_F(StyleTest, ContainerLookupOrder) {
  struct Case {
    std::vector<const char*> defined;  // "name" or "name:state"
    const char* expected;
  };
  // The rows fit one order: variants come before base values, later styles before earlier ones,
  // later states before earlier ones, and a style's nested styles directly after it. For the
  // variants that means button:activated, button:hovered, inner:activated, inner:hovered,
  // base:activated, base:hovered. The base values follow as button, inner, base. This is why
  // "inner" beats "base" in the seventh row: it is reached through "button" first.
  const Case cases[] = {
      {{"button:activated", "button:hovered", "inner:activated", "base:activated", "button", "base"}, "button:activated"},
      {{"button:hovered", "inner:activated", "base:activated", "button"}, "button:hovered"},
      {{"inner:hovered", "inner:activated", "base:activated"}, "inner:activated"},
      {{"base:activated", "base:hovered", "button"}, "base:activated"},
      {{"base:hovered", "button", "base"}, "base:hovered"},
      {{"button", "base", "inner"}, "button"},
      {{"base", "inner"}, "inner"},
      {{"base"}, "base"},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // A fresh DOM per case, so no value of an earlier case remains.
    dom = std::make_unique<gui::detail::Dom>(nullptr);
    const Document& document = root().document();
    document.getStyle("inner");
    for (const char* name : {"base", "button"}) {
      document.getStyle(name).setStyleNames(namesOf({"inner"}));
    }
    Element e = addChild(root(), kBoxTag, "E" + std::to_string(round++));
    e.setStyleNames(namesOf({"base", "button"}));
    for (const std::string defined : c.defined) {
      // "button:hovered" splits into the style "button" and the state "hovered". The whole text is
      // also the value stored, so the lookup's result names the variant that supplied it.
      const auto colon = defined.find(':');
      Element s = colon == std::string::npos ? document.getStyle(defined)
                                              : document.getStyle(defined.substr(0, colon), defined.substr(colon + 1));
      s.setProp(kFill, Any(defined));
    }
    EXPECT_EQ(textOf(e.getStyle("hovered activated").get(kFill, true)), c.expected);
  }
}

TEST_F(StyleTest, ContainerStatesOfBadTextAndBeyondTheLimit) {
  Element e = addChild(root(), kBoxTag, "E");
  // The byte C3 opens a two-byte UTF-8 sequence, and "(" cannot continue it. Bad text yields no
  // states at all, not even the readable "hovered" before it.
  EXPECT_EQ(e.getStyle(std::string("hovered \xC3(", 10)).stateCount(), 0u);
  EXPECT_EQ(e.getStyle("a\u2003b").stateCount(), 2u) << "any Unicode white space separates";
  LogLines::instance().clear();
  const StyleContainer nine = e.getStyle("s1 s2 s3 s4 s5 s6 s7 s8 s9");
  ASSERT_EQ(nine.stateCount(), 8u);
  EXPECT_EQ(nine.state(7), "s8");
  EXPECT_EQ(LogLines::instance().gui(), (std::vector<std::string>{"9 style states, the first 8 are used"}));
}

TEST_F(StyleTest, AppendAndRemoveStyleNames) {
  Element e = addChild(root(), kBoxTag, "E");
  ChangeLog log;
  log.watch(e, kProp<"style">);
  for (const char* name : {"a", "b", "c"}) {
    EXPECT_TRUE(e.appendStyle(name));
  }
  log.take();
  // The name is already last, so the order stays as it is and the call still reports success.
  EXPECT_TRUE(e.appendStyle("c"));
  EXPECT_EQ(namesIn(e), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(e.hasStyle("b"));
  EXPECT_FALSE(e.hasStyle("B"));
  // A name already present is not added twice. From a, b, c, the "a" changes places with "c", so
  // "b" keeps its position and "a" gains the highest priority.
  EXPECT_TRUE(e.appendStyle("a"));
  EXPECT_EQ(namesIn(e), (std::vector<std::string>{"c", "b", "a"})) << "swapped with the last";
  EXPECT_FALSE(e.removeStyle("z"));
  EXPECT_EQ(namesIn(e), (std::vector<std::string>{"c", "b", "a"}));

  // Five more names bring the three to the limit of eight. The next append must fail and leave the
  // list as it is.
  for (const char* name : {"d", "e", "f", "g", "h"}) {
    EXPECT_TRUE(e.appendStyle(name));
  }
  LogLines::instance().clear();
  EXPECT_FALSE(e.appendStyle("ninth"));
  EXPECT_EQ(e.styleNames().size(), 8u);
  EXPECT_FALSE(e.hasStyle("ninth"));
  EXPECT_EQ(LogLines::instance().gui(), (std::vector<std::string>{"Style 'ninth' not added: an element uses at most 8 styles"}));
  EXPECT_EQ(e.styleSources().size(), 8u);
}

TEST_F(StyleTest, NinthStyleEntryIsIgnored) {
  Element e = addChild(root(), kBoxTag, "E");
  std::vector<std::uint32_t> ids;
  for (int i = 0; i < 9; ++i) {
    style("s" + std::to_string(i), nullptr).setProp(kProp<"rank">, Any(std::to_string(i)));
    ids.push_back(gui::detail::textId("s" + std::to_string(i)));
  }
  LogLines::instance().clear();
  // Ids are handed over directly because a name list built with appendStyle stops at eight. Of s0
  // to s8 the last one used is s7, so "rank" reads "7" and not "8".
  detail::ElementImpl::applyStyles(e, ids);
  EXPECT_EQ(e.styleSources().size(), 8u);
  EXPECT_EQ(textOf(e.getProp(kProp<"rank">)), "7");
  EXPECT_EQ(LogLines::instance().gui(), (std::vector<std::string>{"9 style names, the first 8 are used"}));
}

// Each link names an empty filler before the next link, so the walk holds one more pending
// style per level, past the eight held inline.
TEST_F(StyleTest, ApplyAndClearWalkChainsDeeperThanEight) {
  constexpr int kLinks = 12;
  // The names are set on link0 to link10. The last name is followed first, so going down to link11
  // leaves up to eleven fillers waiting.
  for (int i = 0; i + 1 < kLinks; ++i) {
    makeStyle("link" + std::to_string(i)).setStyleNames(namesOf({"filler", ("link" + std::to_string(i + 1)).c_str()}));
  }
  style("link" + std::to_string(kLinks - 1), "deep");
  Element e = addChild(root(), kBoxTag, "E");
  ChangeLog log;
  log.watch(e, kFill);
  e.appendStyle("link0");
  EXPECT_EQ(log.take(), (std::vector<std::string>{"E set deep"}));
  // Clearing has to walk the same depth as applying did, or the removal of the value in the
  // deepest link would go unreported.
  e.removeStyle("link0");
  EXPECT_EQ(log.take(), (std::vector<std::string>{"E removed"}));
}

TEST_F(StyleTest, DefaultScrollBoxStyles) {
  const Document document = root().document();  // a copy: it outlives the DOM below
  document.createDefaultStyles();
  using Color = gfx::Color4<float>;
  // An empty state text selects the base style, as the call for the track style shows.
  const auto colorOf = [&](const char* name, const char* state) {
    return document.getStyle(name, state).getProp(kFill).tryConvert<Color>();
  };
  EXPECT_EQ(colorOf("scrollbox.thumbStyle", "active"), (Color{0.8f, 0.8f, 0.8f, 1.0f}));
  EXPECT_EQ(colorOf("scrollbox.trackStyle", ""), (Color{0.0f, 0.0f, 0.0f, 0.5f}));
  EXPECT_EQ(colorOf("scrollbox.thumbStyle", "hover"), (Color{0.8f, 0.8f, 0.8f, 0.75f}));
  const Any& radius = document.getStyle("scrollbox.thumbStyle").getProp(kProp<"borderRadius">);
  // tryGet asks for the exact stored type, so this also proves the radius is a float and not text.
  // ASSERT stops the test before the null pointer would be dereferenced below.
  ASSERT_NE(radius.tryGet<float>(), nullptr);
  EXPECT_EQ(*radius.tryGet<float>(), 4.0f);
  EXPECT_TRUE(document.getStyle("scrollbox.thumbStyle", "hover").getProp(kProp<"borderRadius">).empty());
  const Element scrollbox = document.getStyle("scrollbox");
  // The scroll box style stores the names of its part styles as prop values, which links it to the
  // two styles checked above.
  EXPECT_EQ(textOf(scrollbox.getProp(kProp<"scrollbox.trackStyle">)), "scrollbox.trackStyle");
  EXPECT_EQ(textOf(scrollbox.getProp(kProp<"scrollbox.thumbStyle">)), "scrollbox.thumbStyle");

  dom.reset();
  EXPECT_FALSE(document.getStyle("scrollbox").isValid());
  document.createDefaultStyles();  // writes to invalid elements, which do nothing
}

}  // namespace
}  // namespace fyrne::gui
