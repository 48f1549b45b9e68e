#include <fyrne/Path.h>
#include <fyrne/StringId.h>
#include <fyrne/gfx/TextureRef.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/GuiEventInfo.h>
#include <fyrne/gui/events/KeyDownEvent.h>
#include <fyrne/gui/events/MouseClickEvent.h>
#include <fyrne/gui/events/MouseDownEvent.h>
#include <fyrne/gui/events/MouseUpEvent.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fyrne/gui/PropSignals.h"
#include <fyrne/gui/detail/ElementImpl.h>
#include "registry/Tags.h"
#include "elements/ImageElement.h"
#include "support/ElementIds.h"
#include "support/ElementTreeFixture.h"
#include "support/EventLog.h"

namespace fyrne::gui {
namespace {

using testing::kProp;
using testing::kTag;
using testing::ElementTreeTest;
using testing::EventLog;
using testing::kBoxTag;
namespace Tags = gui::detail::Tags;

using ElementKindsTest = ElementTreeTest;

TEST_F(ElementKindsTest, ImagesAndTextsTakeNoChildren) {
  for (TagId tag : {kTag<"img">, kTag<"text">}) {
    const Element element = addChild(root(), tag, "e");
    EXPECT_FALSE(element.children().valid());
    EXPECT_TRUE(registry().any_of<ElementPrototype::Renderer>(element.entity()));
    EXPECT_NE(registry().get<ElementPrototype::Layouter>(element.entity()).measure, nullptr);
  }
}

TEST_F(ElementKindsTest, ImagePropChangesInvalidateTheirRendererBits) {
  Element image = addChild(root(), kTag<"img">, "image");
  // A renderer emplaced again runs its first word again; the handlers stay single.
  const auto renderer = registry().get<ElementPrototype::Renderer>(image.entity());
  registry().remove<ElementPrototype::Renderer>(image.entity());
  registry().emplace<ElementPrototype::Renderer>(image.entity(), renderer);
  auto& signals = registry().get<gui::detail::PropSignals>(image.entity());
  EXPECT_EQ(signals.lists(kProp<"path">).onChanged.size(), 1u);
  EXPECT_EQ(signals.lists(kProp<"texture">).onChanged.size(), 1u);

  struct Case {
    PropId prop;
    Any value;
    std::uint32_t bits;
  };
  const Case cases[] = {
      {kProp<"path">, Any(Path("pictures/a.png")), ImageElement::kPathChanged},
      {kProp<"texture">, Any(gfx::TextureRef{5}), ImageElement::kTextureChanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    registry().remove<Tags::RendererStateInvalidated>(image.entity());
    image.setProp(c.prop, c.value);
    EXPECT_EQ(registry().get<Tags::RendererStateInvalidated>(image.entity()).flags, c.bits);
  }
}

TEST_F(ElementKindsTest, ImageMeasure) {
  const Element image = addChild(root(), kTag<"img">, "image");
  const auto measure = registry().get<ElementPrototype::Layouter>(image.entity()).measure;
  struct Case {
    gfx::Vector2<float> texture;
    std::optional<float> width;
    bool widthExact;
    gfx::Vector2<float> size;
  };
  const Case cases[] = {
      {{0.0f, 0.0f}, std::nullopt, false, {0.0f, 0.0f}},
      {{0.0f, 0.0f}, 80.0f, false, {0.0f, 0.0f}},
      {{200.0f, 100.0f}, std::nullopt, false, {200.0f, 100.0f}},
      {{200.0f, 100.0f}, 50.0f, false, {200.0f, 100.0f}},
      {{200.0f, 100.0f}, 50.0f, true, {50.0f, 25.0f}},
      {{200.0f, 100.0f}, 400.0f, true, {400.0f, 100.0f}},
      {{25.0f, 25.0f}, 12.5f, true, {13.0f, 13.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.width) + " of " + std::to_string(c.texture.x));
    gui::detail::ElementImpl::getOrCreateState<ImageRendererState>(image).textureSize = c.texture;
    const auto size = measure(image, c.width, c.widthExact, std::nullopt, false);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->x, c.size.x);
    EXPECT_EQ(size->y, c.size.y);
  }
}

class ButtonTest : public ElementTreeTest {
protected:
  void SetUp() override {
    ElementTreeTest::SetUp();
    panel = addChild(root(), kBoxTag, "panel");
    button = addChild(panel, kTag<"button">, "button");
    button.setProp(kProp<"tabIndex">, Any(0));
    listenPress<events::MouseDownEvent>();
    listenPress<events::MouseUpEvent>();
    listenPress<events::MouseClickEvent>();
  }

  // Whether the synthetic presses are of the left button at (0, 0).
  template <typename E>
  void listenPress() {
    log.listen<E>(button, [this](const events::GuiEvent& event) {
      const auto& press = static_cast<const E&>(event);
      presses.push_back(press.button == MouseButton::kLeft && press.pos.x == 0.0f && press.pos.y == 0.0f);
    });
  }

  Element panel;
  Element button;
  EventLog log;
  std::vector<bool> presses;
};

TEST_F(ButtonTest, ReturnOrSpaceWithoutModifiersPressesTheButton) {
  struct Case {
    KeyCode key;
    std::uint32_t mods;
    bool presses;
  };
  const Case cases[] = {
      {KeyCode::kReturn, 0, true},
      {KeyCode::kSpace, 0, true},
      {KeyCode::kReturn, static_cast<std::uint32_t>(KeyModifier::kShift), false},
      {KeyCode::kTab, 0, false},
      {KeyCode::kA, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    panel.focus(false);
    events::KeyDownEvent key;
    key.keyCode = c.key;
    key.mods.bits = c.mods;
    const Element handledBy = button.dispatchEvent(key);
    if (c.presses) {
      EXPECT_EQ(handledBy, button);
      EXPECT_EQ(log.take(), (std::vector<std::string>{"MouseDownEvent button", "MouseUpEvent button",
                                                      "MouseClickEvent button"}));
      EXPECT_EQ(presses, (std::vector<bool>{true, true, true}));
      EXPECT_TRUE(button.focusedVisible());
    } else {
      EXPECT_FALSE(handledBy.isValid());
      EXPECT_TRUE(log.take().empty());
      EXPECT_FALSE(button.focused());
    }
    presses.clear();
  }
}

TEST_F(ButtonTest, APressStopsAtTheButton) {
  log.listenCapture<events::MouseDownEvent>(panel);
  log.listen<events::MouseDownEvent>(panel);
  log.listen<events::MouseClickEvent>(panel);
  EXPECT_EQ(button.dispatchEvent(events::MouseDownEvent{}), button);
  EXPECT_EQ(log.take(), (std::vector<std::string>{"MouseDownEvent panel:capture", "MouseDownEvent button"}));
  EXPECT_FALSE(button.dispatchEvent(events::MouseClickEvent{}).isValid());
  EXPECT_EQ(log.take(), (std::vector<std::string>{"MouseClickEvent button", "MouseClickEvent panel:bubble"}));
}

}  // namespace
}  // namespace fyrne::gui
