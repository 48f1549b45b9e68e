/*
 * Sorts the children of a container by the prop its sortBy names and checks that the DOM links,
 * the children list and the Yoga nodes agree on the new order. A row, whose children are flex
 * children, has its Yoga nodes reordered too; the "panel" type registered here lays out its own
 * children, so its node stays as it is and the children are marked instead. The containers start
 * in the order 3, 1, 2. Tags from building the tree are cleared before a sort whose marks are
 * checked.
 */
#include <fyrne/gui/Element.h>
#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/RecordRegistration.h>
#include <fyrne/gui/SortCompare.h>

#include "registry/DomNodeState.h"
#include "registry/Tags.h"
#include "registry/YogaNodeState.h"
#include "support/PropFixture.h"

#include <gtest/gtest.h>
#include <yoga/Yoga.h>

#include <string>
#include <vector>

namespace fyrne::gui {
namespace {

namespace Tags = detail::Tags;
using detail::GuiEntity;
using detail::YogaNodeState;
using testing::kBoxTag;
using testing::kProp;
using testing::kRowTag;
using testing::LogLines;
using testing::PropTest;

constexpr PropId kRank = kProp<"rank">;

void layoutNothing(Element, std::uint32_t) {}

// "panel": lays its children out itself (not a flex container).
void setUpPanel(const ElementPrototype& prototype, GuiEntity) {
  ElementPrototype::Layouter layouter;
  // Only layoutChildren is filled in. It does nothing, because the tests look at order and tags
  // and not at positions.
  layouter.layoutChildren = &layoutNothing;
  prototype.setLayouter(layouter);
}

class SlotSortTest : public PropTest {
protected:
  void SetUp() override {
    PropTest::SetUp();
    // Being static, this one object lives on through all tests of the fixture, while SetUp
    // registers it again for each of them. Its id is read after that call.
    static ElementType panel;
    registerElementType(panel, "panel", {.setUp = &setUpPanel});
    kPanelTag = panel.id;
  }

  // A container of `tag` with children "c3", "c1", "c2" whose "rank" is their number.
  Element rankedContainer(TagId tag) {
    Element container = addChild(root(), tag, "container");
    // The order 3, 1, 2 is neither rising nor falling, so a sort in either direction moves
    // something and a sort that does nothing is seen as well.
    for (int rank : {3, 1, 2}) {
      Element child = addChild(container, kBoxTag, "c" + std::to_string(rank));
      child.setProp(kRank, Any(rank));
    }
    clearTags();
    return container;
  }

  template <typename Tag>
  std::vector<GuiEntity> tagged() {
    std::vector<GuiEntity> entities;
    registry().view<Tag>().each([&](GuiEntity entity) { entities.push_back(entity); });
    return entities;
  }

  void clearTags() {
    for (GuiEntity entity : tagged<Tags::SortOrderInvalidated>()) {
      registry().remove<Tags::SortOrderInvalidated>(entity);
    }
    for (GuiEntity entity : tagged<Tags::LayoutInvalidated>()) {
      registry().remove<Tags::LayoutInvalidated>(entity);
    }
  }

  // The children's ids along the DOM links, forward, checked against the backward links.
  std::vector<std::string> linkedIds(const Element& container) {
    std::vector<std::string> ids;
    // Null is the right starting value, since the first child must have no previous one. For an
    // empty container the loop is skipped and lastChild must be null too.
    GuiEntity previous = detail::kNullEntity;
    for (GuiEntity at = registry().get<detail::DomNodeState>(container.entity()).firstChild; at != detail::kNullEntity;
         at = registry().get<detail::DomNodeState>(at).next) {
      EXPECT_EQ(registry().get<detail::DomNodeState>(at).prev, previous);
      ids.push_back(Element{&registry(), at}.id());
      previous = at;
    }
    EXPECT_EQ(registry().get<detail::DomNodeState>(container.entity()).lastChild, previous);
    return ids;
  }

  std::vector<std::string> slotIds(const Element& container) {
    std::vector<std::string> ids;
    for (Element child : container.children()) {
      ids.push_back(child.id());
    }
    return ids;
  }

  // The ids come out in the order of the Yoga nodes. A node that belongs to none of the children
  // adds nothing, so a mismatch shows up as a list that is too short.
  std::vector<std::string> yogaIds(const Element& container) {
    std::vector<std::string> ids;
    YGNodeRef node = registry().get<YogaNodeState>(container.entity()).node();
    for (std::size_t i = 0; i < YGNodeGetChildCount(node); ++i) {
      // Flex children's nodes carry no element; find the child whose node it is.
      for (Element child : container.children()) {
        if (registry().get<YogaNodeState>(child.entity()).node() == YGNodeGetChild(node, i)) {
          ids.push_back(child.id());
        }
      }
    }
    return ids;
  }

  TagId kPanelTag{};
};

using Ids = std::vector<std::string>;

TEST_F(SlotSortTest, WithoutSortByNothingChanges) {
  Element row = rankedContainer(kRowTag);
  row.children().sort();
  EXPECT_EQ(linkedIds(row), (Ids{"c3", "c1", "c2"}));
  EXPECT_EQ(yogaIds(row), (Ids{"c3", "c1", "c2"}));
  EXPECT_TRUE(tagged<Tags::LayoutInvalidated>().empty());
  EXPECT_TRUE(tagged<Tags::SortOrderInvalidated>().empty());
}

TEST_F(SlotSortTest, FlexContainerReordersLinksAndLayoutNodes) {
  Element row = rankedContainer(kRowTag);
  row.setProp(kProp<"sortBy">, Any(kRank));
  YGNodeRef node = registry().get<YogaNodeState>(row.entity()).node();
  // The layout is calculated from the root to clear the dirty flag on the row's node. With the
  // tags cleared as well, what is found after the sort was caused by the sort.
  YGNodeCalculateLayout(registry().get<YogaNodeState>(root().entity()).node(), YGUndefined, YGUndefined,
                        YGDirectionLTR);
  clearTags();
  row.children().sort();
  EXPECT_TRUE(YGNodeIsDirty(node)) << "the new order needs a new layout";
  EXPECT_TRUE(registry().any_of<Tags::LayoutInvalidated>(root().entity())) << "which the layout root hears of";
  EXPECT_EQ(linkedIds(row), (Ids{"c1", "c2", "c3"}));
  EXPECT_EQ(slotIds(row), (Ids{"c1", "c2", "c3"}));
  EXPECT_EQ(yogaIds(row), (Ids{"c1", "c2", "c3"}));
  EXPECT_EQ(row.children().at(0).indexInParent(), 0);

  // A child without a value of its own sorts by the (absent) default, before the others;
  // a value of another type is converted.
  Element{row.children().at(1)}.setProp(kRank, Any(std::string("7")));
  addChild(row, kBoxTag, "loose");
  row.children().sort();
  EXPECT_EQ(linkedIds(row), (Ids{"loose", "c1", "c3", "c2"}));
  EXPECT_EQ(yogaIds(row), (Ids{"loose", "c1", "c3", "c2"}));
}

TEST_F(SlotSortTest, OtherContainerKeepsItsNodesAndMarksEachChild) {
  Element panel = rankedContainer(kPanelTag);
  panel.setProp(kProp<"sortBy">, Any(kRank));
  clearTags();
  // The number of child nodes is noted before the sort, because the panel's node must come through
  // it with the same count.
  const std::size_t nodeChildren = YGNodeGetChildCount(registry().get<YogaNodeState>(panel.entity()).node());
  panel.children().sort();
  EXPECT_EQ(linkedIds(panel), (Ids{"c1", "c2", "c3"}));
  EXPECT_EQ(YGNodeGetChildCount(registry().get<YogaNodeState>(panel.entity()).node()), nodeChildren);
  for (Element child : panel.children()) {
    EXPECT_TRUE(registry().any_of<Tags::LayoutInvalidated>(child.entity())) << child.id();
  }
  EXPECT_TRUE(registry().any_of<Tags::LayoutInvalidated>(panel.entity())) << "it lays its children out";
}

bool byRankDescending(Element a, Element b) {
  // Both ranks must be present and be ints, since the pointers are followed unchecked.
  // rankedContainer gives each child such a rank.
  return *a.getProp(kRank).tryGet<int>() > *b.getProp(kRank).tryGet<int>();
}

TEST_F(SlotSortTest, SortCompareWinsOverTheValueOrder) {
  Element row = rankedContainer(kRowTag);
  row.setProp(kProp<"sortBy">, Any(kRank));
  // Both props are set on purpose. By value the order would be c1, c2, c3, so the reverse order
  // shows that the compare function decided.
  row.setProp(kProp<"sortCompare">, Any(SortCompare{&byRankDescending}));
  row.children().sort();
  EXPECT_EQ(linkedIds(row), (Ids{"c3", "c2", "c1"}));
  EXPECT_EQ(yogaIds(row), (Ids{"c3", "c2", "c1"}));
}

// Scripts can name any prop; these leave the order alone and say why at debug level.
TEST_F(SlotSortTest, UnknownOrUnorderedSortByLeavesTheOrderAndLogs) {
  struct Case {
    const char* name;
    PropId sortBy;
  };
  for (const Case& c : {Case{"unknown prop", kProp<"nowhere">}, Case{"type without order", kProp<"mods">}}) {
    SCOPED_TRACE(c.name);
    LogLines::instance().clear();
    Element row = rankedContainer(kRowTag);
    for (Element child : row.children()) {
      // The children do have a value for "mods", so the second case fails because the type has no
      // order and not because there is nothing to compare.
      child.setProp(kProp<"mods">, Any(KeyModifierState{}));
    }
    row.setProp(kProp<"sortBy">, Any(c.sortBy));
    clearTags();
    row.children().sort();
    EXPECT_EQ(linkedIds(row), (Ids{"c3", "c1", "c2"}));
    EXPECT_EQ(yogaIds(row), (Ids{"c3", "c1", "c2"}));
    // Exactly one line is expected, so the sort reports the problem once for the container and not
    // once for each child.
    ASSERT_EQ(LogLines::instance().gui().size(), 1u);
    EXPECT_NE(LogLines::instance().gui()[0].find("Cannot sort the children of container"), std::string::npos);
    // Both cases name their row "container", so the first one leaves the tree before the next is
    // built.
    row.removeFromParent();
  }
}

}  // namespace
}  // namespace fyrne::gui
