/*
 * Checks how a prop is read and written when several places can supply it. A read looks at the
 * element's own value, then at a forwarding ancestor, then at its styles from last to first, and
 * getProp finally resolves a reference to a global. PropReadTest builds one element that has all
 * of these sources, and its tests fill or empty them to see which one wins. The later tests attach
 * a HandlerLog to follow which callbacks a write or removal runs, and what the returned bool says
 * about it.
 */
#include <fyrne/gui/Element.h>
#include <fyrne/gui/GlobalRef.h>

#include "registry/GlobalTable.h"
#include "fyrne/gui/PropNames.h"
#include "support/PropFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fyrne::gui {
namespace {

using testing::kBoxTag;
using testing::kProp;
using testing::PropTest;
using testing::textOf;

constexpr PropId kColor = kProp<"color">;

// An element E under an ancestor A that forwards "color" to it, using the styles S1 then S2.
class PropReadTest : public PropTest {
protected:
  // The base fixture comes first because the root and the registry are used right after it. E has
  // to be a child of A before the forward is set up, and the order {s1, s2} is what makes S2 the
  // stronger style.
  void SetUp() override {
    PropTest::SetUp();
    a = addChild(root(), kBoxTag, "A");
    e = addChild(a, kBoxTag, "E");
    s1 = makeStyle("S1");
    s2 = makeStyle("S2");
    forward(a, e, kColor);
    useStyles(e, {s1, s2});
  }
  Element a, e, s1, s2;
};

TEST_F(PropReadTest, OwnBeatsForwardBeatsLastStyleBeatsFirstStyle) {
  struct Case {
    const char* name;
    std::vector<const char*> holders;  // the entities holding a "color" of their own name
    const char* expected;              // the entity read from
  };
  const Case cases[] = {
      {"all", {"E", "A", "S1", "S2"}, "E"},
      {"forward and styles", {"A", "S1", "S2"}, "A"},
      {"both styles", {"S1", "S2"}, "S2"},
      {"first style only", {"S1"}, "S1"},
      {"none", {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The four elements live for the whole test, so a value left from the previous case would win
    // or show up in the next one.
    for (Element holder : {e, a, s1, s2}) {
      holder.removeProp(kColor);
    }
    for (const char* holder : c.holders) {
      // A name other than "E", "A" or "S1" falls through to s2, so a misspelt holder in the table
      // would silently fill S2.
      Element at = std::string(holder) == "E" ? e : std::string(holder) == "A" ? a : std::string(holder) == "S1" ? s1 : s2;
      // The value goes straight into the dictionary instead of through setProp, so the read has to
      // find its source by itself, without help from anything a write would run. The text is the
      // holder's own name, which lets one table column check both source and value.
      at.registry()->get_or_emplace<detail::PropDict>(at.entity()).set(kColor, Any(std::string(holder)));
    }
    // When nothing holds the prop, the returned source has an empty id and the value prints as
    // "<empty>".
    EXPECT_EQ(e.findPropSource(kColor).id(), c.expected != nullptr ? c.expected : "");
    EXPECT_EQ(e.isPropSet(kColor), c.expected != nullptr);
    EXPECT_EQ(textOf(e.getProp(kColor)), c.expected != nullptr ? c.expected : "<empty>");
  }
}

TEST_F(PropReadTest, LaterStyleLosingItsValueLetsTheEarlierApply) {
  s1.setProp(kColor, Any(std::string("red")));
  s2.setProp(kColor, Any(std::string("blue")));
  EXPECT_EQ(textOf(e.getProp(kColor)), "blue");
  EXPECT_TRUE(s2.removeProp(kColor));
  EXPECT_EQ(textOf(e.getProp(kColor)), "red");
  // E reads "blue" and then "red" without ever storing a color; both values stay with the styles.
  EXPECT_FALSE(e.hasOwnProp(kColor));
}

TEST_F(PropReadTest, StyleAndIdAreReadFromTheOwnValuesOnly) {
  s2.setProp(kProp<"style">, Any(std::string("big")));
  a.setProp(kProp<"style">, Any(std::string("small")));
  EXPECT_TRUE(e.getProp(kProp<"style">).empty());
  // S2 has an id of its own and is E's strongest style, so by the usual lookup it could supply
  // one. The id must come from E itself, or an element would answer to the name of its style.
  EXPECT_FALSE(e.findPropSource(kProp<"id">) == s2);
  EXPECT_EQ(e.findPropSource(kProp<"id">), e);
  EXPECT_EQ(textOf(e.getProp(kProp<"id">)), "E");
  EXPECT_EQ(e.styleNames(), StyleNameSet{});
}

TEST_F(PropReadTest, GlobalReferenceResolvesThroughGetPropOnly) {
  const GlobalRef accent{detail::textId("accent")};
  s2.setProp(kColor, Any(accent));
  // A reference to an unknown global reads as empty, yet the prop still counts as set, because the
  // reference itself is assigned. getAssignedProp returns that reference unresolved.
  EXPECT_TRUE(e.getProp(kColor).empty()) << "no such global";
  ASSERT_NE(e.getAssignedProp(kColor).tryGet<GlobalRef>(), nullptr);
  EXPECT_EQ(e.getAssignedProp(kColor).tryGet<GlobalRef>()->id, accent.id);
  EXPECT_TRUE(e.isPropSet(kColor));

  // No prop is written between the two reads. Defining the global is enough, since the reference
  // is looked up when getProp is called.
  registry().ctx().get<detail::GlobalTable>().set("accent", Any(std::string("teal")));
  EXPECT_EQ(textOf(e.getProp(kColor)), "teal");
}

TEST_F(PropReadTest, ASwitchToAnotherGlobalIsAChangeAndTheSameOneIsNot) {
  registry().ctx().get<detail::GlobalTable>().set("accent", Any(std::string("teal")));
  registry().ctx().get<detail::GlobalTable>().set("warning", Any(std::string("amber")));
  // The references are what is compared. Writing "accent" twice reports no change the second time,
  // and switching to "warning" reports one.
  EXPECT_TRUE(e.setProp(kColor, Any(GlobalRef{detail::textId("accent")})));
  EXPECT_FALSE(e.setProp(kColor, Any(GlobalRef{detail::textId("accent")}))) << "the same global";
  EXPECT_TRUE(e.setProp(kColor, Any(GlobalRef{detail::textId("warning")})));
  EXPECT_EQ(textOf(e.getProp(kColor)), "amber");
}

TEST_F(PropReadTest, RedirectedWriteLandsOnTheRedirectingAncestor) {
  Element inner = addChild(e, kBoxTag, "inner");
  // The write on the inner element is stored on E, and the inner element reads it back from there.
  // Its removal takes the same way, so it is E that loses the value.
  redirect(e, inner, kColor, false);
  EXPECT_TRUE(inner.setProp(kColor, Any(std::string("green"))));
  EXPECT_FALSE(inner.hasOwnProp(kColor));
  EXPECT_TRUE(e.hasOwnProp(kColor));
  EXPECT_EQ(textOf(inner.getProp(kColor)), "green");
  EXPECT_TRUE(inner.removeProp(kColor));
  EXPECT_FALSE(e.hasOwnProp(kColor));
}

// Each style of the chain names an empty filler before the next link, so the lookup holds more
// than eight pending entities on its way down; the fillers and a value on the first one lose
// to the deepest link, which is visited first.
TEST_F(PropTest, ChainOfTenStylesResolvesTheDeepestValue) {
  Element e = addChild(root(), kBoxTag, "E");
  std::vector<Element> chain;
  for (int i = 0; i < 10; ++i) {
    chain.push_back(makeStyle("link" + std::to_string(i)));
  }
  useStyles(e, {chain[0]});
  // The loop stops one short because the last link has no successor: links 0 to 8 get a filler and
  // the next link, and link 9 stays plain.
  for (int i = 0; i + 1 < 10; ++i) {
    Element filler = makeStyle("filler" + std::to_string(i));
    if (i == 0) {
      filler.setProp(kColor, Any(std::string("filler")));
    }
    // The later style of a list wins, so the next link stands after the filler. Swapped, the value
    // on filler0 would beat the deepest one.
    useStyles(chain[i], {filler, chain[i + 1]});
  }
  chain[9].setProp(kColor, Any(std::string("deepest")));
  EXPECT_EQ(e.findPropSource(kColor), chain[9]);
  EXPECT_EQ(textOf(e.getProp(kColor)), "deepest");
  chain[9].removeProp(kColor);
  // With the deepest value gone, the search has to come all the way back to filler0, which hangs
  // on the first link.
  EXPECT_EQ(textOf(e.getProp(kColor)), "filler");
}

TEST_F(PropTest, InvalidElementAndPropZeroAreAbsent) {
  Element e = addChild(root(), kBoxTag, "E");
  for (Element element : {Element{}, e}) {
    // Each pass spoils one half of the pair: the invalid element is tried with a real prop, the
    // valid element with prop zero.
    const PropId id = element.isValid() ? PropId{} : kColor;
    EXPECT_FALSE(Element{element}.setProp(id, Any(1)));
    EXPECT_TRUE(element.getProp(id).empty());
    EXPECT_FALSE(Element{element}.removeProp(id));
    EXPECT_FALSE(element.isPropSet(id));
    EXPECT_FALSE(element.hasOwnProp(id));
  }
  EXPECT_TRUE(Element{}.ownProps().empty());
}

// ---- Writes ----------------------------------------------------------------------------------

struct HandlerLog {
  std::vector<std::string> lines;
  void onSet(Element element, PropId, const Any& value) { lines.push_back("set " + element.id() + " " + textOf(value)); }
  void onChanged(Element element, PropId) { lines.push_back("changed " + element.id()); }
};

TEST_F(PropTest, SameValueTwiceRunsOnSetButNotOnChanged) {
  Element e = addChild(root(), kBoxTag, "E");
  HandlerLog log;
  prototypeOf(e).propSetHandlers(kColor).connect<&HandlerLog::onSet>(log);
  prototypeOf(e).propChangedHandlers(kColor).connect<&HandlerLog::onChanged>(log);
  EXPECT_TRUE(e.setProp(kColor, Any(std::string("red"))));
  EXPECT_FALSE(e.setProp(kColor, Any(std::string("red"))));
  EXPECT_TRUE(e.setProp(kColor, Any(std::string("blue"))));
  // Three writes give five lines. The second "red" runs onSet but not onChanged, and setProp
  // returns false for it.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"set E red", "changed E", "set E red", "set E blue", "changed E"}));
}

TEST_F(PropTest, ClearPropsKeepsIdAndRemovesStyle) {
  Element e = addChild(root(), kBoxTag, "E");
  StyleNameSet names;
  names.add("big");
  e.setStyleNames(names);
  e.setProp(kColor, Any(std::string("red")));
  e.setWidth(Length{10, Length::Unit::kPoints});
  e.clearProps();
  // The id is the single survivor; color, width and the style names are gone.
  ASSERT_EQ(e.ownProps().size(), 1u);
  EXPECT_EQ(e.ownProps()[0].id, kProp<"id">);
  EXPECT_EQ(e.id(), "E");
}

TEST_F(PropTest, RemovalReportsTheValueThatNowAppliesOrARemoval) {
  Element e = addChild(root(), kBoxTag, "E");
  Element style = makeStyle("S");
  useStyles(e, {style});
  HandlerLog log;
  prototypeOf(e).propSetHandlers(kColor).connect<&HandlerLog::onSet>(log);
  prototypeOf(e).propChangedHandlers(kColor).connect<&HandlerLog::onChanged>(log);

  style.setProp(kColor, Any(std::string("styled")));
  e.setProp(kColor, Any(std::string("own")));
  log.lines.clear();
  EXPECT_TRUE(e.removeProp(kColor));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"set E styled", "changed E"}));

  log.lines.clear();
  // The style's value goes first, so that no other source is left under E's own value when that is
  // removed below.
  style.removeProp(kColor);
  e.setProp(kColor, Any(std::string("own")));
  log.lines.clear();
  EXPECT_TRUE(e.removeProp(kColor));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"changed E"})) << "a removal runs onChanged, not onSet";
  EXPECT_FALSE(e.removeProp(kColor));
}

TEST_F(PropTest, TypedAccessors) {
  Element e = addChild(root(), kBoxTag, "E");
  e.setInsets(Length{1, Length::Unit::kPoints}, std::nullopt, Length{3, Length::Unit::kPercentage}, std::nullopt);
  e.setProp(kProp<"top">, Any(Length{2, Length::Unit::kPoints}));
  // An inset given as nullopt removes the prop instead of leaving it alone. The top of 2 points
  // set just before is therefore gone, and right changes from 3 percent to 4 points.
  e.setInsets(std::nullopt, std::nullopt, Length{4, Length::Unit::kPoints}, std::nullopt);
  EXPECT_FALSE(e.hasOwnProp(kProp<"left">));
  EXPECT_FALSE(e.hasOwnProp(kProp<"top">));
  ASSERT_NE(e.getProp(kProp<"right">).tryGet<Length>(), nullptr);
  EXPECT_EQ(e.getProp(kProp<"right">).tryGet<Length>()->value, 4.0f);

  EXPECT_EQ(e.sortByProp(), PropId{});
  // sortBy may hold a PropId or an optional of one. A length cannot be converted, and the accessor
  // then answers with prop zero, the same as when nothing is set.
  e.setProp(kProp<"sortBy">, Any(std::optional<PropId>(kProp<"rank">)));
  EXPECT_EQ(e.sortByProp(), kProp<"rank">);
  e.setProp(kProp<"sortBy">, Any(Length{}));
  EXPECT_EQ(e.sortByProp(), PropId{}) << "no conversion from a length";

  e.setProp(kProp<"style">, Any(std::string("a b")));
  EXPECT_EQ(e.styleNames().size(), 2u) << "text converts to a style name set";
}

}  // namespace
}  // namespace fyrne::gui
