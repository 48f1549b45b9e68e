#include <fyrne/StringId.h>
#include <fyrne/gui/Document.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/GuiDb.h>
#include <fyrne/gui/Length.h>
#include <fyrne/gui/events/ModalElementRemovedEvent.h>

#include <gtest/gtest.h>
#include <yoga/Yoga.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "dom/DocumentLayers.h"
#include "registry/DomNodeState.h"
#include "registry/YogaNodeState.h"
#include "support/ElementIds.h"
#include "support/ElementTreeFixture.h"
#include "support/EventLog.h"

namespace fyrne::gui {
namespace {

using testing::kProp;
using testing::ElementTreeTest;
using testing::EventLog;
using testing::hierarchyLog;
using testing::kBoxTag;
using testing::kLoggedTag;
using testing::kRowTag;

constexpr auto kModalTag = static_cast<TagId>(StringId{"#modal"}.value);
constexpr auto kPositionerTag = static_cast<TagId>(StringId{"positioner"}.value);

constexpr Length points(float value) { return Length{value, Length::Unit::kPoints}; }

class DocumentLayersTest : public ElementTreeTest {
protected:
  Element body() { return root().domChildren().front(); }

  // A "#modal" layer on the root's DOM slot, above the others, logging its removal.
  Element addLayer(const std::string& name) {
    Element layer = make(kModalTag, name);
    root().domChildren().append(layer);
    ElementPrototype{layer, GuiDb::instance().getElementType(kModalTag)}.onRemoved().connect<&testing::detail_::onRemoved>();
    return layer;
  }

  gui::detail::GuiEntity domParentOf(const Element& element) {
    return registry().get<gui::detail::DomNodeState>(element.entity()).parent;
  }
};

TEST_F(DocumentLayersTest, AppendingToTheRootLandsInTheBody) {
  EXPECT_EQ(root().id(), "#root");
  ASSERT_EQ(root().domChildren().size(), 1);
  EXPECT_EQ(body().id(), "#body");
  EXPECT_EQ(body().tag(), "#modal");

  const Element child = addChild(root(), kBoxTag, "child");
  EXPECT_EQ(domParentOf(child), body().entity());
  EXPECT_EQ(child.parent(), root()) << "the root stays the logical parent";
  EXPECT_TRUE(child.displayed());
  const Element layer = addLayer("layer");
  EXPECT_EQ(root().domChildren().back(), layer);
  EXPECT_EQ(root().children().size(), 1) << "the ordinary slot is the body's";
}

TEST_F(DocumentLayersTest, ClearEmptiesTheBodyAndRemovesTheLayersFromTheTop) {
  addChild(root(), kLoggedTag, "a");
  addChild(root(), kLoggedTag, "b");
  addLayer("lower");
  addLayer("upper");
  hierarchyLog().clear();

  root().document().clear();
  EXPECT_EQ(hierarchyLog(), (std::vector<std::string>{"onRemoved a", "onRemoved b", "onRemoved upper", "onRemoved lower"}));
  ASSERT_EQ(root().domChildren().size(), 1);
  EXPECT_EQ(body().id(), "#body");
  EXPECT_TRUE(body().children().empty());
}

TEST_F(DocumentLayersTest, ALayerShowingAnElementAnnouncesItsRemovalToTheRoot) {
  const Element shown = make(kBoxTag, "shown");
  std::vector<Element> announced;
  EventLog log;
  log.listen<events::ModalElementRemovedEvent>(root(), [&](const events::GuiEvent& event) {
    announced.push_back(static_cast<const events::ModalElementRemovedEvent&>(event).modalElement);
  });

  struct Case {
    const char* name;
    std::optional<Any> value;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"element value", Any(shown), {"ModalElementRemovedEvent #root"}},
      {"text value", Any(std::string("shown")), {}},
      {"no value", std::nullopt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    announced.clear();
    Element layer = addLayer(c.name);
    if (c.value) {
      layer.setProp(kProp<"value">, *c.value);
    }
    ASSERT_TRUE(layer.removeFromParent());
    EXPECT_EQ(log.take(), c.events);
    EXPECT_EQ(announced, c.events.empty() ? std::vector<Element>{} : std::vector<Element>{shown});
  }
}

TEST_F(DocumentLayersTest, ADocumentWhoseDomIsGoneGivesTheInvalidElement) {
  const Document document = root().document();
  EXPECT_TRUE(document.getStyle("s").isValid());
  dom.reset();
  EXPECT_FALSE(document.isValid());
  EXPECT_FALSE(document.root().isValid());
  EXPECT_FALSE(document.getStyle("s").isValid());
  EXPECT_FALSE(document.getStyle("s", "hovered").isValid());
  document.clear();
}

// A positioner holding a flex row with one box: the row is laid out as a layout root of its own.
TEST_F(DocumentLayersTest, APositionerBoundsItsContentByItsSizeAndLimits) {
  struct Case {
    const char* name;
    float boxWidth;
    std::optional<float> ownMinWidth;
    std::uint32_t flags;
    float width;
    float height;
  };
  const Case cases[] = {
      {"narrow content grows to the width", 50.0f, std::nullopt, 0x1, 100.0f, 50.0f},
      {"wide content stops at maxWidth", 300.0f, std::nullopt, 0x2, 200.0f, 50.0f},
      {"its own minWidth stays", 50.0f, 150.0f, 0x3, 150.0f, 50.0f},
      {"the other limits apply beside its own", 300.0f, 150.0f, 0x1, 200.0f, 50.0f},
      {"flags without bits 0 and 1 change nothing", 50.0f, std::nullopt, 0x4, 50.0f, 20.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Element positioner = Element::create(&registry(), kPositionerTag);
    root().children().append(positioner);
    positioner.setProp(kProp<"width">, Any(points(100.0f)));
    positioner.setProp(kProp<"height">, Any(points(50.0f)));
    positioner.setProp(kProp<"maxWidth">, Any(points(200.0f)));
    positioner.setProp(kProp<"maxHeight">, Any(points(400.0f)));
    Element content = make(kRowTag, "content");
    positioner.domChildren().append(content);
    Element box = make(kBoxTag, "box");
    content.domChildren().append(box);
    box.setWidth(points(c.boxWidth));
    box.setHeight(points(20.0f));
    if (c.ownMinWidth) {
      content.setProp(kProp<"minWidth">, Any(points(*c.ownMinWidth)));
    }

    const auto& layouter = registry().get<ElementPrototype::Layouter>(positioner.entity());
    ASSERT_NE(layouter.layoutChildren, nullptr);
    layouter.layoutChildren(positioner, c.flags);
    const YGNodeRef node = registry().get<gui::detail::YogaNodeState>(content.entity()).node();
    YGNodeCalculateLayout(node, YGUndefined, YGUndefined, YGDirectionLTR);
    EXPECT_EQ(YGNodeLayoutGetWidth(node), c.width);
    EXPECT_EQ(YGNodeLayoutGetHeight(node), c.height);
    EXPECT_EQ(positioner.getProp(kProp<"position">).tryConvert<Position>(), Position::kAbsolute);
    positioner.removeFromParent();
  }
}

}  // namespace
}  // namespace fyrne::gui
