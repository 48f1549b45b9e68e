/*
 * Checks that element props arrive in the Yoga node behind an element, first as style values and
 * then as laid-out sizes. The style tests call the static apply and reset functions of
 * YogaNodeState directly and read the result back through Yoga's own getters. The tag and layout
 * tests go through setProp and removeProp instead, so the whole path from the element down to the
 * node is exercised. Style can be read straight after a prop changes, but a layout size means
 * something just after layOut has run on the container. The style tests are tables: a row names a
 * prop, a getter and the expected results, and one loop walks the rows.
 */
#include <fyrne/gui/Element.h>
#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/Length.h>

#include "registry/ScrollTags.h"
#include "registry/Tags.h"
#include "registry/YogaNodeState.h"
#include "support/PropFixture.h"

#include <gtest/gtest.h>
#include <yoga/Yoga.h>

#include <cmath>
#include <string>
#include <vector>

namespace fyrne::gui {
namespace {

using detail::YogaNodeState;
using testing::kBoxTag;
using testing::kProp;
using testing::kRowTag;
using Unit = Length::Unit;
namespace Tags = detail::Tags;

constexpr Length points(float value) { return Length{value, Unit::kPoints}; }
constexpr Length percent(float value) { return Length{value, Unit::kPercentage}; }
// For the units that carry no number; the value is fixed at 0, so two lengths made from the same
// unit are alike.
constexpr Length keyword(Unit unit) { return Length{0, unit}; }

// A Yoga style value as text: "12pt", "50%", "auto" or "undefined".
std::string text(YGValue value) {
  // The casts to int drop any fraction, so 12.9 points would read as "12pt". The tables therefore
  // stick to whole numbers.
  switch (value.unit) {
    case YGUnitPoint:
      return std::to_string(static_cast<int>(value.value)) + "pt";
    case YGUnitPercent:
      return std::to_string(static_cast<int>(value.value)) + "%";
    case YGUnitAuto:
      return "auto";
    default:
      // Yoga marks an undefined value with NaN. Any other unit that lands here with a real number
      // is printed by its number, so a failed comparison still shows what was stored.
      return std::isnan(value.value) ? "undefined" : "unit " + std::to_string(value.unit);
  }
}

// Adds to the prop fixture what the tests need on the Yoga side: the node of an element, a check
// for a tag and a container that can be laid out alone.
class YogaNodeStateTest : public testing::PropTest {
protected:
  // Looks up the component at each call instead of keeping a node pointer. The element must
  // already carry a YogaNodeState.
  YGNodeRef nodeOf(const Element& element) { return registry().get<YogaNodeState>(element.entity()).node(); }
  // The tag object is passed just for its type, which decltype turns into the template argument;
  // its value is not used.
  bool has(const Element& element, auto tag) { return registry().template any_of<decltype(tag)>(element.entity()); }

  // A flex container of `width` points in the document, laid out as a root of its own.
  Element container(float width, FlexDirection direction) {
    // The height stays unset here, so a test that needs a definite height, for percentages say,
    // has to set it itself.
    Element box = addChild(root(), kRowTag, "container");
    box.setProp(kProp<"width">, Any(points(width)));
    box.setProp(kProp<"flexDirection">, Any(direction));
    return box;
  }
  // The available width and height are undefined, so the container's own style decides its size.
  // The calculation starts at this node, which leaves its ancestors without a layout; the
  // convertLength test relies on that.
  void layOut(const Element& element) { YGNodeCalculateLayout(nodeOf(element), YGUndefined, YGUndefined, YGDirectionLTR); }
};

// Every size prop under every unit, and its reset; the three units this Yoga lacks give auto for
// the sizes and undefined for the limits.
TEST_F(YogaNodeStateTest, SizesForEveryUnitAndTheirResets) {
  // One row per prop. The position in expected is the index into values below, with the reset as
  // an extra last entry.
  struct SizeCase {
    PropId prop;
    YGValue (*get)(YGNodeConstRef);
    // Points 12, percent 50, stretch, fit-content, max-content, auto, undefined, then the reset.
    std::vector<std::string> expected;
  };
  // The two lists part at the third entry: stretch, fit-content, max-content and auto end as auto
  // for a size, but as undefined for a minimum or maximum.
  const std::vector<std::string> size{"12pt", "50%", "auto", "auto", "auto", "auto", "undefined"};
  const std::vector<std::string> limit{"12pt", "50%", "undefined", "undefined", "undefined", "undefined", "undefined"};
  // Takes the list by copy, so the shared one stays at seven entries. The reset becomes the
  // eighth, which is why expected.back() finds it.
  const auto with = [](std::vector<std::string> cells, const char* reset) {
    cells.emplace_back(reset);
    return cells;
  };
  // flexBasis follows the sizes for its units but resets to undefined, where width and height
  // reset to auto.
  const SizeCase cases[] = {
      {kProp<"width">, &YGNodeStyleGetWidth, with(size, "auto")},
      {kProp<"height">, &YGNodeStyleGetHeight, with(size, "auto")},
      {kProp<"flexBasis">, &YGNodeStyleGetFlexBasis, with(size, "undefined")},
      {kProp<"minWidth">, &YGNodeStyleGetMinWidth, with(limit, "undefined")},
      {kProp<"minHeight">, &YGNodeStyleGetMinHeight, with(limit, "undefined")},
      {kProp<"maxWidth">, &YGNodeStyleGetMaxWidth, with(limit, "undefined")},
      {kProp<"maxHeight">, &YGNodeStyleGetMaxHeight, with(limit, "undefined")},
  };
  // The order has to match the columns of the expected lists: index 1 is percent 50 and is
  // compared with "50%".
  const Length values[] = {points(12),           percent(50),       keyword(Unit::kStretch), keyword(Unit::kFitContent),
                           keyword(Unit::kMaxContent), keyword(Unit::kAuto), keyword(Unit::kUndefined)};
  Element e = addChild(root(), kBoxTag, "e");
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(GuiDb::instance().getPropType(c.prop).name);
    for (std::size_t unit = 0; unit < std::size(values); ++unit) {
      SCOPED_TRACE(unit);
      YGNodeStyleSetWidth(nodeOf(e), 99);  // something else first, so each case is a change
      YGNodeStyleSetHeight(nodeOf(e), 99);
      EXPECT_TRUE(YogaNodeState::applyProp(e, c.prop, Any(values[unit])));
      EXPECT_EQ(text(c.get(nodeOf(e))), c.expected[unit]);
    }
    // The unit loop ends on undefined, which is already the reset value of flexBasis and the
    // limits. Points 7 gives the reset something to undo.
    YogaNodeState::applyProp(e, c.prop, Any(points(7)));
    EXPECT_TRUE(YogaNodeState::resetProp(e, c.prop));
    EXPECT_EQ(text(c.get(nodeOf(e))), c.expected.back()) << "reset";
    // Text that is no length still counts as handled, hence the true. It leaves undefined even on
    // width and height, so it is not the same as a reset, which gives them auto.
    EXPECT_TRUE(YogaNodeState::applyProp(e, c.prop, Any(std::string("no length"))));
    EXPECT_EQ(text(c.get(nodeOf(e))), "undefined") << "a value that does not convert";
  }
}

TEST_F(YogaNodeStateTest, EdgesNumbersAndGap) {
  // A row pairs a prop with the edge it should write. The getter takes the edge as an argument, so
  // one Yoga function serves several rows.
  struct EdgeCase {
    const char* name;
    PropId prop;
    YGEdge edge;
    YGValue (*get)(YGNodeConstRef, YGEdge);
    // Points 5, percent 10, stretch, then the reset.
    const char* expected[4];
  };
  // Stretch becomes auto for the position edges but undefined for margin and padding. The rows
  // share one element, and each ends with a reset, so margin is gone before marginTop is tried.
  const EdgeCase edges[] = {
      {"left", kProp<"left">, YGEdgeLeft, &YGNodeStyleGetPosition, {"5pt", "10%", "auto", "undefined"}},
      {"bottom", kProp<"bottom">, YGEdgeBottom, &YGNodeStyleGetPosition, {"5pt", "10%", "auto", "undefined"}},
      {"margin", kProp<"margin">, YGEdgeAll, &YGNodeStyleGetMargin, {"5pt", "10%", "undefined", "undefined"}},
      {"marginTop", kProp<"marginTop">, YGEdgeTop, &YGNodeStyleGetMargin, {"5pt", "10%", "undefined", "undefined"}},
      {"paddingRight", kProp<"paddingRight">, YGEdgeRight, &YGNodeStyleGetPadding, {"5pt", "10%", "undefined", "undefined"}},
      {"padding", kProp<"padding">, YGEdgeAll, &YGNodeStyleGetPadding, {"5pt", "10%", "undefined", "undefined"}},
  };
  Element e = addChild(root(), kBoxTag, "e");
  for (const EdgeCase& c : edges) {
    SCOPED_TRACE(c.name);
    // Three values for four expected entries: the fourth is the state after the reset and is
    // compared after the loop.
    const Length values[] = {points(5), percent(10), keyword(Unit::kStretch)};
    for (std::size_t i = 0; i < std::size(values); ++i) {
      EXPECT_TRUE(YogaNodeState::applyProp(e, c.prop, Any(values[i])));
      EXPECT_EQ(text(c.get(nodeOf(e), c.edge)), c.expected[i]);
    }
    EXPECT_TRUE(YogaNodeState::resetProp(e, c.prop));
    EXPECT_EQ(text(c.get(nodeOf(e), c.edge)), c.expected[3]) << "reset";
  }

  // The value is an Any rather than a float, so a row can also hand over text that does not
  // convert.
  struct NumberCase {
    const char* name;
    PropId prop;
    Any value;
    float (*get)(YGNodeConstRef);
    float set;    // NaN for undefined
    float reset;  // the same
  };
  const float undefined = YGUndefined;
  // Text that does not convert has a different fallback by prop: 1 for aspectRatio, 0 for
  // flexShrink and borderWidthTop, undefined for gap. An aspectRatio of 0 ends as undefined, too.
  // The lambdas capture nothing, so they convert to the plain function pointer and fix the edge or
  // gutter.
  const NumberCase numbers[] = {
      {"aspectRatio 1.5", kProp<"aspectRatio">, Any(1.5f), &YGNodeStyleGetAspectRatio, 1.5f, undefined},
      {"aspectRatio abc", kProp<"aspectRatio">, Any(std::string("abc")), &YGNodeStyleGetAspectRatio, 1.0f, undefined},
      {"aspectRatio 0", kProp<"aspectRatio">, Any(0.0f), &YGNodeStyleGetAspectRatio, undefined, undefined},
      {"flexGrow 2", kProp<"flexGrow">, Any(2.0f), &YGNodeStyleGetFlexGrow, 2.0f, 0.0f},
      {"flexShrink abc", kProp<"flexShrink">, Any(std::string("abc")), &YGNodeStyleGetFlexShrink, 0.0f, 0.0f},
      {"borderWidth 3", kProp<"borderWidth">, Any(3.0f), [](YGNodeConstRef n) { return YGNodeStyleGetBorder(n, YGEdgeAll); },
       3.0f, undefined},
      {"borderWidthTop abc", kProp<"borderWidthTop">, Any(std::string("abc")),
       [](YGNodeConstRef n) { return YGNodeStyleGetBorder(n, YGEdgeTop); }, 0.0f, undefined},
      {"gap 4", kProp<"gap">, Any(points(4)), [](YGNodeConstRef n) { return YGNodeStyleGetGap(n, YGGutterAll); }, 4.0f,
       0.0f},
      {"gap abc", kProp<"gap">, Any(std::string("abc")), [](YGNodeConstRef n) { return YGNodeStyleGetGap(n, YGGutterAll); },
       undefined, 0.0f},
  };
  // NaN is not equal to itself, so a plain comparison would fail in the rows that expect
  // undefined. Those are matched by testing the actual value for NaN.
  const auto same = [](float actual, float expected) { return std::isnan(expected) ? std::isnan(actual) : actual == expected; };
  for (const NumberCase& c : numbers) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(YogaNodeState::applyProp(e, c.prop, c.value));
    EXPECT_PRED2(same, c.get(nodeOf(e)), c.set);
    EXPECT_TRUE(YogaNodeState::resetProp(e, c.prop));
    EXPECT_PRED2(same, c.get(nodeOf(e)), c.reset) << "reset";
  }

  // The flag is set first and seen to be true, so the false after the reset is a real change.
  EXPECT_TRUE(YogaNodeState::applyProp(e, kProp<"isReferenceBaseline">, Any(true)));
  EXPECT_TRUE(YGNodeIsReferenceBaseline(nodeOf(e)));
  EXPECT_TRUE(YogaNodeState::resetProp(e, kProp<"isReferenceBaseline">));
  EXPECT_FALSE(YGNodeIsReferenceBaseline(nodeOf(e)));

  // Props outside the tables change nothing.
  YGNodeStyleSetWidth(nodeOf(e), 10);
  // False means that the prop is not handled here, unlike a bad value for a handled prop, which
  // gives true. The width of 10 is the witness: had one of these calls written points 1 to it, it
  // would read "1pt" at the end.
  for (const PropId other : {kProp<"opacity">, kProp<"fillColor">, kProp<"translateX">, PropId{}}) {
    EXPECT_FALSE(YogaNodeState::applyProp(e, other, Any(points(1))));
    EXPECT_FALSE(YogaNodeState::resetProp(e, other));
  }
  EXPECT_EQ(text(YGNodeStyleGetWidth(nodeOf(e))), "10pt");
}

// Each enum prop through all its values, one past them (nothing changes, still handled; any
// position past them is relative), a value that does not convert (the first value) and the reset.
TEST_F(YogaNodeStateTest, EnumsInEnumeratorOrder) {
  // A row ties the enumerators of one prop to Yoga's constants by number, so reordering an enum
  // breaks its row.
  struct EnumCase {
    const char* name;
    PropId prop;
    // Builds the prop value from a raw index, which also lets the test make one past the last
    // enumerator.
    Any (*make)(std::uint32_t);
    // Each Yoga enum is cast to int, so getters of different return types fit one pointer type.
    int (*get)(YGNodeConstRef);
    std::vector<int> yoga;  // by enumerator
    int outside;            // after a value past the enumerators, following the last one
    int reset;
  };
  // The orders differ between the enums: stretch is the third value of AlignContent but the first
  // of FlexAlign. alignSelf resets to stretch as well, not to auto, Yoga's own default. In every
  // row the reset equals the first value.
  const EnumCase cases[] = {
      {"flexDirection", kProp<"flexDirection">, [](std::uint32_t i) { return Any(static_cast<FlexDirection>(i)); },
       [](YGNodeConstRef n) { return int(YGNodeStyleGetFlexDirection(n)); },
       {YGFlexDirectionColumn, YGFlexDirectionRow, YGFlexDirectionRowReverse, YGFlexDirectionColumnReverse},
       YGFlexDirectionColumnReverse, YGFlexDirectionColumn},
      {"justifyContent", kProp<"justifyContent">, [](std::uint32_t i) { return Any(static_cast<JustifyContent>(i)); },
       [](YGNodeConstRef n) { return int(YGNodeStyleGetJustifyContent(n)); },
       {YGJustifyFlexStart, YGJustifyFlexEnd, YGJustifyCenter, YGJustifySpaceBetween, YGJustifySpaceAround,
        YGJustifySpaceEvenly},
       YGJustifySpaceEvenly, YGJustifyFlexStart},
      {"alignContent", kProp<"alignContent">, [](std::uint32_t i) { return Any(static_cast<AlignContent>(i)); },
       [](YGNodeConstRef n) { return int(YGNodeStyleGetAlignContent(n)); },
       {YGAlignFlexStart, YGAlignFlexEnd, YGAlignStretch, YGAlignCenter, YGAlignSpaceBetween, YGAlignSpaceAround,
        YGAlignSpaceEvenly},
       YGAlignSpaceEvenly, YGAlignFlexStart},
      {"alignItems", kProp<"alignItems">, [](std::uint32_t i) { return Any(static_cast<FlexAlign>(i)); },
       [](YGNodeConstRef n) { return int(YGNodeStyleGetAlignItems(n)); },
       {YGAlignStretch, YGAlignFlexStart, YGAlignFlexEnd, YGAlignCenter, YGAlignBaseline}, YGAlignBaseline,
       YGAlignStretch},
      {"alignSelf", kProp<"alignSelf">, [](std::uint32_t i) { return Any(static_cast<FlexAlign>(i)); },
       [](YGNodeConstRef n) { return int(YGNodeStyleGetAlignSelf(n)); },
       {YGAlignStretch, YGAlignFlexStart, YGAlignFlexEnd, YGAlignCenter, YGAlignBaseline}, YGAlignBaseline,
       YGAlignStretch},
      {"flexWrap", kProp<"flexWrap">, [](std::uint32_t i) { return Any(static_cast<FlexWrap>(i)); },
       [](YGNodeConstRef n) { return int(YGNodeStyleGetFlexWrap(n)); }, {YGWrapNoWrap, YGWrapWrap, YGWrapWrapReverse},
       YGWrapWrapReverse, YGWrapNoWrap},
      {"position", kProp<"position">, [](std::uint32_t i) { return Any(static_cast<Position>(i)); },
       [](YGNodeConstRef n) { return int(YGNodeStyleGetPositionType(n)); },
       {YGPositionTypeRelative, YGPositionTypeAbsolute, YGPositionTypeStatic}, YGPositionTypeRelative,
       YGPositionTypeRelative},
      {"boxSizing", kProp<"boxSizing">, [](std::uint32_t i) { return Any(static_cast<BoxSizing>(i)); },
       [](YGNodeConstRef n) { return int(YGNodeStyleGetBoxSizing(n)); }, {YGBoxSizingBorderBox, YGBoxSizingContentBox},
       YGBoxSizingContentBox, YGBoxSizingBorderBox},
      {"overflow", kProp<"overflow">, [](std::uint32_t i) { return Any(static_cast<Overflow>(i)); },
       [](YGNodeConstRef n) { return int(YGNodeStyleGetOverflow(n)); },
       {YGOverflowVisible, YGOverflowHidden, YGOverflowScroll}, YGOverflowScroll, YGOverflowVisible},
      {"display", kProp<"display">, [](std::uint32_t i) { return Any(static_cast<Display>(i)); },
       [](YGNodeConstRef n) { return int(YGNodeStyleGetDisplay(n)); }, {YGDisplayFlex, YGDisplayContents, YGDisplayNone},
       YGDisplayNone, YGDisplayFlex},
  };
  // A new element for each prop, so no style from an earlier row is left on the node.
  for (const EnumCase& c : cases) {
    SCOPED_TRACE(c.name);
    Element e = addChild(root(), kBoxTag, c.name);
    // The loop ends with the last enumerator in place, and the next step builds on it. For
    // flexDirection index 3 gives column-reverse, and index 4 then leaves it there; for position
    // index 3 gives relative instead of keeping static.
    for (std::uint32_t i = 0; i < c.yoga.size(); ++i) {
      EXPECT_TRUE(YogaNodeState::applyProp(e, c.prop, c.make(i)));
      EXPECT_EQ(c.get(nodeOf(e)), c.yoga[i]) << "enumerator " << i;
    }
    EXPECT_TRUE(YogaNodeState::applyProp(e, c.prop, c.make(static_cast<std::uint32_t>(c.yoga.size()))));
    EXPECT_EQ(c.get(nodeOf(e)), c.outside) << "past the enumerators";
    EXPECT_TRUE(YogaNodeState::applyProp(e, c.prop, Any(std::string("no value"))));
    EXPECT_EQ(c.get(nodeOf(e)), c.yoga[0]) << "a value that does not convert";
    // The value that does not convert has left the first value, which is also the reset value.
    // Moving to the second one makes the reset visible.
    YogaNodeState::applyProp(e, c.prop, c.make(1));
    EXPECT_TRUE(YogaNodeState::resetProp(e, c.prop));
    EXPECT_EQ(c.get(nodeOf(e)), c.reset) << "reset";
  }
}

TEST_F(YogaNodeStateTest, DisplayAndOverflowKeepTheirTags) {
  Element e = addChild(root(), kBoxTag, "e");
  // Shows the three tags as one string in the fixed order U, P, S, with a dash for a missing tag,
  // so each check also proves that the other tags are absent.
  const auto tags = [&] {
    return std::string(has(e, Tags::Undisplayed{}) ? "U" : "-") + (has(e, Tags::PassThrough{}) ? "P" : "-") +
           (has(e, Tags::Scrollable{}) ? "S" : "-");
  };
  const auto display = [&](Display value) { e.setProp(kProp<"display">, Any(value)); };
  // The steps go from none to contents and back, because each of the two has to take away the
  // other's tag as well as add its own.
  display(Display::kNone);
  EXPECT_EQ(tags(), "U--");
  display(Display::kContents);
  EXPECT_EQ(tags(), "-P-");
  display(Display::kNone);
  EXPECT_EQ(tags(), "U--");
  display(Display::kFlex);
  EXPECT_EQ(tags(), "---") << "none then flex leaves neither";
  // Contents is set again so that the removal has a tag to clear.
  display(Display::kContents);
  e.removeProp(kProp<"display">);
  EXPECT_EQ(tags(), "---") << "the reset clears them";

  // Overflow differs from display: scroll adds its tag, later values leave it, and removing the
  // prop takes it off.
  const auto overflow = [&](Overflow value) { e.setProp(kProp<"overflow">, Any(value)); };
  overflow(Overflow::kScroll);
  EXPECT_EQ(tags(), "--S");
  overflow(Overflow::kVisible);
  overflow(Overflow::kHidden);
  EXPECT_EQ(tags(), "--S") << "a later visible or hidden keeps the tag";
  e.removeProp(kProp<"overflow">);
  EXPECT_EQ(tags(), "---");

  // The return value is the number of tags taken off. The display prop leaves one tag at a time,
  // as seen above, so the case of two has to put them into the registry directly.
  EXPECT_EQ(YogaNodeState::clearDisplayTags(e), 0);
  registry().emplace<Tags::Undisplayed>(e.entity());
  EXPECT_EQ(YogaNodeState::clearDisplayTags(e), 1);
  registry().emplace<Tags::Undisplayed>(e.entity());
  registry().emplace<Tags::PassThrough>(e.entity());
  EXPECT_EQ(YogaNodeState::clearDisplayTags(e), 2);
  EXPECT_EQ(tags(), "---");
}

TEST_F(YogaNodeStateTest, PropsLayOutRealNodes) {
  // flexGrow 1, 2, 1 share a row of 400 points.
  Element row = container(400, FlexDirection::kRow);
  std::vector<Element> items;
  // The items have no width of their own, so all 400 points are shared out by grow factor: 400 /
  // (1 + 2 + 1) = 100 for each unit of grow.
  for (const float grow : {1.0f, 2.0f, 1.0f}) {
    items.push_back(addChild(row, kBoxTag, "item"));
    items.back().setProp(kProp<"flexGrow">, Any(grow));
  }
  layOut(row);
  EXPECT_EQ(YGNodeLayoutGetWidth(nodeOf(items[0])), 100);
  EXPECT_EQ(YGNodeLayoutGetWidth(nodeOf(items[1])), 200);
  EXPECT_EQ(YGNodeLayoutGetWidth(nodeOf(items[2])), 100);

  // A stretch width in a column under alignItems stretch takes the column's width.
  Element column = container(300, FlexDirection::kColumn);
  // The stretch width is stored as auto, and an auto width across the column is what alignItems
  // stretch widens to 300.
  column.setProp(kProp<"alignItems">, Any(FlexAlign::kStretch));
  Element wide = addChild(column, kBoxTag, "wide");
  wide.setProp(kProp<"width">, Any(keyword(Unit::kStretch)));
  wide.setProp(kProp<"height">, Any(points(10)));
  layOut(column);
  EXPECT_EQ(YGNodeLayoutGetWidth(nodeOf(wide)), 300);

  // A fit-content width of a measured leaf in a row is its measured width.
  Element measuredRow = container(400, FlexDirection::kRow);
  Element leaf = make(kBoxTag, "leaf");
  ElementPrototype::Layouter layouter;
  // Ignores the limits it is offered and answers 120 by 20, so the 120 expected below can come
  // from nowhere but this function.
  layouter.measure = [](Element, std::optional<float>, bool, std::optional<float>, bool) {
    return std::optional(gfx::Vector2<float>{120, 20});
  };
  prototypeOf(leaf).setLayouter(layouter);
  measuredRow.children().append(leaf);
  // Fit-content is stored as auto, so Yoga asks the measure function. In a row the width lies
  // along the main axis, where alignItems does not stretch it to 400.
  leaf.setProp(kProp<"width">, Any(keyword(Unit::kFitContent)));
  layOut(measuredRow);
  EXPECT_EQ(YGNodeLayoutGetWidth(nodeOf(leaf)), 120);
}

// A measured leaf as wide as a column of a fractional width rounds as the column does; only a
// node with a baseline, text, rounds its far edge up, so that no glyph is cut.
TEST_F(YogaNodeStateTest, OnlyTextRoundsItsWidthUp) {
  // The baseline flag is the single difference in how the two leaves are set up; width is what the
  // leaf should have after rounding to whole points.
  struct Case {
    const char* name;
    bool baseline;
    float width;
  };
  const Case cases[] = {{"a measured box", false, 607}, {"text", true, 608}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Element column = container(607.26f, FlexDirection::kColumn);
    Element leaf = make(kBoxTag, "leaf");
    ElementPrototype::Layouter layouter;
    // Takes the whole width on offer, so before rounding the leaf is as wide as the column. With
    // no width given it falls back to 0.
    layouter.measure = [](Element, std::optional<float> width, bool, std::optional<float>, bool) {
      return std::optional(gfx::Vector2<float>{width.value_or(0), 20});
    };
    // Having a baseline function at all is what marks the leaf as text. The value it returns, the
    // full height, plays no part in the width.
    if (c.baseline) {
      layouter.baseline = [](Element, float, float height) { return height; };
    }
    prototypeOf(leaf).setLayouter(layouter);
    column.children().append(leaf);
    layOut(column);
    // The column has no baseline and rounds 607.26 to 607 in both cases, so the text leaf ends one
    // point wider than its parent.
    EXPECT_EQ(YGNodeLayoutGetWidth(nodeOf(column)), 607);
    EXPECT_EQ(YGNodeLayoutGetWidth(nodeOf(leaf)), c.width);
  }
}

TEST_F(YogaNodeStateTest, ConvertLengthReadsStyleOrLayout) {
  Element row = container(300, FlexDirection::kRow);
  // A definite height is needed here: the percentages of top and height below refer to it.
  row.setProp(kProp<"height">, Any(points(200)));
  Element item = addChild(row, kBoxTag, "item");
  item.setProp(kProp<"width">, Any(percent(25)));
  // Taken out of the flow, the item is placed by left and top against the row, and its percentages
  // refer to the row's 300 by 200.
  item.setProp(kProp<"position">, Any(Position::kAbsolute));
  item.setProp(kProp<"left">, Any(points(30)));
  item.setProp(kProp<"top">, Any(percent(10)));
  item.setProp(kProp<"height">, Any(points(40)));
  // Has to come before the conversions, since those that change the unit read sizes from the
  // layout.
  layOut(row);
  const YogaNodeState& state = registry().get<YogaNodeState>(item.entity());
  // The style already has the unit asked for, so 25 % comes back unchanged. Asking for points
  // instead gives 25 % of 300, which is 75.
  EXPECT_EQ(state.convertLength(kProp<"width">, Unit::kPercentage), percent(25)) << "the style as it is";
  EXPECT_EQ(state.convertLength(kProp<"width">, Unit::kPoints), points(75)) << "the laid-out width";
  EXPECT_EQ(state.convertLength(kProp<"left">, Unit::kPercentage), percent(10)) << "30 of the parent's 300";
  EXPECT_EQ(state.convertLength(kProp<"top">, Unit::kPoints), points(20)) << "10 % of the parent's 200";
  // The same conversion along the height: 40 of the row's 200 points is 20 %.
  EXPECT_EQ(state.convertLength(kProp<"height">, Unit::kPercentage), percent(20));

  // The row's parent, the body, has not been laid out: no size to refer to.
  const YogaNodeState& rowState = registry().get<YogaNodeState>(row.entity());
  // The width is stored in points, so this needs no parent size. The height in percent does, and
  // without one the answer is 0 % rather than the result of a division by a missing size.
  EXPECT_EQ(rowState.convertLength(kProp<"width">, Unit::kPoints), points(300));
  EXPECT_EQ(rowState.convertLength(kProp<"height">, Unit::kPercentage), percent(0));
}

}  // namespace
}  // namespace fyrne::gui
