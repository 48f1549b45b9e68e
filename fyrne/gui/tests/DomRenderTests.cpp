#include <fyrne/gfx/DummyRenderBackend.h>
#include <fyrne/gfx/Image.h>
#include <fyrne/gui/ElementPrototype.h>
#include <fyrne/gui/Length.h>
#include <fyrne/gui/PropNames.h>
#include <fyrne/gui/detail/ElementImpl.h>

#include "dom/LayerState.h"
#include "registry/FrameRequest.h"
#include "registry/RenderStateSignals.h"
#include "registry/Tags.h"
#include "fyrne/gui/TransformState.h"
#include "registry/YogaNodeState.h"
#include "support/DomFixture.h"
#include "support/GpuFixture.h"
#include "support/RecordingRenderContext.h"
#include "support/WindowScreenshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace fyrne::gui {
namespace {

namespace Tags = detail::Tags;
using detail::GuiEntity;
using testing::kBoxTag;
using Vec = gfx::Vector2<float>;
using Rgba = gfx::Color4<int>;

// The colour the test renderer fills its element's box with.
struct Fill {
  gfx::Color4<float> color;
};

void fillBox(Element element, Vec size, gfx::Rect<float>, gfx::RenderContext* context) {
  gfx::Mesh2D mesh;
  mesh.addQuad({{0, 0}, {0, 0}, {255, 255, 255, 255}}, {{size.x, size.y}, {1, 1}, {255, 255, 255, 255}});
  context->setColor(element.registry()->get<Fill>(element.entity()).color);
  static_cast<void>(context->drawMesh(mesh, gfx::TextureRef{}));
}

void throwingDraw(Element, Vec, gfx::Rect<float>, gfx::RenderContext*) { throw std::runtime_error("renderer failed"); }

// Elements placed by hand in a tree whose root and body cover the whole target.
template <typename Base>
class PlacedTree : public Base {
protected:
  void setUpTree(gfx::RenderContext* target, Vec size) {
    this->db().template bindModule<testing::GuiModuleTag>("gui", &testing::dom_detail::bindDomTestModule);
    dom = std::make_unique<detail::Dom>(SystemContext{}, target);
    dom->setViewport(size, 1.0f);
    dom->update();  // the root's first layout, before the boxes are placed by hand
    for (GuiEntity entity : {dom->root().entity(), body().entity()}) {
      dom->registry().template get_or_emplace<detail::TransformState>(entity).size = size;
    }
    viewport = size;
  }

  Element body() { return dom->root().children().target(); }
  gui::detail::GuiRegistry& registry() { return dom->registry(); }
  detail::TransformState& transform(const Element& element) {
    return registry().template get<detail::TransformState>(element.entity());
  }

  // A box at `position` of `size`, filled with `color` when it has one.
  Element box(const Element& parent, const std::string& name, Vec position, Vec size,
              std::optional<gfx::Color4<float>> color = std::nullopt) {
    Element element = Element::create(&registry(), kBoxTag);
    element.setProp(static_cast<PropId>(StringId{"id"}.value), Any(name));
    parent.children().append(element);
    auto& state = registry().template get_or_emplace<detail::TransformState>(element.entity());
    state.position = position;
    state.size = size;
    if (color.has_value()) {
      registry().template emplace<Fill>(element.entity(), *color);
      drawWith(element, &fillBox);
    }
    return element;
  }
  void drawWith(const Element& element, decltype(ElementPrototype::Renderer::draw) draw) {
    ElementPrototype::Renderer renderer;
    renderer.draw = draw;
    registry().template emplace_or_replace<ElementPrototype::Renderer>(element.entity(), renderer);
  }
  void setOpacity(const Element& element, float opacity) {
    registry().template emplace_or_replace<detail::LayerState>(element.entity(), opacity);
  }
  void renderTree() {
    registry().template clear<Tags::Rendered>();
    dom->render(dom->root().entity(), {0, 0}, {0, 0, viewport.x, viewport.y});
  }
  YGNodeRef nodeOf(const Element& element) {
    return registry().template get<detail::YogaNodeState>(element.entity()).node();
  }
  bool rendered(const Element& element) { return registry().template any_of<Tags::Rendered>(element.entity()); }

  std::unique_ptr<detail::Dom> dom;
  Vec viewport;
};

// Draws through the SDL GPU back end into a window-less context of 64 x 48 pixels and reads
// layer 1 back; each frame is kept as a PNG among the test artefacts.
class DomRenderTest : public PlacedTree<gfx::testing::OffscreenContextTest> {
protected:
  static constexpr gfx::Color4<float> kRed{1, 0, 0, 1};
  static constexpr gfx::Color4<float> kGreen{0, 1, 0, 1};
  static constexpr gfx::Color4<float> kBlue{0, 0, 1, 1};

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(setUpContext({64, 48}));
    setUpTree(context, {64, 48});
  }
  void TearDown() override {
    dom.reset();
    OffscreenContextTest::TearDown();
  }

  // One frame of the tree over a white clear colour, read back and saved as "<name>.png".
  gfx::Image frame(const std::string& name) {
    context->beginFrame();
    context->resetState();
    context->setClearColor({1, 1, 1, 1});
    renderTree();
    context->endFrame();
    const gfx::Image image = renderAndRead();
    EXPECT_TRUE(gfx::testing::saveImageScreenshot(image, "dom-render-" + name));
    return image;
  }

  struct Probe {
    int x;
    int y;
    Rgba expected;
  };
  // Every probe within 2/255 per channel (alpha left out: the clear colour is opaque).
  static void expectPixels(const gfx::Image& image, const std::vector<Probe>& probes) {
    ASSERT_FALSE(image.empty());
    for (const Probe& probe : probes) {
      const auto at = static_cast<std::size_t>((probe.y * image.size.x + probe.x) * 4);
      const Rgba actual{image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], 255};
      const bool close = std::abs(actual.r - probe.expected.r) <= 2 && std::abs(actual.g - probe.expected.g) <= 2 &&
                         std::abs(actual.b - probe.expected.b) <= 2;
      EXPECT_TRUE(close) << "at (" << probe.x << ", " << probe.y << "): " << actual.r << " " << actual.g << " "
                         << actual.b << ", expected " << probe.expected.r << " " << probe.expected.g << " "
                         << probe.expected.b;
    }
  }
};

constexpr Rgba kWhitePixel{255, 255, 255, 255};
constexpr Rgba kRedPixel{255, 0, 0, 255};
constexpr Rgba kGreenPixel{0, 255, 0, 255};
constexpr Rgba kBluePixel{0, 0, 255, 255};

TEST_F(DomRenderTest, PlacesClipsAndOrdersElements) {
  struct Case {
    std::string name;
    std::function<void(Element)> build;  // under a fresh container covering the target
    std::vector<Probe> probes;
  };
  const std::vector<Case> cases = {
      {"later-siblings-on-top",
       [&](Element c) {
         box(c, "A", {0, 0}, {30, 30}, kRed);
         box(c, "B", {20, 20}, {30, 30}, kBlue);
       },
       {{10, 10, kRedPixel}, {25, 25, kBluePixel}, {45, 45, kBluePixel}, {55, 10, kWhitePixel}}},
      {"children-at-position-less-scroll",
       [&](Element c) {
         Element p = box(c, "P", {10, 10}, {40, 30});
         transform(p).scrollOffset = {5, 8};
         box(p, "K", {10, 10}, {4, 4}, kGreen);  // at 10 + 10 - 5, 10 + 10 - 8
       },
       {{15, 12, kGreenPixel}, {18, 15, kGreenPixel}, {19, 16, kWhitePixel}, {14, 12, kWhitePixel}}},
      {"a-clipping-parent-cuts-its-child",
       [&](Element c) {
         Element p = box(c, "P", {10, 10}, {20, 20}, kBlue);
         transform(p).clipsChildren = true;
         box(p, "K", {10, 10}, {30, 30}, kRed);
       },
       {{15, 15, kBluePixel}, {25, 25, kRedPixel}, {29, 29, kRedPixel}, {31, 31, kWhitePixel}, {35, 25, kWhitePixel}}},
      {"pass-through-children-in-the-parent-content",
       [&](Element c) {
         Element p = box(c, "P", {20, 0}, {40, 40});
         Element pass = box(p, "pass", {10, 10}, {10, 10});
         registry().emplace<Tags::PassThrough>(pass.entity());
         box(pass, "K", {0, 0}, {5, 5}, kGreen);  // relative to P's content: at (20, 0)
       },
       {{22, 2, kGreenPixel}, {32, 12, kWhitePixel}}},
      {"opacity-half-red-over-white",
       [&](Element c) { setOpacity(box(c, "A", {0, 0}, {20, 20}, kRed), 0.5f); },
       {{10, 10, {255, 128, 128, 255}}, {30, 10, kWhitePixel}}},
      {"opacity-half-in-half",
       [&](Element c) {
         Element outer = box(c, "O", {0, 0}, {40, 40}, kBlue);
         setOpacity(outer, 0.5f);
         setOpacity(box(outer, "I", {0, 0}, {20, 20}, kRed), 0.5f);
       },
       // Inner: red at 0.5 over the outer's blue, then the whole at 0.5 over white.
       {{10, 10, {191, 128, 191, 255}}, {30, 30, {128, 128, 255, 255}}, {50, 10, kWhitePixel}}},
  };
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Element holder = box(body(), "holder" + std::to_string(made++), {0, 0}, {64, 48});
    c.build(holder);
    expectPixels(frame(c.name), c.probes);
    registry().emplace<Tags::Undisplayed>(holder.entity());
  }
}

TEST_F(DomRenderTest, ElementsScrolledOutOfTheirClipAreNotDrawnAndHearSo) {
  // Laid out by the DOM's updates: a view of 64 x 20 that hides its overflow, a row of 64 x 10.
  Element view = box(body(), "view", {0, 0}, {0, 0});
  Element row = box(view, "row", {0, 0}, {0, 0}, kRed);
  YGNodeStyleSetWidth(nodeOf(view), 64);
  YGNodeStyleSetHeight(nodeOf(view), 20);
  YGNodeStyleSetOverflow(nodeOf(view), YGOverflowHidden);
  YGNodeStyleSetWidth(nodeOf(row), 64);
  YGNodeStyleSetHeight(nodeOf(row), 10);
  dom->update();
  ASSERT_TRUE(transform(view).clipsChildren);
  std::vector<std::string> heard;
  registry().emplace<detail::RenderStateSignals>(row.entity());
  registry().get<detail::RenderStateSignals>(row.entity()).listeners.push_back([&](Element element, bool shown) {
    heard.push_back(element.id() + (shown ? " shown" : " hidden"));
  });
  expectPixels(frame("row-visible"), {{5, 5, kRedPixel}});
  dom->update();
  transform(view).scrollOffset = {0, 12};
  expectPixels(frame("row-scrolled-out"), {{5, 5, kWhitePixel}});
  EXPECT_FALSE(rendered(row));
  EXPECT_TRUE(rendered(view));
  dom->update();
  EXPECT_EQ(heard, (std::vector<std::string>{"row shown", "row hidden"}));
}

TEST_F(DomRenderTest, LayersRunOutAfterSevenNestedOpacities) {
  // Each element at 0.9 over its parent's box; the innermost is green.
  Element at = body();
  std::vector<Element> chain;
  for (int i = 0; i < 8; ++i) {
    at = box(at, "E" + std::to_string(i), {0, 0}, {32, 32}, i == 7 ? kGreen : kRed);
    setOpacity(at, 0.9f);
    chain.push_back(at);
  }
  std::vector<std::uint32_t> layers;
  drawWith(chain.back(), [](Element, Vec, gfx::Rect<float>, gfx::RenderContext* target) {
    gfx::Mesh2D mesh;
    mesh.addQuad({{0, 0}, {0, 0}, {0, 255, 0, 255}}, {{32, 32}, {1, 1}, {0, 255, 0, 255}});
    target->setColor({0, 1, 0, 1});
    static_cast<void>(target->drawMesh(mesh, gfx::TextureRef{}));
    // The innermost draws straight into the seventh element's layer.
    EXPECT_EQ(target->currentLayer().id, 8u);
  });
  // The green of the innermost is opaque in layer 8; each layer composes at 0.9 over the one
  // below, which holds red (layers 2 to 7) or the white of the window, each result stored in
  // 8 bits.
  Rgba expected{0, 255, 0, 255};
  for (int below = 7; below >= 1; --below) {
    const int under = below == 1 ? 255 : 0;
    const auto compose = [](int over, int back) { return static_cast<int>(0.9 * over + 0.1 * back); };
    expected = {compose(expected.r, 255), compose(expected.g, under), compose(expected.b, under), 255};
  }
  expectPixels(frame("eight-nested-opacities"), {{16, 16, expected}, {40, 40, kWhitePixel}});
  EXPECT_TRUE(rendered(chain.back()));
}

// Shaped clips go through the stencil, whose stack holds 32 entries, two per nested clip: 16 clips.
void clipToShape(Element element, gfx::RenderContext* context) {
  const Vec size = element.registry()->get<detail::TransformState>(element.entity()).size;
  gfx::Mesh2D shape;
  shape.addQuad({{0, 0}, {0, 0}, {255, 255, 255, 255}}, {{size.x, size.y}, {1, 1}, {255, 255, 255, 255}});
  static_cast<void>(context->pushStencilClip(shape, false));
}

TEST_F(DomRenderTest, DeepClipsStopAtTheStencilStackWithoutFailing) {
  // C0 to C14 are 40 wide, C15 (the 16th clip) 30, C16 to C38 20; the innermost C39 fills 40.
  // Boxes clip through the clip rectangle, as deep as they nest; shapes through the stencil,
  // where clips past the 16th are refused, so the innermost shows up to the 16th clip's edge.
  for (const bool shaped : {false, true}) {
    SCOPED_TRACE(shaped ? "shapes" : "boxes");
    Element at = box(body(), shaped ? "shaped" : "boxed", {0, 0}, {64, 48});
    const Element holder = at;
    for (int i = 0; i < 40; ++i) {
      const float width = i < 15 ? 40.0f : i == 15 ? 30.0f : i < 39 ? 20.0f : 40.0f;
      at = box(at, "C" + std::to_string(i), {0, 0}, {width, 40}, i == 39 ? std::optional(kRed) : std::nullopt);
      transform(at).clipsChildren = true;
      if (shaped && i < 39) {
        ElementPrototype::Renderer renderer;
        renderer.clipChildren = &clipToShape;
        registry().emplace_or_replace<ElementPrototype::Renderer>(at.entity(), renderer);
      }
    }
    const gfx::Image image = frame(shaped ? "forty-nested-shaped-clips" : "forty-nested-clips");
    EXPECT_TRUE(rendered(at));
    expectPixels(image, {{10, 20, kRedPixel}, {25, 20, shaped ? kRedPixel : kWhitePixel}, {35, 20, kWhitePixel}});
    registry().emplace<Tags::Undisplayed>(holder.entity());
  }
}

TEST_F(DomRenderTest, RotatedElementsCullTheirChildrenByTheMappedClip) {
  Element clipper = box(body(), "clip", {0, 0}, {40, 40});
  transform(clipper).clipsChildren = true;
  Element turned = box(clipper, "turned", {40, 0}, {40, 40});
  transform(turned).localTransform = gfx::Matrix3{{0, 1, 0, -1, 0, 0, 0, 0, 1}};  // 90 degrees
  // The turned content: local (x, y) lands at (40 - y, x); the clip (0..40, 0..40) maps to
  // local x 0..40, y 0..40.
  const Element inside = box(turned, "inside", {5, 5}, {10, 10}, kBlue);     // at (25..35, 5..15)
  const Element outside = box(turned, "outside", {5, 45}, {10, 10}, kRed);  // at (-15..-5, 5..15)
  expectPixels(frame("rotated"), {{30, 10, kBluePixel}, {10, 10, kWhitePixel}});
  EXPECT_TRUE(rendered(inside));
  EXPECT_FALSE(rendered(outside));
}

// Frames recorded as the window records them, with the damage the DOM recorded since the frame
// before: drawn in part over that frame's image, each must equal the same frame drawn whole.
class DomDamageTest : public DomRenderTest {
protected:
  struct Drawn {
    gfx::Image inPart;
    gfx::Image whole;
    gfx::RenderCounters counters;
    gfx::DamageRegion damage;
  };

  // One frame with the damage recorded since the last one, drawn in part and then whole; a
  // difference fails the test unless `mayDiffer`.
  Drawn damagedFrame(const std::string& name, bool mayDiffer = false) {
    detail::beginFrameRecording(registry());
    context->beginFrame();
    context->resetState();
    context->setClearColor({1, 1, 1, 1});
    renderTree();
    Drawn drawn;
    drawn.damage = detail::endFrameRecording(registry());
    context->setFrameDamage(drawn.damage);
    context->endFrame();
    drawn.inPart = renderAndRead();
    drawn.counters = context->renderCounters();
    context->invalidateRetainedImage();
    drawn.whole = renderAndRead();
    if (drawn.inPart.pixels != drawn.whole.pixels && !mayDiffer) {
      std::string rects;
      for (const gfx::PixelRect& r : drawn.damage.rects()) {
        rects += " (" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                 std::to_string(r.bottom) + ")";
      }
      ADD_FAILURE() << name << " differs; damage" << rects << (drawn.damage.isWhole() ? " whole" : "") << " passes "
                    << drawn.counters.passes << " pixels " << drawn.counters.drawnPixels;
      EXPECT_TRUE(gfx::testing::saveImageScreenshot(drawn.inPart, "dom-damage-" + name + "-in-part"));
      EXPECT_TRUE(gfx::testing::saveImageScreenshot(drawn.whole, "dom-damage-" + name + "-whole"));
    }
    return drawn;
  }
  // A new colour for the element's renderer, told as renderers are (the frame update would have
  // taken an earlier mark).
  void repaint(const Element& element, gfx::Color4<float> color) {
    registry().get<Fill>(element.entity()).color = color;
    registry().remove<Tags::RendererStateInvalidated>(element.entity());
    detail::ElementImpl::invalidateRenderer(element, 0, false);
  }
};

TEST_F(DomDamageTest, EachKindOfChangeDamagesWhereItShowsAndAFrameDrawnInPartEqualsItDrawnWhole) {
  struct Case {
    std::string name;
    std::function<void(Element holder)> change;  // the holder has A (red) and B (blue) and a clipping P with K
    float opacityOfP = 1.0f;
  };
  const std::vector<Case> cases = {
      {"a-renderer-state", [&](Element h) { repaint(h.children().front(), kGreen); }},
      {"moved-by-its-own-transform",
       [&](Element h) {
         const Element a = h.children().front();
         registry().emplace_or_replace<Tags::LocalTransformInvalidated>(a.entity());
         transform(a).localTransform = gfx::Matrix3{{1, 0, 0, 0, 1, 0, 9, 4, 1}};
       }},
      {"undisplayed", [&](Element h) { registry().emplace<Tags::Undisplayed>(h.children().front().entity()); }},
      {"appended", [&](Element h) { box(h, "new", {30, 30}, {6, 6}, kGreen); }},
      {"removed", [&](Element h) { EXPECT_TRUE(Element(h.children().front()).removeFromParent()); }},
      {"inside-a-clipping-parent-moving-out",
       [&](Element h) {
         const Element k = h.children().back().children().front();
         registry().emplace_or_replace<Tags::LocalTransformInvalidated>(k.entity());
         transform(k).localTransform = gfx::Matrix3{{1, 0, 0, 0, 1, 0, 8, 0, 1}};
       }},
      {"inside-a-half-transparent-parent", [&](Element h) { repaint(h.children().back().children().front(), kGreen); },
       0.5f},
  };
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Element holder = box(body(), "holder" + std::to_string(made++), {0, 0}, {64, 48});
    box(holder, "A", {4, 4}, {10, 10}, kRed);
    box(holder, "B", {40, 30}, {10, 10}, kBlue);
    Element p = box(holder, "P", {20, 4}, {16, 16}, gfx::Color4<float>{0.9f, 0.9f, 0.2f, 1});
    transform(p).clipsChildren = true;
    if (c.opacityOfP < 1.0f) {
      setOpacity(p, c.opacityOfP);
    }
    box(p, "K", {4, 4}, {8, 8}, kRed);
    (void)damagedFrame(c.name + "-before");
    c.change(holder);
    const Drawn drawn = damagedFrame(c.name);
    EXPECT_FALSE(drawn.damage.isWhole());
    EXPECT_EQ(drawn.counters.passes, 1u);
    EXPECT_LT(drawn.counters.drawnPixels, 64u * 48u / 4u) << "only what changed was drawn again";
    registry().emplace<Tags::Undisplayed>(holder.entity());
    (void)damagedFrame(c.name + "-after");
  }
}

TEST_F(DomDamageTest, LayoutAndScrollingDamageWhatTheyMove) {
  // Laid out by the DOM: a column of two rows in a view that hides its overflow and scrolls.
  Element view = box(body(), "view", {0, 0}, {0, 0});
  Element first = box(view, "first", {0, 0}, {0, 0}, kRed);
  Element second = box(view, "second", {0, 0}, {0, 0}, kBlue);
  YGNodeStyleSetWidth(nodeOf(view), 40);
  YGNodeStyleSetHeight(nodeOf(view), 30);
  YGNodeStyleSetOverflow(nodeOf(view), YGOverflowHidden);
  for (const Element& row : {first, second}) {
    YGNodeStyleSetWidth(nodeOf(row), 40);
    YGNodeStyleSetHeight(nodeOf(row), 20);
  }
  registry().emplace<Tags::Scrollable>(view.entity());
  dom->update();
  (void)damagedFrame("laid-out");

  // The first row grows: the second moves down.
  YGNodeStyleSetHeight(nodeOf(first), 24);
  dom->update();
  ASSERT_EQ(transform(second).position.y, 24.0f);
  Drawn drawn = damagedFrame("second-row-moved");
  EXPECT_FALSE(drawn.damage.isWhole());
  EXPECT_LT(drawn.counters.drawnPixels, 64u * 48u / 2u);

  // Scrolled by 6 points: the view's content moves within it.
  view.setScrollOffset({0, 6}, true);
  dom->update();
  ASSERT_EQ(transform(view).scrollOffset.y, 6.0f);
  drawn = damagedFrame("scrolled");
  EXPECT_FALSE(drawn.damage.isWhole());
  EXPECT_LT(drawn.counters.drawnPixels, 64u * 48u / 2u);

  // Without damage, a change does not show: what the comparison is there to see.
  registry().get<Fill>(second.entity()).color = kGreen;
  EXPECT_FALSE(detail::frameDue(registry(), 0));
  drawn = damagedFrame("unmarked", true);
  EXPECT_EQ(drawn.counters.passes, 0u);
  EXPECT_NE(drawn.inPart.pixels, drawn.whole.pixels);
}

// A progress bar's width set as a share of its track: a step that leaves its pixels as they are
// draws no frame; one that moves its end by a pixel draws that.
TEST_F(DomDamageTest, ABarGrowingByLessThanAPixelAsksForNoFrame) {
  Element track = box(body(), "track", {0, 0}, {0, 0});
  Element bar = box(track, "bar", {0, 0}, {0, 0}, kBlue);
  YGNodeStyleSetWidth(nodeOf(track), 40);
  YGNodeStyleSetHeight(nodeOf(track), 6);
  bar.setProp(detail::kProp<"height">, Any(Length{6, Length::Unit::kPoints}));
  bar.setProp(detail::kProp<"width">, Any(Length{50, Length::Unit::kPercentage}));
  dom->update();
  (void)damagedFrame("bar-at-half");
  ASSERT_EQ(transform(bar).size.x, 20.0f);
  for (const float share : {50.2f, 50.6f, 51.1f}) {
    SCOPED_TRACE(share);
    bar.setProp(detail::kProp<"width">, Any(Length{share, Length::Unit::kPercentage}));
    dom->update();
    EXPECT_EQ(transform(bar).size.x, 20.0f);
    EXPECT_FALSE(detail::frameDue(registry(), 0)) << "the bar's pixels stay";
  }
  bar.setProp(detail::kProp<"width">, Any(Length{52.6f, Length::Unit::kPercentage}));
  dom->update();
  ASSERT_EQ(transform(bar).size.x, 21.0f);
  EXPECT_TRUE(detail::frameDue(registry(), 0));
  const Drawn drawn = damagedFrame("bar-a-pixel-longer");
  EXPECT_EQ(drawn.counters.passes, 1u);
  EXPECT_LT(drawn.counters.drawnPixels, 64u * 48u / 8u);
}

TEST_F(DomDamageTest, AChangeAsksForAFrameOnlyWhereItCanShow) {
  Element shown = box(body(), "shown", {4, 4}, {10, 10}, kRed);
  Element hidden = box(body(), "hidden", {20, 4}, {10, 10}, kBlue);
  registry().emplace<Tags::Undisplayed>(hidden.entity());
  (void)damagedFrame("first");
  EXPECT_FALSE(detail::frameDue(registry(), 0));
  repaint(hidden, kGreen);
  EXPECT_FALSE(detail::frameDue(registry(), 0)) << "an undisplayed element draws nothing";
  repaint(shown, kGreen);
  EXPECT_TRUE(detail::frameDue(registry(), 0));
  const Drawn drawn = damagedFrame("repainted");
  EXPECT_EQ(drawn.counters.passes, 1u);
  EXPECT_FALSE(detail::frameDue(registry(), 0));
  // A change while the frame is being drawn, to an element it drew already, goes to the next one.
  detail::beginFrameRecording(registry());
  context->beginFrame();
  context->resetState();
  renderTree();
  repaint(shown, kBlue);
  EXPECT_TRUE(detail::endFrameRecording(registry()).empty());
  context->endFrame();
  EXPECT_TRUE(detail::frameDue(registry(), 0));
  const Drawn next = damagedFrame("repainted-while-drawn");
  EXPECT_EQ(next.counters.passes, 1u);
}

// Over a recording context, whose state stack shows unpaired pushes.
class DomRenderStateTest : public PlacedTree<fyrne::testing::TypeDbTest> {
protected:
  void SetUp() override {
    TypeDbTest::SetUp();
    bindCore();
    setUpTree(&recording, {64, 48});
  }
  void TearDown() override {
    dom.reset();
    TypeDbTest::TearDown();
  }
  gfx::DummyRenderBackend backend;
  gfx::testing::RecordingRenderContext recording{backend};
};

TEST_F(DomRenderStateTest, AThrowingRendererLeavesTheStateStackBalanced) {
  Element outer = box(body(), "outer", {0, 0}, {30, 30});
  setOpacity(outer, 0.5f);
  transform(outer).clipsChildren = true;
  const Element failing = box(outer, "failing", {0, 0}, {10, 10});
  drawWith(failing, &throwingDraw);
  EXPECT_THROW(renderTree(), std::runtime_error);
  EXPECT_EQ(recording.stackDepth(), 0u);
}

}  // namespace
}  // namespace fyrne::gui
