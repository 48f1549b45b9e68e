/*
 * Checks what a container draws for its background by rendering a small DOM into a context that
 * records the draws. A test creates containers with given props, runs a frame (update, then
 * render) and compares the filter parameters, positions and colours it recorded. Where the
 * question is how much work a prop write schedules, the tests look at the invalidation tags in the
 * registry instead; they run a frame beforehand, since it clears the tags left by creation or an
 * earlier write.
 */
#include <fyrne/StringId.h>
#include <fyrne/gfx/FilterParams.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/Length.h>
#include <fyrne/gui/PropSignals.h>
#include <fyrne/gui/detail/ElementImpl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dom/Dom.h"
#include "registry/Tags.h"
#include "elements/ContainerElement.h"
#include "support/DomFixture.h"
#include "support/ElementIds.h"
#include "support/RecordingRenderBackend.h"
#include "support/RecordingRenderContext.h"

namespace fyrne::gui {
namespace {

using testing::kProp;
using Draw = gfx::testing::RecordingRenderContext::Draw;
using DrawKind = gfx::testing::RecordingRenderContext::DrawKind;
// The tag id is the value of the name's StringId, known at compile time.
constexpr auto kContainer = static_cast<TagId>(StringId{"container"}.value);

// Containers of 40 by 20 in a DOM that draws on the recording context.
class ContainerElementTest : public fyrne::testing::TypeDbTest {
protected:
  void SetUp() override {
    TypeDbTest::SetUp();
    // The core types are bound first, then the DOM's and the filter parameters', all before a DOM
    // exists.
    bindCore();
    db().bindModule<testing::GuiModuleTag>("gui", [](TypeDb& typeDb) {
      testing::dom_detail::bindDomTestModule(typeDb);
      gfx::registerFilterParamsTypes();
    });
    freshDom();
  }
  void freshDom() {
    // Destroys the old DOM before the new one is built. The assignment alone would construct the
    // new DOM while the old one still used the same context.
    dom.reset();
    dom = std::make_unique<detail::Dom>(SystemContext{}, &recording);
    dom->setViewport({100, 80}, 1.0f);
  }
  void TearDown() override {
    // The DOM has to go while the types bound in SetUp are still there.
    dom.reset();
    TypeDbTest::TearDown();
  }

  // Makes a container of 40 by 20 points, sets the props and only then puts it into the tree, so
  // its first update already sees all of them.
  Element container(const std::vector<std::pair<PropId, Any>>& props) {
    Element element = Element::create(&dom->registry(), kContainer);
    element.setWidth({40, Length::Unit::kPoints});
    element.setHeight({20, Length::Unit::kPoints});
    for (const auto& [id, value] : props) {
      element.setProp(id, value);
    }
    dom->root().children().target().children().append(element);
    return element;
  }
  // Creates the state when there is none yet, so a test may also ask for it before the element's
  // first draw.
  const ContainerElementRenderererState& state(const Element& element) {
    return detail::ElementImpl::getOrCreateState<ContainerElementRenderererState>(element);
  }
  // The draws of one frame of the whole tree.
  std::vector<Draw> frame() {
    // The update brings layout and renderer state up to date. Draws recorded up to then are thrown
    // away, so the result holds those of the render call alone.
    dom->update();
    (void)recording.takeDraws();
    dom->render(dom->root().entity(), {0, 0}, {0, 0, 100, 80});
    return recording.takeDraws();
  }
  static std::vector<Draw> ofKind(const std::vector<Draw>& draws, DrawKind kind) {
    std::vector<Draw> kept;
    for (const Draw& draw : draws) {
      if (draw.kind == kind) {
        kept.push_back(draw);
      }
    }
    return kept;
  }

  // The order of these members counts: the context refers to the backend and the DOM to the
  // context, and members are destroyed in reverse order.
  std::shared_ptr<gfx::testing::RecordingRenderBackend> backend = std::make_shared<gfx::testing::RecordingRenderBackend>();
  gfx::testing::RecordingRenderContext recording{*backend};
  std::unique_ptr<detail::Dom> dom;
};

TEST_F(ContainerElementTest, WithoutPropsNothingIsDrawnAndTheClipIsTheBox) {
  const Element plain = container({});
  EXPECT_TRUE(ofKind(frame(), DrawKind::kFilteredMesh).empty());
  const auto& geometry = state(plain).geometry;
  // An empty outline would let the loop below pass without checking a point.
  ASSERT_FALSE(geometry.outline.empty());
  for (const gfx::Vector2<float>& point : geometry.outline) {
    EXPECT_TRUE((point.x == 0 || point.x == 40) && (point.y == 0 || point.y == 20)) << point.x << ", " << point.y;
  }
}

// The layout sizes every element, drawn or not (the rows of a long list out of view): the mesh
// waits for the element's first draw, and a later size reaches the next draw.
TEST_F(ContainerElementTest, TheMeshIsBuiltWhenTheElementIsDrawn) {
  Element element = container({{kProp<"borderRadius">, Any(4.0f)},
                               {kProp<"fillColor">, Any(gfx::Color4<float>{0, 0, 1, 1})}});
  // An update without a render: the size is known after it, but the outline is still empty.
  dom->update();
  EXPECT_TRUE(state(element).geometry.outline.empty());
  // The first width is the one the element already has and covers the first draw; the second
  // covers a resize after a mesh exists.
  for (const float width : {40.0f, 60.0f}) {
    SCOPED_TRACE(width);
    element.setWidth({width, Length::Unit::kPoints});
    const auto draws = ofKind(frame(), DrawKind::kFilteredMesh);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].params.tryGet<gfx::RoundedRectFilterParams>()->size, (gfx::Vector2<float>{width, 20}));
    // The third vertex is the corner opposite the origin, so it moves with the width from (40, 20)
    // to (60, 20).
    EXPECT_EQ(draws[0].positions[2], (gfx::Vector2<float>{width, 20}));
    EXPECT_FALSE(state(element).geometry.outline.empty());
  }
}

TEST_F(ContainerElementTest, SideAndCornerPropsStandInForTheGeneralOnes) {
  const Element element = container({{kProp<"borderWidth">, Any(1.0f)},
                                     {kProp<"borderWidthTop">, Any(2.0f)},
                                     {kProp<"borderRadius">, Any(8.0f)},
                                     {kProp<"borderRadiusBottomRight">, Any(0.0f)},
                                     {kProp<"fillColor">, Any(gfx::Color4<float>{0, 0, 1, 1})},
                                     {kProp<"borderColor">, Any(gfx::Color4<float>{1, 0, 0, 1})}});
  const auto draws = ofKind(frame(), DrawKind::kFilteredMesh);
  ASSERT_EQ(draws.size(), 1u);
  const auto* params = draws[0].params.tryGet<gfx::RoundedRectFilterParams>();
  ASSERT_NE(params, nullptr);
  // The top is the second of the four widths, and the bottom right the third of the four radii.
  // The radius of 0 must win over the general 8: a zero that was set is not the same as no value.
  EXPECT_EQ(params->borderWidths, (std::array<float, 4>{1, 2, 1, 1}));
  EXPECT_EQ(params->cornerRadii, (std::array<float, 4>{8, 8, 0, 8}));
  EXPECT_EQ(params->borderColor, (gfx::Color4<float>{1, 0, 0, 1}));
  EXPECT_EQ(params->size, (gfx::Vector2<float>{40, 20}));
  EXPECT_EQ(draws[0].color, (gfx::Color4<float>{0, 0, 1, 1}));
  EXPECT_EQ(draws[0].filter, state(element).roundedRectFilter);
  // The comparison above would also hold if both ids were 0, that is, with no filter at all.
  EXPECT_NE(draws[0].filter, 0u);
}

TEST_F(ContainerElementTest, BackdropBlurPasses) {
  struct Case {
    float blur;
    float fillAlpha;
    std::vector<float> sigmas;
  };
  // A blur of 0.005 is too small for a pass. From 6 the passes halve, 6, 3, 1.5, and stop before
  // 0.75, while 1 gives a single pass. An opaque fill hides the backdrop, so the last case blurs
  // nothing in spite of its 6.
  const Case cases[] = {
      {0.005f, 0.0f, {}}, {1.0f, 0.0f, {1.0f}}, {6.0f, 0.5f, {6.0f, 3.0f, 1.5f}}, {6.0f, 1.0f, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blur);
    // Without a new DOM the containers of earlier cases would be drawn again and add their passes.
    freshDom();
    container({{kProp<"backgroundBlur">, Any(c.blur)},
                                       {kProp<"fillColor">, Any(gfx::Color4<float>{1, 1, 1, c.fillAlpha})}});
    const std::vector<Draw> draws = frame();
    std::vector<float> sigmas;
    for (const Draw& draw : ofKind(draws, DrawKind::kFilteredMesh)) {
      // The container's fill may be a filtered mesh as well, so the type of the parameters tells
      // the blur passes from it.
      if (const auto* blur = draw.params.tryGet<gfx::BlurFilterParams>()) {
        EXPECT_EQ(blur->scaleX, blur->scaleY);
        sigmas.push_back(blur->scaleX);
        // A quad over the whole window, in window coordinates.
        EXPECT_EQ(draw.positions[2], recording.logicalSize());
      }
    }
    EXPECT_EQ(sigmas, c.sigmas);
    // The blur stays inside the outline: its stencil clip comes first.
    EXPECT_EQ(ofKind(draws, DrawKind::kStencilClip).empty(), c.sigmas.empty());
  }
}

TEST_F(ContainerElementTest, AColourChangeSchedulesNoResize) {
  Element element = container({{kProp<"borderWidth">, Any(1.0f)}});
  (void)frame();
  element.setProp(kProp<"borderColor">, Any(gfx::Color4<float>{0, 1, 0, 1}));
  // A colour is only a parameter of the draw: the renderer state is refreshed, but the mesh keeps
  // its shape. The border width at the end is the counterpart, as it does change the shape.
  EXPECT_FALSE(dom->registry().any_of<detail::Tags::RendererSizeInvalidated>(element.entity()));
  EXPECT_TRUE(dom->registry().any_of<detail::Tags::RendererStateInvalidated>(element.entity()));
  const auto draws = ofKind(frame(), DrawKind::kFilteredMesh);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].params.tryGet<gfx::RoundedRectFilterParams>()->borderColor, (gfx::Color4<float>{0, 1, 0, 1}));
  element.setProp(kProp<"borderWidthLeft">, Any(3.0f));
  EXPECT_TRUE(dom->registry().any_of<detail::Tags::RendererSizeInvalidated>(element.entity()));
}

// A container follows its background's props through its renderer, with no prop handlers of its
// own: a write that changes one, or its removal, redraws the background (and remakes its mesh for
// a shape), and any other prop leaves the renderer alone.
TEST_F(ContainerElementTest, BackgroundPropsInvalidateTheRendererWithoutHandlers) {
  // `redraws` expects the tag for the renderer's state, `reshapes` the one for its size, which
  // calls for a new mesh.
  struct Case {
    PropId prop;
    Any value;
    bool redraws;
    bool reshapes;
  };
  const Case cases[] = {
      {kProp<"fillColor">, Any(gfx::Color4<float>{1, 0, 0, 1}), true, false},
      {kProp<"backgroundBlur">, Any(2.0f), true, false},
      {kProp<"borderRadiusBottomRight">, Any(4.0f), true, true},
      {kProp<"borderWidthTop">, Any(2.0f), true, true},
      {kProp<"opacity">, Any(0.5f), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.prop));
    // The border colour gives the container a background from the start, and is the value written
    // again unchanged at the end of the pass.
    Element element = container({{kProp<"borderColor">, Any(gfx::Color4<float>{0, 0, 1, 1})}});
    EXPECT_FALSE(dom->registry().any_of<detail::PropSignals>(element.entity()));
    // Setting comes first, because the removal must find a value to take away in order to return
    // true.
    for (const bool removal : {false, true}) {
      SCOPED_TRACE(removal ? "removed" : "set");
      (void)frame();
      // The frame must have cleared the tag, or the checks below would see the one from the
      // previous write.
      ASSERT_FALSE(dom->registry().any_of<detail::Tags::RendererStateInvalidated>(element.entity()));
      if (removal) {
        EXPECT_TRUE(element.removeProp(c.prop));
      } else {
        element.setProp(c.prop, c.value);
      }
      EXPECT_EQ(dom->registry().any_of<detail::Tags::RendererStateInvalidated>(element.entity()), c.redraws);
      EXPECT_EQ(dom->registry().any_of<detail::Tags::RendererSizeInvalidated>(element.entity()), c.reshapes);
    }
    // The same value again changes nothing.
    (void)frame();
    element.setProp(kProp<"borderColor">, Any(gfx::Color4<float>{0, 0, 1, 1}));
    EXPECT_FALSE(dom->registry().any_of<detail::Tags::RendererStateInvalidated>(element.entity()));
  }
}

}  // namespace
}  // namespace fyrne::gui
