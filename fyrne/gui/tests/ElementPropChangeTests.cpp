/*
 * Writes and removes props on the elements of a small test tree and checks what follows: reaction
 * tags in the registry, error lines in the log, entries in the id index and the order in which set
 * handlers run. A write starts at one element and travels on through redirects, forwards and the
 * users of a style; WalkLog records that path as a list of element ids. Tags and log lines stay
 * until something removes them, so the tests clear them between steps, or use a new element, to
 * see the effect of one write alone.
 */
#include <fyrne/gui/Element.h>

#include "registry/ElementIdIndex.h"
#include "fyrne/gui/EventSignals.h"
#include "fyrne/gui/PropNames.h"
#include "registry/Tags.h"
#include "support/PropFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fyrne::gui {
namespace {

namespace Tags = detail::Tags;
using detail::GuiEntity;
using testing::kBoxTag;
using testing::kProp;
using testing::LogLines;
using testing::PropTest;

// The reaction tags the element carries, by name in a fixed order.
std::string reactionTags(const Element& element) {
  auto& registry = *element.registry();
  const GuiEntity entity = element.entity();
  std::string tags;
  // The separator goes in front of a name only when the text already holds one, so two tags give
  // "TabFocusable Focusable" and no tags give an empty text, which the cases can compare exactly.
  const auto add = [&](bool present, const char* name) {
    if (present) {
      tags += tags.empty() ? name : std::string(" ") + name;
    }
  };
  // The order of these calls fixes the order of names in the expected texts. Moving TabFocusable
  // below Focusable would fail the cases that carry both.
  add(registry.any_of<Tags::Disabled>(entity), "Disabled");
  add(registry.any_of<Tags::IgnoreMouseEvents>(entity), "IgnoreMouseEvents");
  add(registry.any_of<Tags::TabFocusable>(entity), "TabFocusable");
  add(registry.any_of<Tags::Focusable>(entity), "Focusable");
  add(registry.any_of<Tags::LocalTransformInvalidated>(entity), "LocalTransformInvalidated");
  add(registry.any_of<Tags::LayerStateInvalidated>(entity), "LayerStateInvalidated");
  return tags;
}

struct Step {
  PropId id;
  std::optional<Any> value;  // none: remove the prop
};

// The tags and the log are checked once, after the last step, so a case with two steps shows that
// the second one undoes or replaces the effect of the first.
struct ReactionCase {
  const char* name;
  std::vector<Step> steps;
  const char* tags;
  bool logsTabIndexError = false;
};

TEST_F(PropTest, ReactionsOfTheBuiltInProps) {
  const PropId disabled = kProp<"disabled">;
  const PropId pointer = kProp<"pointerEvents">;
  const PropId tab = kProp<"tabIndex">;
  // Read tabIndex as a small table: -1 leaves Focusable alone, 0 and -2 give both focus tags, and
  // 3 is refused with an error. The refused 3 does not reset anything, which is why "tabIndex 3
  // after -1" still ends with Focusable. Text is converted first, so "-1" acts like the number.
  const ReactionCase cases[] = {
      {"disabled as a length", {{disabled, Any(Length{1, Length::Unit::kPoints})}}, "Disabled"},
      {"disabled false", {{disabled, Any(true)}, {disabled, Any(false)}}, ""},
      {"disabled removed", {{disabled, Any(true)}, {disabled, std::nullopt}}, ""},
      {"pointerEvents false", {{pointer, Any(false)}}, "IgnoreMouseEvents"},
      {"pointerEvents true", {{pointer, Any(false)}, {pointer, Any(true)}}, ""},
      {"pointerEvents removed", {{pointer, Any(false)}, {pointer, std::nullopt}}, ""},
      {"tabIndex 0", {{tab, Any(0)}}, "TabFocusable Focusable"},
      {"tabIndex -1", {{tab, Any(0)}, {tab, Any(-1)}}, "Focusable"},
      {"tabIndex -2 after 0", {{tab, Any(0)}, {tab, Any(-2)}}, "TabFocusable Focusable"},
      {"tabIndex as text", {{tab, Any(std::string("-1"))}}, "Focusable"},
      {"tabIndex 3", {{tab, Any(3)}}, "", true},
      {"tabIndex 3 after -1", {{tab, Any(-1)}, {tab, Any(3)}}, "Focusable", true},
      {"tabIndex removed", {{tab, Any(0)}, {tab, std::nullopt}}, ""},
      {"a transform prop", {{kProp<"rotateZ">, Any(1.0f)}}, "LocalTransformInvalidated"},
      {"opacity", {{kProp<"opacity">, Any(0.5f)}}, "LayerStateInvalidated"},
  };
  for (const ReactionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is one shared instance. Without the clear, the error of "tabIndex 3" would still be
    // there when the next case compares the whole list.
    LogLines::instance().clear();
    // A new element for each case starts without the tags that the previous case produced.
    Element e = addChild(root(), kBoxTag, c.name);
    for (const Step& step : c.steps) {
      if (step.value.has_value()) {
        e.setProp(step.id, *step.value);
      } else {
        e.removeProp(step.id);
      }
    }
    EXPECT_EQ(reactionTags(e), c.tags);
    EXPECT_EQ(LogLines::instance().gui(),
              c.logsTabIndexError ? std::vector<std::string>{"explicit tab index is not supported"} : std::vector<std::string>{});
  }
}

TEST_F(PropTest, TakingPointerEventsGivesTheElementEventSignals) {
  Element e = addChild(root(), kBoxTag, "E");
  e.setProp(kProp<"pointerEvents">, Any(true));
  EXPECT_TRUE(registry().any_of<detail::EventSignals>(e.entity()));
}

TEST_F(PropTest, AChildsSortKeyMarksTheParentsOrder) {
  Element parent = addChild(root(), kBoxTag, "P");
  Element child = addChild(parent, kBoxTag, "c");
  // The value of sortBy is itself a prop id: it names "rank" as the prop of the children to sort
  // by.
  parent.setProp(kProp<"sortBy">, Any(kProp<"rank">));
  EXPECT_TRUE(registry().any_of<Tags::SortOrderInvalidated>(parent.entity()));

  // Setting sortBy has already marked the parent. The tag is taken off by hand so that the two
  // child writes below can be told apart: "name" is not the sort key and leaves the parent
  // unmarked, "rank" is and marks it.
  registry().remove<Tags::SortOrderInvalidated>(parent.entity());
  child.setProp(kProp<"name">, Any(std::string("x")));
  EXPECT_FALSE(registry().any_of<Tags::SortOrderInvalidated>(parent.entity()));
  child.setProp(kProp<"rank">, Any(3));
  EXPECT_TRUE(registry().any_of<Tags::SortOrderInvalidated>(parent.entity()));
  EXPECT_FALSE(registry().any_of<Tags::SortOrderInvalidated>(child.entity()));
}

TEST_F(PropTest, IdIndexKeepsEveryTextAndNamesTheLastWriter) {
  // This is a reference to the live map, so the lookups below see the writes made after this line.
  const auto& index = registry().ctx().get<detail::ElementIdIndex>().entities;
  Element e = addChild(root(), kBoxTag, "E");
  e.setId("first");
  e.setId("second");
  ASSERT_TRUE(index.contains(detail::textId("first")));
  // Giving the element a second id does not erase the first entry; both texts lead to the same
  // entity.
  EXPECT_EQ(index.at(detail::textId("first")), e.entity());
  EXPECT_EQ(index.at(detail::textId("second")), e.entity());

  Element style = makeStyle("shared");
  EXPECT_EQ(index.at(detail::textId("shared")), style.entity()) << "set through the store, unlike makeStyle's";
  e.setId("shared");
  EXPECT_EQ(index.at(detail::textId("shared")), e.entity());
  // The style still holds "shared" as its own id although the index now names E. Moving it to
  // "other" first turns the next write into a real change of value, after which the index names
  // the style again.
  Element{style}.setId("other");
  Element{style}.setId("shared");
  EXPECT_EQ(index.at(detail::textId("shared")), style.entity());
}

// Handlers log "<element>" on every write they see; the order is the walk's order.
struct WalkLog {
  std::vector<std::string> lines;
  // The value is ignored. An element that is reached twice would appear twice, so the tests catch
  // repeated visits as well as a wrong order.
  void onSet(Element element, PropId, const Any&) { lines.push_back(element.id()); }
};

TEST_F(PropTest, RedirectRunsTheTargetAndTheElementOnlyWithKeepLocal) {
  for (const bool keepLocal : {false, true}) {
    SCOPED_TRACE(keepLocal ? "keepLocal" : "not keepLocal");
    const PropId color = kProp<"color">;
    Element outer = addChild(root(), kBoxTag, "outer");
    Element inner = addChild(outer, kBoxTag, "inner");
    redirect(outer, inner, color, keepLocal);
    WalkLog log;
    // The handlers write into this log object itself, so it must outlive the writes that follow,
    // including the removal at the end of the loop body.
    prototypeOf(outer).propSetHandlers(color).connect<&WalkLog::onSet>(log);
    prototypeOf(inner).propSetHandlers(color).connect<&WalkLog::onSet>(log);
    outer.setProp(color, Any(std::string("red")));
    const std::vector<std::string> expected = keepLocal ? std::vector<std::string>{"inner", "outer"} : std::vector<std::string>{"inner"};
    EXPECT_EQ(log.lines, expected);
    // The outer element stores the value in both modes. Without keepLocal its own handler is
    // skipped, but the prop still counts as its own.
    EXPECT_TRUE(outer.hasOwnProp(color));
    outer.removeProp(kProp<"color">);
  }
}

// A style S forwards "color" to F1, which forwards it to F2; U1 and U2 use S. A write on S
// reaches the forward targets first, each with its own dependants, then the style's users.
TEST_F(PropTest, PropagationVisitsForwardTargetsThenStyleUsersDepthFirst) {
  const PropId color = kProp<"color">;
  Element style = makeStyle("S");
  Element f1 = addChild(root(), kBoxTag, "F1");
  Element f2 = addChild(f1, kBoxTag, "F2");
  Element u1 = addChild(root(), kBoxTag, "U1");
  Element u2 = addChild(root(), kBoxTag, "U2");
  forward(style, f1, color);
  forward(f1, f2, color);
  useStyles(u1, {style});
  useStyles(u2, {style});
  WalkLog log;
  // The handlers sit on all four elements that can be reached, but not on the style, so the
  // write's starting point does not show in the log.
  for (const Element& element : {f1, f2, u1, u2}) {
    prototypeOf(element).propSetHandlers(color).connect<&WalkLog::onSet>(log);
  }
  Element{style}.setProp(color, Any(std::string("red")));
  // F2 comes before U1 because the walk finishes what hangs below F1 before it goes on to the
  // users of S. A breadth-first walk would give F1, U1, U2, F2.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"F1", "F2", "U1", "U2"}));

  // A user with a later style of its own that supplies the prop, or its own value, is skipped.
  Element later = makeStyle("later");
  // U1's present style state is dropped so that the next call builds its list anew, with S first
  // and "later" second.
  registry().remove<detail::StyleTargetState>(u1.entity());
  useStyles(u1, {style, later});
  Element{later}.setProp(color, Any(std::string("blue")));
  u2.setProp(color, Any(std::string("own")));
  // The writes of "blue" and "own" may run handlers too. Clearing here leaves only the lines
  // caused by writing "green" to S.
  log.lines.clear();
  Element{style}.setProp(color, Any(std::string("green")));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"F1", "F2"}));
}

TEST_F(PropTest, RemovingAForwardedPropFallsBackToATargetsStyle) {
  const PropId color = kProp<"color">;
  Element source = addChild(root(), kBoxTag, "source");
  Element styled = addChild(source, kBoxTag, "styled");
  Element plain = addChild(source, kBoxTag, "plain");
  forward(source, styled, color);
  forward(source, plain, color);
  Element style = makeStyle("S");
  useStyles(styled, {style});
  Element{style}.setProp(color, Any(std::string("styled")));
  // The styled element now has two sources for the color, the forward and its style S, while the
  // plain one has the forward alone.
  source.setProp(color, Any(std::string("forwarded")));

  std::vector<std::string> removed;
  struct Log {
    std::vector<std::string>* lines;
    void onSet(Element element, PropId, const Any& value) {
      // The pointer is dereferenced without a check, so a value passed to this handler must hold a
      // std::string. The colors in this test all do.
      lines->push_back("set " + element.id() + " " + *value.tryGet<std::string>());
    }
    void onChanged(Element element, PropId) { lines->push_back("changed " + element.id()); }
  } log{&removed};
  // Connecting after the first writes keeps them out of the log, so it holds the effects of the
  // removal and nothing else.
  for (const Element& element : {styled, plain}) {
    prototypeOf(element).propSetHandlers(color).connect<&Log::onSet>(log);
    prototypeOf(element).propChangedHandlers(color).connect<&Log::onChanged>(log);
  }
  source.removeProp(color);
  // For the styled element the style's value takes over, so it is reported as a set with "styled"
  // and then as a change. The plain element has nothing left to apply and reports the change
  // alone.
  EXPECT_EQ(removed, (std::vector<std::string>{"set styled styled", "changed styled", "changed plain"}));
}

}  // namespace
}  // namespace fyrne::gui
