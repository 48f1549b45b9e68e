#include <fyrne/gui/Element.h>
#include <fyrne/gui/GuiEnums.h>

#include "support/PropFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// The element queries the DOM relies on: whether an element carries an id of its own, and the
// drag mode a drag starts with.

namespace fyrne::gui {
namespace {

using testing::kBoxTag;
using testing::kProp;
using testing::PropTest;

using ElementQueriesTest = PropTest;

TEST_F(ElementQueriesTest, HasIdCountsOnlyTheElementsOwnId) {
  EXPECT_TRUE(addChild(root(), kBoxTag, "named").hasId());
  Element styled = Element::create(&registry(), kBoxTag);
  root().children().append(styled);
  makeStyle("withId").setProp(kProp<"id">, Any(std::string("fromStyle")));
  styled.appendStyle("withId");
  EXPECT_FALSE(styled.hasId()) << "an id that only a style supplies";
  EXPECT_FALSE(Element{}.hasId());
}

TEST_F(ElementQueriesTest, DragModeReadsTheValueOrFallsBackToAbsolute) {
  struct Case {
    const char* name;
    Any value;  // empty: no own value, the prop's default applies
    MouseDragMode expected;
  };
  const Case cases[] = {
      {"a MouseDragMode", Any(MouseDragMode::kRelative), MouseDragMode::kRelative},
      {"an engaged optional", Any(std::optional<MouseDragMode>(MouseDragMode::kNone)), MouseDragMode::kNone},
      {"an integer through the registered conversion", Any(2), MouseDragMode::kRelative},
      {"an empty optional", Any(std::optional<MouseDragMode>{}), MouseDragMode::kAbsolute},
      {"a text that does not convert", Any(std::string("sideways")), MouseDragMode::kAbsolute},
      {"no value", Any(), MouseDragMode::kAbsolute},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Element element = addChild(root(), kBoxTag, row.name);
    if (!row.value.empty()) {
      element.setProp(kProp<"dragMode">, row.value);
    }
    EXPECT_EQ(element.dragMode(), row.expected);
  }
}

}  // namespace
}  // namespace fyrne::gui
