#include <gtest/gtest.h>

#include <SDL3/SDL_properties.h>
#include <SDL3/SDL_video.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fyrne/gfx/DamageRegion.h"
#include "fyrne/gfx/FilterParams.h"
#include "fyrne/gfx/Image.h"
#include "fyrne/gfx/sdl/SDLRenderContext.h"
#include "support/AnonymousTypeId.h"
#include "support/FontFixture.h"
#include "support/GpuFixture.h"
#include "support/Matrices.h"
#include "support/TimeScale.h"
#include "support/WindowScreenshot.h"

namespace fyrne::gfx {
namespace {

using testing::anonymousId;
using Rgba = Color4<int>;

// An axis-aligned quad in logical units with texture coordinates 0 to 1.
Mesh2D quad(float x0, float y0, float x1, float y1) {
  Mesh2D mesh;
  mesh.addQuad({{x0, y0}, {0, 0}, {255, 255, 255, 255}}, {{x1, y1}, {1, 1}, {255, 255, 255, 255}});
  return mesh;
}

// A filled circle of 64 segments around (cx, cy).
Mesh2D circle(float cx, float cy, float radius) {
  constexpr std::uint32_t kSegments = 64;
  const Color4<unsigned char> white{255, 255, 255, 255};
  Mesh2D mesh;
  mesh.vertices.push_back({{cx, cy}, {0, 0}, white});
  for (std::uint32_t i = 0; i < kSegments; ++i) {
    const double angle = 2.0 * std::numbers::pi * i / kSegments;
    mesh.vertices.push_back({{cx + radius * static_cast<float>(std::cos(angle)),
                              cy + radius * static_cast<float>(std::sin(angle))},
                             {0, 0},
                             white});
    mesh.indices.insert(mesh.indices.end(), {0, 1 + i, 1 + (i + 1) % kSegments});
  }
  return mesh;
}

// A clip-space quad at depth z for the 3D filter.
Mesh3D quad3D(float z) {
  using V = Mesh3D::VertexType;
  const Color4<unsigned char> white{255, 255, 255, 255};
  Mesh3D mesh;
  mesh.vertices = {V{{-1, 1, z}, {0, 0}, white}, V{{1, 1, z}, {1, 0}, white}, V{{1, -1, z}, {1, 1}, white},
                   V{{-1, -1, z}, {0, 1}, white}};
  mesh.indices = {0, 1, 2, 0, 2, 3};
  return mesh;
}

// A context without a window (device in debug mode) that renders 64 x 48 pixels and reads
// layer 1 back.
class FrameRenderTest : public testing::OffscreenContextTest {
protected:
  static constexpr Color4<float> kRed{1, 0, 0, 1};
  static constexpr Color4<float> kGreen{0, 1, 0, 1};
  static constexpr Color4<float> kBlue{0, 0, 1, 1};

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(setUpContext({64, 48}));
    context->setClearColor({0, 0, 0, 1});
  }

  // Ends the frame being recorded, renders it and reads layer 1 back.
  Image finish() {
    context->endFrame();
    return renderAndRead();
  }
  static Rgba pixel(const Image& image, int x, int y) {
    const auto at = static_cast<std::size_t>((y * image.size.x + x) * 4);
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
  }
  struct Probe {
    int x;
    int y;
    Rgba expected;
  };
  // Every probe within 1/255 per channel.
  static void expectPixels(const Image& image, const std::vector<Probe>& probes) {
    ASSERT_FALSE(image.empty());
    for (const Probe& probe : probes) {
      const Rgba actual = pixel(image, probe.x, probe.y);
      const bool close = std::abs(actual.r - probe.expected.r) <= 1 && std::abs(actual.g - probe.expected.g) <= 1 &&
                         std::abs(actual.b - probe.expected.b) <= 1 && std::abs(actual.a - probe.expected.a) <= 1;
      EXPECT_TRUE(close) << "at (" << probe.x << ", " << probe.y << "): " << actual.r << " " << actual.g << " "
                         << actual.b << " " << actual.a << ", expected " << probe.expected.r << " "
                         << probe.expected.g << " " << probe.expected.b << " " << probe.expected.a;
    }
  }
  void fill(Color4<float> color, const Mesh2D& mesh, TextureRef texture = TextureRef{}) {
    context->setColor(color);
    ASSERT_TRUE(context->drawMesh(mesh, texture));
  }
  Mesh2D whole() const { return quad(0, 0, 64, 48); }
};

constexpr Rgba kBlackPixel{0, 0, 0, 255};
constexpr Rgba kRedPixel{255, 0, 0, 255};
constexpr Rgba kGreenPixel{0, 255, 0, 255};
constexpr Rgba kBluePixel{0, 0, 255, 255};

TEST_F(FrameRenderTest, AnEmptyFrameClearsAndRendersAgainWithoutUploading) {
  context->setClearColor({0.2F, 0.4F, 0.6F, 1});
  context->beginFrame();
  const Image first = finish();
  expectPixels(first, {{0, 0, {51, 102, 153, 255}}, {63, 47, {51, 102, 153, 255}}});
  // Only the 2D buffer holds data: the full-screen quad.
  EXPECT_EQ(context->renderCounters().uploads, 1U);
  EXPECT_EQ(context->renderCounters().uploadedBytes, 4U * 20U + 6U * 4U);
  EXPECT_EQ(context->renderCounters().commandBuffers, 2U);

  const Image second = renderAndRead();
  EXPECT_EQ(second.pixels, first.pixels);
  EXPECT_EQ(context->renderCounters().uploads, 0U);
  EXPECT_EQ(context->renderCounters().commandBuffers, 1U);
}

TEST_F(FrameRenderTest, FillsBlendsAndTextures) {
  const std::uint8_t greenTexel[] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
  const TextureRef rgba = *backend->createTexture({greenTexel, {2, 2}, kPixelFormatRGBA8});
  const std::uint8_t coverage[] = {128, 128, 128, 128};
  const TextureRef single = *backend->createTexture({coverage, {2, 2}, kPixelFormatR8});
  struct Case {
    std::string name;
    std::function<void()> draw;
    std::vector<Probe> probes;
  };
  const std::vector<Case> cases = {
      {"opaque rectangles",
       [&] {
         fill(kRed, quad(10, 10, 30, 30));
         fill(kBlue, quad(40, 10, 50, 20));
       },
       {{10, 10, kRedPixel}, {29, 29, kRedPixel}, {30, 30, kBlackPixel}, {9, 10, kBlackPixel}, {45, 15, kBluePixel}}},
      {"half-transparent over opaque",
       [&] {
         fill(kBlue, whole());
         fill({1, 0, 0, 0.5F}, quad(0, 0, 32, 48));
       },
       {{10, 10, {128, 0, 128, 255}}, {40, 10, kBluePixel}}},
      {"blend mode 0 replaces",
       [&] {
         fill(kBlue, whole());
         context->setBlendMode(0);
         fill({1, 0, 0, 0.5F}, quad(0, 0, 32, 48));
       },
       {{10, 10, {128, 0, 0, 128}}, {40, 10, kBluePixel}}},
      {"RGBA texture", [&] { fill({1, 1, 1, 1}, quad(8, 8, 24, 24), rgba); }, {{16, 16, kGreenPixel}}},
      {"one-channel texture", [&] { fill({1, 1, 1, 1}, quad(8, 8, 24, 24), single); },
       {{16, 16, {128, 128, 128, 255}}, {4, 4, kBlackPixel}}},
      {"a nearer 3D quad hides a farther one",
       [&] {
         context->setBlendMode(0);
         context->setColor(kRed);
         ASSERT_TRUE(context->drawMesh3D(quad3D(0.25F), Matrix4::identity(), backend->mesh3dFilterId(), TextureRef{}));
         context->setColor(kGreen);
         ASSERT_TRUE(context->drawMesh3D(quad3D(0.75F), Matrix4::identity(), backend->mesh3dFilterId(), TextureRef{}));
       },
       {{32, 24, kRedPixel}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    context->beginFrame();
    c.draw();
    expectPixels(finish(), c.probes);
  }

  // A draw whose texture is gone by the time it renders is skipped.
  context->beginFrame();
  fill(kRed, quad(0, 0, 20, 20));
  fill({1, 1, 1, 1}, quad(0, 0, 20, 20), rgba);
  context->endFrame();
  backend->destroyTexture(rgba);
  backend->releasePendingResources();
  expectPixels(renderAndRead(), {{10, 10, kRedPixel}});
  backend->destroyTexture(single);
}

TEST_F(FrameRenderTest, DrawsThatCannotSampleTheirTextureAreSkipped) {
  // A texture created without pixels has no GPU texture until it is updated.
  const TextureRef empty = *backend->createTexture({nullptr, {4, 4}, kPixelFormatRGBA8});
  const std::uint32_t blur = *backend->registerFilter(anonymousId<BlurFilterParams>());
  context->beginFrame();
  fill(kRed, quad(0, 0, 20, 20));
  context->setColor({1, 1, 1, 1});
  ASSERT_TRUE(context->drawFilteredMesh(quad(0, 0, 20, 20), empty, blur));
  // The mesh filter draws untextured instead.
  fill(kBlue, quad(30, 0, 40, 10), empty);
  expectPixels(finish(), {{10, 10, kRedPixel}, {35, 5, kBluePixel}});
  backend->destroyTexture(empty);
}

TEST_F(FrameRenderTest, ScissorsAreScaledTruncatedAndCutToTheTarget) {
  context->setContentScale(1.5F);
  context->beginFrame();
  context->setClipRect({{5, 5}, {10, 10}});  // pixels 7.5 -> 7 to 7 + 15
  fill(kRed, whole());
  expectPixels(finish(), {{7, 7, kRedPixel}, {6, 7, kBlackPixel}, {7, 6, kBlackPixel}, {21, 21, kRedPixel},
                          {22, 21, kBlackPixel}, {21, 22, kBlackPixel}});

  // Beyond the window on every side: clipped to the window, not a failure.
  context->beginFrame();
  context->setClipRect({{-10, -10}, {1000, 1000}});
  fill(kRed, whole());
  expectPixels(finish(), {{0, 0, kRedPixel}, {63, 47, kRedPixel}});
  context->beginFrame();
  context->setClipRect({{30, 20}, {1000, 1000}});
  fill(kRed, whole());
  expectPixels(finish(), {{44, 29, kBlackPixel}, {45, 30, kRedPixel}, {63, 47, kRedPixel}});
}

TEST_F(FrameRenderTest, StencilClipsShowOnlyInsideTheirShapes) {
  // (12, 12) lies inside the circle's bounding square but outside the circle.
  context->beginFrame();
  ASSERT_TRUE(context->setStencilClip(circle(20, 20, 10), false));
  fill(kRed, whole());
  expectPixels(finish(), {{20, 20, kRedPixel}, {12, 12, kBlackPixel}, {29, 20, kRedPixel}, {40, 40, kBlackPixel}});

  context->beginFrame();
  ASSERT_TRUE(context->setStencilClip(circle(20, 20, 10), true));
  fill(kRed, whole());
  expectPixels(finish(), {{20, 20, kBlackPixel}, {12, 12, kRedPixel}, {40, 40, kRedPixel}});

  // A second circle intersects; popping the state brings the first clip back.
  context->beginFrame();
  ASSERT_TRUE(context->setStencilClip(circle(20, 20, 10), false));
  context->pushState();
  ASSERT_TRUE(context->pushStencilClip(circle(30, 20, 10), false));
  fill(kRed, whole());
  context->popState();
  fill(kGreen, quad(0, 0, 20, 48));
  expectPixels(finish(),
               {{25, 20, kRedPixel}, {36, 20, kBlackPixel}, {14, 20, kGreenPixel}, {5, 20, kBlackPixel}});
}

// Nested clips, a child's clip popped before the next, an inverted one, a layer switched to and
// from under a clip, and the clip state emptied by a pop: each draw shows exactly where the clips
// in force let it through (the steps of each clip change only the pixels that matter to it).
TEST_F(FrameRenderTest, NestedStencilClipsRestoreTheClipsBelowThemWhereverTheyChangedTheStencil) {
  struct Circle {
    float x;
    float y;
    float r;
    bool inside(float px, float py) const { return (px - x) * (px - x) + (py - y) * (py - y) < r * r; }
    bool near(float px, float py) const {
      return std::abs(std::sqrt((px - x) * (px - x) + (py - y) * (py - y)) - r) < 1.5F;
    }
  };
  const Circle a{32, 24, 20};
  const Circle b{20, 24, 10};
  const Circle c{44, 24, 10};
  const Circle d{30, 30, 8};
  context->beginFrame();
  context->pushState();
  ASSERT_TRUE(context->pushStencilClip(circle(a.x, a.y, a.r), false));
  context->pushState();
  ASSERT_TRUE(context->pushStencilClip(circle(b.x, b.y, b.r), false));
  fill(kRed, quad(0, 0, 64, 16));  // A and B
  context->popState();
  context->pushState();
  ASSERT_TRUE(context->pushStencilClip(circle(c.x, c.y, c.r), true));
  fill(kGreen, quad(0, 16, 64, 32));  // A but C
  context->popState();
  // A layer drawn under A: its pass sets the clip up again; back on layer 1 as well.
  ASSERT_TRUE(context->pushLayer());
  context->pushState();
  ASSERT_TRUE(context->pushStencilClip(circle(d.x, d.y, d.r), false));
  fill({1, 1, 0, 1}, quad(0, 0, 64, 48));  // A and D, in layer 2
  context->popState();
  ASSERT_TRUE(context->popLayer());
  fill(kBlue, quad(0, 32, 64, 48));  // A
  context->popState();
  fill({1, 1, 1, 1}, quad(0, 0, 4, 48));  // no clip
  const Image image = finish();
  ASSERT_FALSE(image.empty());
  int probed = 0;
  for (int y = 1; y < 48; y += 2) {
    for (int x = 1; x < 64; x += 2) {
      const float px = static_cast<float>(x) + 0.5F;
      const float py = static_cast<float>(y) + 0.5F;
      if (a.near(px, py) || b.near(px, py) || c.near(px, py)) {
        continue;
      }
      Rgba expected = kBlackPixel;
      if (x < 4) {
        expected = {255, 255, 255, 255};
      } else if (py < 16 && a.inside(px, py) && b.inside(px, py)) {
        expected = kRedPixel;
      } else if (py >= 16 && py < 32 && a.inside(px, py) && !c.inside(px, py)) {
        expected = kGreenPixel;
      } else if (py >= 32 && a.inside(px, py)) {
        expected = kBluePixel;
      }
      SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
      expectPixels(image, {{x, y, expected}});
      ++probed;
    }
  }
  EXPECT_GT(probed, 500);
}

// A box clipped through the clip rectangle lets through the pixels a stencil clip of the same box
// lets through: the frames match pixel for pixel, at fractional scales and offsets, within a clip
// rectangle in force; a turned box goes through the stencil.
TEST_F(FrameRenderTest, BoxesClipLikeStencilShapesOfTheSameBox) {
  struct Case {
    std::string name;
    float scale;
    Vector2<float> offset;
    Rect<float> box;
    std::optional<Rect<float>> outer;
  };
  const std::vector<Case> cases = {
      {"whole-pixels", 1, {4, 4}, {{2, 3}, {20, 10}}, std::nullopt},
      {"fractional-edges", 1, {0.3F, 0.7F}, {{2.5F, 3.49F}, {20.2F, 10.51F}}, std::nullopt},
      {"at-1.25", 1.25F, {3.3F, 1.1F}, {{2.2F, 1.1F}, {20, 10}}, std::nullopt},
      {"within-a-clip-rectangle", 1.5F, {1, 1}, {{2, 2}, {30, 20}}, Rect<float>{{10.1F, 5}, {8.7F, 40}}},
      {"partly-off-the-target", 1, {-5, -3}, {{0, 0}, {30, 20}}, std::nullopt},
      {"empty", 1, {0, 0}, {{5, 5}, {0, 10}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    context->setContentScale(c.scale);
    std::vector<Image> images;
    for (const bool byStencil : {false, true}) {
      context->beginFrame();
      if (c.outer) {
        context->setClipRect(*c.outer);
      }
      context->setTransform(testing::translation(c.offset.x, c.offset.y));
      if (byStencil) {
        ASSERT_TRUE(context->pushStencilClip(quad(c.box.xy.x, c.box.xy.y, c.box.xy.x + c.box.wh.x, c.box.xy.y + c.box.wh.y),
                                             false));
      } else {
        ASSERT_TRUE(context->clipToBox(c.box));
        EXPECT_EQ(context->renderState().stencilCount, 0U) << "no stencil step for an axis-aligned box";
      }
      context->setTransform(Matrix4::identity());
      fill(kRed, quad(0, 0, 64, 48));
      images.push_back(finish());
    }
    EXPECT_EQ(images[0].pixels, images[1].pixels);
  }
  context->setContentScale(1);

  // Turned a quarter, the box is clipped through the stencil.
  context->beginFrame();
  context->setTransform(Matrix4{{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 40, 4, 0, 1}});
  ASSERT_TRUE(context->clipToBox({{0, 0}, {20, 10}}));
  EXPECT_GT(context->renderState().stencilCount, 0U);
  context->setTransform(Matrix4::identity());
  fill(kRed, quad(0, 0, 64, 48));
  expectPixels(finish(), {{35, 14, kRedPixel}, {25, 14, kBlackPixel}, {35, 2, kBlackPixel}});
}

TEST_F(FrameRenderTest, LayersAreDrawnThroughTheirTextures) {
  const std::uint32_t adjust = *backend->registerFilter(anonymousId<ColorAdjustFilterParams>());
  const std::uint32_t blur = *backend->registerFilter(anonymousId<BlurFilterParams>());
  const std::uint32_t rounded = *backend->registerFilter(anonymousId<RoundedRectFilterParams>());

  // Saturation 0 turns the layer's colour grey at its value.
  context->beginFrame();
  ASSERT_TRUE(context->pushLayer());
  fill({0.6F, 0.2F, 0.2F, 1}, quad(0, 0, 32, 48));
  ASSERT_TRUE(context->popLayer());
  ASSERT_TRUE(context->setFilterParams(adjust, Any(ColorAdjustFilterParams{0, 1, 0})));
  context->setColor({1, 1, 1, 1});
  ASSERT_TRUE(context->drawFilteredMesh(whole(), *context->layerTexture({2}), adjust));
  expectPixels(finish(), {{16, 24, {153, 153, 153, 255}}, {48, 24, kBlackPixel}});

  // A flat layer stays flat under the blur, away from its edges.
  context->beginFrame();
  ASSERT_TRUE(context->pushLayer());
  fill(kGreen, whole());
  ASSERT_TRUE(context->popLayer());
  ASSERT_TRUE(context->setFilterParams(blur, Any(BlurFilterParams{1, 0})));
  context->setColor({1, 1, 1, 1});
  ASSERT_TRUE(context->drawFilteredMesh(whole(), *context->layerTexture({2}), blur));
  expectPixels(finish(), {{32, 24, kGreenPixel}});

  // Taps (1, 0) spread a one-pixel column by the kernel's column sums 17, 66, 107, 66, 17 (of 273).
  context->beginFrame();
  ASSERT_TRUE(context->pushLayer());
  fill({0, 0, 0, 1}, whole());
  fill(kRed, quad(32, 0, 33, 48));
  ASSERT_TRUE(context->popLayer());
  ASSERT_TRUE(context->setFilterParams(blur, Any(BlurFilterParams{1, 0})));
  context->setColor({1, 1, 1, 1});
  ASSERT_TRUE(context->drawFilteredMesh(whole(), *context->layerTexture({2}), blur));
  expectPixels(finish(), {{29, 24, kBlackPixel},
                          {30, 24, {16, 0, 0, 255}},
                          {31, 24, {62, 0, 0, 255}},
                          {32, 24, {100, 0, 0, 255}},
                          {33, 24, {62, 0, 0, 255}},
                          {34, 24, {16, 0, 0, 255}},
                          {35, 24, kBlackPixel},
                          {32, 0, {100, 0, 0, 255}}});

  // The rounded rectangle: corners transparent, the border colour in the border band.
  context->beginFrame();
  RoundedRectFilterParams params;
  params.borderColor = kBlue;
  params.size = {40, 40};
  params.sigma = 0;
  params.cornerRadii = {12, 12, 12, 12};
  params.borderWidths = {4, 4, 4, 4};
  ASSERT_TRUE(context->setFilterParams(rounded, Any(params)));
  context->setColor(kRed);
  ASSERT_TRUE(context->drawFilteredMesh(quad(0, 0, 40, 40), TextureRef{}, rounded));
  expectPixels(finish(), {{0, 0, kBlackPixel}, {20, 1, kBluePixel}, {20, 20, kRedPixel}});
}

TEST_F(FrameRenderTest, LayerSwitchesKeepOrClearTheirContent) {
  // Layer 2 gets red on the left; going back to it adds blue on the right, keeping or clearing.
  for (const bool clear : {false, true}) {
    SCOPED_TRACE(clear ? "clear" : "keep");
    context->beginFrame();
    ASSERT_TRUE(context->pushLayer());
    fill(kRed, quad(0, 0, 32, 48));
    ASSERT_TRUE(context->popLayer());
    ASSERT_TRUE(context->setLayer({2}, clear));
    fill(kBlue, quad(32, 0, 64, 48));
    ASSERT_TRUE(context->setLayer({1}, false));
    fill({1, 1, 1, 1}, whole(), *context->layerTexture({2}));
    expectPixels(finish(), {{16, 24, clear ? kBlackPixel : kRedPixel}, {48, 24, kBluePixel}});
  }

  // The first switch of a frame clears even without asking.
  const TextureRef before = *context->layerTexture({2});
  context->beginFrame();
  ASSERT_TRUE(context->setLayer({2}, false));
  fill(kBlue, quad(32, 0, 64, 48));
  ASSERT_TRUE(context->setLayer({1}, false));
  fill({1, 1, 1, 1}, whole(), *context->layerTexture({2}));
  expectPixels(finish(), {{16, 24, kBlackPixel}, {48, 24, kBluePixel}});
  EXPECT_EQ(*context->layerTexture({2}), before);

  // A frame without layer 2 gives its handle back once submitted.
  context->beginFrame();
  finish();
  EXPECT_FALSE(context->layerTexture({2}));
  EXPECT_EQ(backend->textureRecord(before), nullptr);
}

TEST_F(FrameRenderTest, LayersWithoutATargetAreSkipped) {
  // With the texture pool full no layer target can get its handle.
  const auto fillPool = [&] {
    std::vector<TextureRef> fillers;
    while (auto made = backend->createTexture({nullptr, {1, 1}, kPixelFormatRGBA8})) {
      fillers.push_back(*made);
    }
    return fillers;
  };
  const auto releasePool = [&](const std::vector<TextureRef>& fillers) {
    for (const TextureRef texture : fillers) {
      backend->destroyTexture(texture);
    }
    backend->releasePendingResources();
  };

  // Layer 2 gets no handle and its operations are skipped; layer 1 is drawn.
  context->beginFrame();
  finish();
  std::vector<TextureRef> fillers = fillPool();
  context->beginFrame();
  fill(kRed, quad(0, 0, 20, 48));
  ASSERT_TRUE(context->pushLayer());
  fill(kBlue, whole());
  ASSERT_TRUE(context->popLayer());
  EXPECT_EQ(context->layerTexture({2}).value(), TextureRef{0});
  fill(kGreen, quad(40, 0, 64, 48));
  expectPixels(finish(), {{10, 24, kRedPixel}, {30, 24, kBlackPixel}, {50, 24, kGreenPixel}});
  releasePool(fillers);

  // A new context without layer 1: the frame succeeds and draws nothing.
  auto made = backend->createRenderContext(nullptr);
  ASSERT_TRUE(made) << made.error().message();
  auto* fresh = dynamic_cast<SDLRenderContext*>(made->get());
  ASSERT_NE(fresh, nullptr);
  fresh->setPixelSize({64, 48});
  fillers = fillPool();
  fresh->beginFrame();
  fresh->setColor(kRed);
  ASSERT_TRUE(fresh->drawMesh(whole(), TextureRef{}));
  fresh->endFrame();
  const auto rendered = fresh->renderFrame();
  EXPECT_TRUE(rendered) << rendered.error().message();
  EXPECT_EQ(fresh->renderCounters().draws, 0U);
  EXPECT_EQ(fresh->layerTexture({1}).value(), TextureRef{0});
  fresh->release();
  made->reset();
  releasePool(fillers);
}

TEST_F(FrameRenderTest, DrawingALayerIntoItselfReadsTheContentBeforeTheDraw) {
  context->beginFrame();
  fill(kRed, quad(0, 0, 20, 48));
  fill({1, 1, 1, 1}, quad(10, 0, 74, 48), *context->layerTexture({1}));
  EXPECT_TRUE(context->frameState().requireScratchLayer);
  expectPixels(finish(), {{5, 24, kRedPixel}, {25, 24, kRedPixel}, {29, 24, kRedPixel}, {31, 24, kBlackPixel}});
}

TEST_F(FrameRenderTest, MeshBuffersFollowTheirData) {
  // Past 262144 vertex bytes: the next upload makes a 524288-byte GPU buffer that draws.
  Mesh2D large = quad(0, 0, 32, 48);
  for (auto& vertex : large.vertices) {
    vertex.color = {255, 0, 0, 255};
  }
  large.vertices.resize(262144 / 20 + 1, large.vertices[0]);
  context->beginFrame();
  fill({1, 1, 1, 1}, large);
  expectPixels(finish(), {{16, 24, kRedPixel}, {48, 24, kBlackPixel}});
  EXPECT_EQ(context->meshBuffer2D().gpuVertexBufferSize(), 524288U);
  // Nothing was written to the 3D and glyph buffers: only the 2D one was uploaded.
  EXPECT_EQ(context->renderCounters().uploads, 1U);
  EXPECT_EQ(context->meshBuffer3D().vertexOffset(), 0U);
  // The quad stays the 2D buffer's fixed prefix.
  EXPECT_EQ(context->meshBuffer2D().vertexOffset(), 80U);
  EXPECT_EQ(context->meshBuffer2D().immutableVertexOffset(), 80U);

  // Above 1 MiB and less than half used by a frame: halved at that frame's upload.
  large.vertices.resize(1200000 / 20, large.vertices[0]);
  context->beginFrame();
  fill({1, 1, 1, 1}, large);
  finish();
  EXPECT_EQ(context->meshBuffer2D().vertexCapacity(), 2097152U);
  context->beginFrame();
  fill(kGreen, quad(0, 0, 32, 48));
  expectPixels(finish(), {{16, 24, kGreenPixel}});
  EXPECT_EQ(context->meshBuffer2D().vertexCapacity(), 1048576U);
  EXPECT_EQ(context->meshBuffer2D().gpuVertexBufferSize(), 1048576U);
}

TEST_F(FrameRenderTest, ResizedContextsKeepTheirLayerHandles) {
  context->setPixelSize({800, 600});
  context->beginFrame();
  fill(kRed, quad(700, 500, 800, 600));
  Image image = finish();
  const TextureRef handle = *context->layerTexture({1});
  EXPECT_EQ(image.size, (Vector2<int>{800, 600}));

  context->setPixelSize({1024, 768});
  context->beginFrame();
  fill(kRed, quad(1000, 700, 1024, 768));
  image = finish();
  EXPECT_EQ(image.size, (Vector2<int>{1024, 768}));
  EXPECT_EQ(*context->layerTexture({1}), handle);
  expectPixels(image, {{1010, 760, kRedPixel}, {750, 550, kBlackPixel}});

  context->setPixelSize({0, 0});
  context->beginFrame();
  context->endFrame();
  ASSERT_TRUE(context->renderFrame());
  EXPECT_EQ(context->layerTarget({1}).width(), 1U);
  EXPECT_EQ(context->layerTarget({1}).height(), 1U);
}

TEST_F(FrameRenderTest, FrameStatsTimeTheRender) {
  context->beginFrame();
  fill(kRed, whole());
  finish();
  const FrameStats stats = context->frameStats();
  EXPECT_LE(stats.renderStartTime, stats.renderPrepareEndTime);
  EXPECT_LE(stats.renderPrepareEndTime, stats.renderEndTime);
  EXPECT_GE(stats.renderTime, stats.renderPrepareTime);
  EXPECT_DOUBLE_EQ(stats.commandTime, stats.renderTime - stats.renderPrepareTime);
  EXPECT_EQ(context->renderCounters().draws, 1U);
  EXPECT_EQ(context->renderCounters().pipelineBinds, 1U);
  EXPECT_EQ(context->renderCounters().uniformPushes, 1U);
}

TEST_F(FrameRenderTest, TextInksOnlyItsMeasuredRectangle) {
  const auto font = backend->loadFont(testing::readFontFile(testing::kDejaVuSansPath));
  ASSERT_TRUE(font) << font.error().message();
  context->setPixelSize({240, 48});
  // Each frame draws glyphs the atlas has not seen yet: they are uploaded and drawn at once.
  for (const std::string text : {"Hello, World", "Quiz 42"}) {
    SCOPED_TRACE(text);
    context->beginFrame();
    context->setFont(*font);
    context->setFontSize(24);
    context->setColor({1, 1, 1, 1});
    context->setTransform(testing::translation(2, 4));
    const Rect<float> measured = context->measureText(text);
    context->drawText(text);
    const Image image = finish();
    ASSERT_FALSE(image.empty());
    const int left = static_cast<int>(2 + measured.xy.x);
    const int top = static_cast<int>(4 + measured.xy.y);
    const int right = static_cast<int>(std::ceil(2 + measured.xy.x + measured.wh.x));
    const int bottom = static_cast<int>(std::ceil(4 + measured.xy.y + measured.wh.y));
    long long inside = 0;
    long long outside = 0;
    for (int y = 0; y < image.size.y; ++y) {
      for (int x = 0; x < image.size.x; ++x) {
        const int ink = pixel(image, x, y).r;
        const bool within = x >= left && x < right && y >= top && y < bottom;
        (within ? inside : outside) += ink;
      }
    }
    EXPECT_EQ(outside, 0);
    // Some hundreds of fully inked pixels for a line of 24-pixel letters.
    EXPECT_GT(inside, 255LL * 100);
  }
}

// One glyph of a line as the reference tools see it: the box of FreeType's bitmap placed at the
// position hb-shape prints, and the ink the font shader makes of it.
struct ReferenceGlyph {
  int left = 0;
  int top = 0;
  int width = 0;
  int rows = 0;
  double ink = 0;
};

// Shapes the text with the hb-shape program and renders each glyph with FreeType at the pixel
// size, light hinting as the atlas does. Pen positions start at (x, baseline). The ink assumes
// white text: font.frag raises the coverage to the power 1/2 for it.
std::vector<ReferenceGlyph> referenceGlyphs(const std::filesystem::path& font, int size, const std::string& text,
                                            int x, int baseline) {
  std::vector<ReferenceGlyph> glyphs;
  const std::string command = "hb-shape --font-size=" + std::to_string(size) + " --no-glyph-names --no-clusters '" +
                              font.string() + "' '" + text + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return glyphs;
  }
  std::string output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
    output += buffer;
  }
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, font.c_str(), 0, &face) != 0 ||
      FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) {
    ADD_FAILURE() << "FreeType cannot open " << font;
    return glyphs;
  }
  // Each glyph reads "id[@dx,dy]+advance"; HarfBuzz's y grows upwards.
  const std::regex item(R"((\d+)(?:@(-?\d+),(-?\d+))?\+(-?\d+))");
  int pen = x;
  for (auto it = std::sregex_iterator(output.begin(), output.end(), item); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    const auto id = static_cast<FT_UInt>(std::stoul(m[1]));
    const int dx = m[2].matched ? std::stoi(m[2]) : 0;
    const int dy = m[3].matched ? std::stoi(m[3]) : 0;
    if (FT_Load_Glyph(face, id, FT_LOAD_TARGET_LIGHT) != 0 || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
      ADD_FAILURE() << "FreeType cannot render glyph " << id;
      break;
    }
    const FT_GlyphSlot slot = face->glyph;
    ReferenceGlyph glyph;
    glyph.left = pen + dx + slot->bitmap_left;
    glyph.top = baseline - dy - slot->bitmap_top;
    glyph.width = static_cast<int>(slot->bitmap.width);
    glyph.rows = static_cast<int>(slot->bitmap.rows);
    for (int row = 0; row < glyph.rows; ++row) {
      for (int column = 0; column < glyph.width; ++column) {
        const unsigned char coverage = slot->bitmap.buffer[row * slot->bitmap.pitch + column];
        glyph.ink += 255.0 * std::sqrt(coverage / 255.0);
      }
    }
    glyphs.push_back(glyph);
    pen += std::stoi(m[4]);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return glyphs;
}

TEST_F(FrameRenderTest, TextMatchesFreeTypeGlyphsAtShapedPositions) {
  const auto font = backend->loadFont(testing::readFontFile(testing::kDejaVuSansPath));
  ASSERT_TRUE(font) << font.error().message();
  context->setPixelSize({240, 48});
  context->beginFrame();
  context->setFont(*font);
  context->setFontSize(24);
  context->setColor({1, 1, 1, 1});
  // The line's baseline at the origin.
  context->setTextOptions(HorizontalAlign::kLeft, 2);
  context->setTransform(testing::translation(2, 30));
  constexpr int baseline = 30;
  context->drawText("Hello, World");
  const Image image = finish();
  ASSERT_FALSE(image.empty());
  const std::vector<ReferenceGlyph> glyphs =
      referenceGlyphs(testing::kDejaVuSansPath, 24, "Hello, World", 2, baseline);
  ASSERT_EQ(glyphs.size(), 12U);

  // Ink is a pixel above 10 % coverage; each lies within one pixel of a glyph's box.
  const auto inked = [&](int x, int y) { return pixel(image, x, y).r > 25; };
  const auto inBox = [](const ReferenceGlyph& g, int x, int y, int margin) {
    return x >= g.left - margin && x < g.left + g.width + margin && y >= g.top - margin &&
           y < g.top + g.rows + margin;
  };
  double total = 0;
  for (int y = 0; y < image.size.y; ++y) {
    for (int x = 0; x < image.size.x; ++x) {
      total += pixel(image, x, y).r;
      if (inked(x, y)) {
        const bool near = std::any_of(glyphs.begin(), glyphs.end(), [&](const auto& g) { return inBox(g, x, y, 1); });
        EXPECT_TRUE(near) << "ink at (" << x << ", " << y << ") outside every glyph box";
      }
    }
  }
  // Every glyph with a bitmap was drawn where its box is.
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const ReferenceGlyph& g = glyphs[i];
    if (g.width == 0 || g.rows == 0) {
      continue;
    }
    bool found = false;
    for (int y = g.top; y < g.top + g.rows && !found; ++y) {
      for (int x = g.left; x < g.left + g.width && !found; ++x) {
        found = inked(x, y);
      }
    }
    EXPECT_TRUE(found) << "no ink in the box of glyph " << i;
  }
  double expected = 0;
  for (const ReferenceGlyph& g : glyphs) {
    expected += g.ink;
  }
  EXPECT_NEAR(total, expected, expected * 0.03);
}

// Frames with damage over the image of the frame before: a scene is drawn whole in one state,
// then again in the next state with the damage of what changed (the drawn bounds of the changed
// part in both frames), which is drawn in part; the same frame drawn again whole must equal it
// pixel for pixel.
class DamagedFrameTest : public FrameRenderTest {
protected:
  static constexpr Vector2<int> kSize{400, 300};
  static constexpr long long kTargetPixels = 400LL * 300;

  struct Scene {
    std::string name;
    float scale = 1;
    Color4<float> clearColor{0.9F, 0.9F, 0.85F, 1};
    // Draws the scene in state `step` (0, then 1); the parts that change report their bounds
    // through `changing`.
    std::function<void(int step)> draw;
  };

  void SetUp() override {
    FrameRenderTest::SetUp();
    context->setPixelSize(kSize);
  }

  // Draws `part` and adds its drawn bounds to the frame's changed pixels.
  void changing(const std::function<void()>& part) {
    const PixelRect before = context->drawnBounds();
    context->setDrawnBounds({});
    part();
    const PixelRect drawn = context->drawnBounds();
    m_changed.add(drawn);
    context->setDrawnBounds(unite(before, drawn));
  }

  // Records the scene's state `step`, with the frame's changed pixels as its damage.
  void record(const Scene& scene, int step, const DamageRegion& extra = {}) {
    context->setContentScale(scene.scale);
    context->setPixelSize(kSize);
    context->setClearColor(scene.clearColor);
    context->beginFrame();
    scene.draw(step);
    DamageRegion damage = m_changed;
    damage.add(extra);
    context->setFrameDamage(damage);
    context->endFrame();
  }

  struct Drawn {
    Image before;
    Image inPart;
    Image whole;
    RenderCounters partCounters;
    // For a context of a window: what the window showed after the frame drawn in part.
    std::optional<Image> shown;
  };
  // The scene's first state drawn whole; its second drawn with the damage of both states'
  // changing parts (or only `damageOf` when given), then the same frame again, whole. A window
  // is read back once it shows layer 1 of the frame drawn in part, or after 10 s.
  Drawn drawScene(const Scene& scene, std::optional<DamageRegion> damageOf = std::nullopt) {
    m_changed = {};
    context->invalidateRetainedImage();
    record(scene, 0);
    Drawn drawn;
    drawn.before = renderAndRead();
    if (damageOf) {
      m_changed = {};
      context->beginFrame();
      context->setClearColor(scene.clearColor);
      scene.draw(1);
      context->setFrameDamage(*damageOf);
      context->endFrame();
    } else {
      record(scene, 1);
    }
    drawn.inPart = renderAndRead();
    drawn.partCounters = context->renderCounters();
    if (context->window() != nullptr) {
      drawn.shown = testing::readWindowShowing(context->window(), drawn.inPart,
                                               fyrne::testing::scaledLimit(std::chrono::milliseconds(10000)));
    }
    context->invalidateRetainedImage();
    drawn.whole = renderAndRead();
    EXPECT_EQ(context->renderCounters().passes, 1U);
    EXPECT_EQ(context->renderCounters().drawnPixels, pixelsOf(drawn.whole));
    return drawn;
  }
  static unsigned long long pixelsOf(const Image& image) {
    return static_cast<unsigned long long>(image.size.x) * static_cast<unsigned long long>(image.size.y);
  }

  // Runs `body` with `context` drawing into a window of `size`, then goes back to the context
  // without a window.
  void inWindow(Vector2<int> size, const std::function<void()>& body) {
    SDL_Window* window = SDL_CreateWindow("damaged frames", size.x, size.y, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_SyncWindow(window);
    auto made = backend->createRenderContext(window);
    EXPECT_TRUE(made) << made.error().message();
    if (made) {
      SDLRenderContext* const offscreen = std::exchange(context, dynamic_cast<SDLRenderContext*>(made->get()));
      body();
      context = offscreen;
      (*made)->release();
      made->reset();
    }
    SDL_DestroyWindow(window);
  }

  // The pixels that differ; both images are kept among the artefacts when any does.
  static long long differingPixels(const Drawn& drawn, const std::string& name) {
    if (drawn.inPart.size != drawn.whole.size || drawn.inPart.pixels.size() != drawn.whole.pixels.size()) {
      return -1;
    }
    long long count = 0;
    for (std::size_t i = 0; i < drawn.whole.pixels.size(); i += 4) {
      count += std::equal(drawn.inPart.pixels.begin() + static_cast<std::ptrdiff_t>(i),
                          drawn.inPart.pixels.begin() + static_cast<std::ptrdiff_t>(i + 4),
                          drawn.whole.pixels.begin() + static_cast<std::ptrdiff_t>(i))
                   ? 0
                   : 1;
    }
    if (count != 0) {
      (void)testing::saveImageScreenshot(drawn.inPart, "damage-" + name + "-in-part");
      (void)testing::saveImageScreenshot(drawn.whole, "damage-" + name + "-whole");
    }
    return count;
  }

  // A grid of overlapping, partly transparent rectangles under everything else.
  void background() {
    for (int i = 0; i < 24; ++i) {
      const float x = static_cast<float>((i * 53) % 360);
      const float y = static_cast<float>((i * 37) % 260);
      fill({0.1F * static_cast<float>(i % 7), 0.3F, 0.9F - 0.03F * static_cast<float>(i), 0.6F + 0.015F * static_cast<float>(i)},
           quad(x, y, x + 47.5F, y + 33.25F));
    }
  }

  // Scenes of every kind of draw, each with a part that changes between its two states: fills,
  // blends, clips, text, a layer composed back, a fractional content scale.
  std::vector<Scene> sceneTable() {
    if (!m_font) {
      const auto font = backend->loadFont(testing::readFontFile(testing::kDejaVuSansPath));
      EXPECT_TRUE(font) << font.error().message();
      if (!font) {
        return {};
      }
      m_font = *font;
      m_rounded = *backend->registerFilter(anonymousId<RoundedRectFilterParams>());
    }
    return {
        {"a-fill-changes-colour", 1, {0.9F, 0.9F, 0.85F, 1},
         [&](int step) {
           background();
           changing([&] { fill(step == 0 ? kRed : kGreen, quad(100, 100, 140, 130)); });
         }},
        {"a-circle-moves-over-blended-quads", 1, {0.9F, 0.9F, 0.85F, 1},
         [&](int step) {
           background();
           changing([&] { fill({0.2F, 0.1F, 0.7F, 0.7F}, circle(150.0F + 30.0F * static_cast<float>(step), 150, 20.5F)); });
           fill({1, 1, 1, 0.25F}, quad(120, 140, 260, 150));  // over the circle, unchanged
         }},
        {"a-rounded-rectangle-grows-inside-a-stencil-clip", 1, {0.9F, 0.9F, 0.85F, 1},
         [&](int step) {
           background();
           context->pushState();
           ASSERT_TRUE(context->pushStencilClip(circle(200, 150, 60), false));
           changing([&] {
             RoundedRectFilterParams params;
             params.borderColor = kBlue;
             params.size = {100.0F + 60.0F * static_cast<float>(step), 70};
             params.cornerRadii = {12, 12, 12, 12};
             params.borderWidths = {3, 3, 3, 3};
             ASSERT_TRUE(context->setFilterParams(m_rounded, Any(params)));
             context->setColor(kRed);
             ASSERT_TRUE(context->drawFilteredMesh(quad(130, 120, 230.0F + 60.0F * static_cast<float>(step), 190),
                                                   TextureRef{}, m_rounded));
           });
           context->popState();
         }},
        {"inside-nested-clips-pushed-and-popped", 1, {0.9F, 0.9F, 0.85F, 1},
         [&](int step) {
           background();
           context->pushState();
           ASSERT_TRUE(context->pushStencilClip(circle(200, 150, 100), false));
           for (int i = 0; i < 3; ++i) {
             context->pushState();
             ASSERT_TRUE(context->pushStencilClip(circle(140.0F + 60.0F * static_cast<float>(i), 150, 40), i == 1));
             fill({0.2F * static_cast<float>(i), 0.5F, 0.3F, 0.8F}, quad(90, 90, 310, 210));
             if (i == 2) {
               changing([&] { fill(kRed, circle(250.0F + 10.0F * static_cast<float>(step), 150, 15)); });
             }
             context->popState();
           }
           fill({0.1F, 0.1F, 0.6F, 0.3F}, quad(0, 140, 400, 160));
           context->popState();
         }},
        {"a-quad-moves-inside-a-scissor", 1, {0.9F, 0.9F, 0.85F, 1},
         [&](int step) {
           background();
           context->pushState();
           context->setClipRect({{50, 50}, {100, 80}});
           changing([&] { fill(kBlue, quad(40.0F + 50.0F * static_cast<float>(step), 60, 90.0F + 50.0F * static_cast<float>(step), 140)); });
           context->popState();
         }},
        {"text-changes", 1, {0.9F, 0.9F, 0.85F, 1},
         [&](int step) {
           background();
           context->setFont(*m_font);
           context->setFontSize(17);
           context->setTransform(testing::translation(60.5F, 200));
           changing([&] {
             context->setColor({0.1F, 0.1F, 0.1F, 1});
             context->drawText(step == 0 ? "Downloading 41 %" : "Downloading 42 %");
           });
           context->setTransform(Matrix4::identity());
         }},
        {"in-a-layer-composed-at-half-opacity", 1, {0.9F, 0.9F, 0.85F, 1},
         [&](int step) {
           background();
           // As the DOM draws an element at partial opacity: a layer that starts as a copy of the
           // one below, composed back over where its content lies.
           changing([&] {
             const TextureRef below = *context->layerTexture({1});
             const PixelRect before = context->drawnBounds();
             const Vector2<float> size = context->logicalSize();
             ASSERT_TRUE(context->pushLayer());
             context->pushState();
             context->setBlendMode(0);
             fill({1, 1, 1, 1}, quad(0, 0, size.x, size.y), below);
             context->popState();
             context->setDrawnBounds({});
             fill({0.8F, 0.2F, 0.1F, 1}, quad(200.0F + 25.0F * static_cast<float>(step), 40, 260.0F + 25.0F * static_cast<float>(step), 90));
             const PixelRect content = context->drawnBounds();
             ASSERT_TRUE(context->popLayer());
             const TextureRef layer = *context->layerTexture({2});
             Mesh2D part;
             const auto l = static_cast<float>(content.left);
             const auto t = static_cast<float>(content.top);
             const auto r = static_cast<float>(content.right);
             const auto b = static_cast<float>(content.bottom);
             part.addQuad({{l, t}, {l / size.x, t / size.y}, {255, 255, 255, 255}},
                          {{r, b}, {r / size.x, b / size.y}, {255, 255, 255, 255}});
             fill({1, 1, 1, 0.5F}, part, layer);
             context->setDrawnBounds(unite(before, content));
           });
         }},
        {"at-a-content-scale-of-1.25", 1.25F, {0.9F, 0.9F, 0.85F, 1},
         [&](int step) {
           background();
           changing([&] { fill({0.3F, 0.6F, 0.1F, 0.8F}, circle(100.3F + 7.7F * static_cast<float>(step), 90.6F, 13.1F)); });
         }},
        {"two-changes-far-apart", 1, {0.9F, 0.9F, 0.85F, 1},
         [&](int step) {
           background();
           changing([&] { fill(step == 0 ? kRed : kGreen, quad(10, 10, 30, 30)); });
           changing([&] { fill(step == 0 ? kGreen : kRed, quad(360, 260, 380, 280)); });
         }},
        {"over-a-translucent-clear-colour-at-the-edge", 1, {0.2F, 0.4F, 0.6F, 0.5F},
         [&](int step) {
           fill({0.1F, 0.5F, 0.2F, 0.4F}, quad(0, 200, 100, 300));
           changing([&] { fill({0.5F, 0.1F, 0.2F, 0.3F}, quad(380.0F + 5.0F * static_cast<float>(step), -10, 420, 40)); });
         }},
    };
  }

  DamageRegion m_changed;
  std::optional<FontRef> m_font;
  std::uint32_t m_rounded = 0;
};

TEST_F(DamagedFrameTest, AFrameDrawnInPartEqualsTheSameFrameDrawnWhole) {
  const std::vector<Scene> scenes = sceneTable();
  ASSERT_FALSE(scenes.empty());
  for (const Scene& scene : scenes) {
    SCOPED_TRACE(scene.name);
    const Drawn drawn = drawScene(scene);
    EXPECT_EQ(differingPixels(drawn, scene.name), 0);
    EXPECT_GT(testing::differingColours(drawn.before, drawn.inPart), 0)
        << "the frame drawn in part changed nothing";
    // It was drawn in part: a pass per damage rectangle, a small share of the target.
    EXPECT_GE(drawn.partCounters.passes, 1U);
    EXPECT_LT(drawn.partCounters.drawnPixels * 4, static_cast<unsigned long long>(kTargetPixels));
    EXPECT_GT(drawn.partCounters.culledDraws, 0U);
  }
  EXPECT_EQ(drawScene(scenes[8]).partCounters.passes, 2U) << "far-apart changes keep a rectangle each";

  // Damage that misses a part that moved leaves its old pixels: the comparison sees them.
  const Drawn missed = drawScene(scenes[1], DamageRegion{});
  EXPECT_EQ(missed.partCounters.passes, 0U);
  EXPECT_GT(differingPixels(missed, "missed-nothing-drawn"), 100);
  DamageRegion onlyNew;
  onlyNew.add(PixelRect{157, 127, 203, 173});
  EXPECT_GT(differingPixels(drawScene(scenes[1], onlyNew), "missed-old-place"), 100);
}

// The window shows a copy of layer 1 that takes only the pixels a frame drew again: after each
// scene's frame drawn in part, what the X server holds of the window equals the frame drawn whole
// (in colour: the window keeps no alpha), in windows of the program's smallest size and of a
// whole screen.
TEST_F(DamagedFrameTest, TheWindowShowsAFrameDrawnInPartAsTheSameFrameDrawnWhole) {
  const std::vector<Scene> scenes = sceneTable();
  ASSERT_FALSE(scenes.empty());
  for (const Vector2<int> size : {Vector2<int>{1080, 480}, Vector2<int>{1920, 1080}}) {
    const std::string sizeName = std::to_string(size.x) + "x" + std::to_string(size.y);
    SCOPED_TRACE(sizeName);
    inWindow(size, [&] {
      for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        const Drawn drawn = drawScene(scene);
        ASSERT_EQ(drawn.whole.size, size);
        EXPECT_EQ(differingPixels(drawn, "window-" + sizeName + "-" + scene.name), 0);
        EXPECT_LT(drawn.partCounters.drawnPixels * 4, pixelsOf(drawn.whole)) << "drawn in part";
        // The frame drawn in part changed what the window shows: a window read back that shows
        // its colours shows that frame.
        EXPECT_GT(testing::differingColours(drawn.before, drawn.inPart), 0)
            << "the frame drawn in part changed nothing";
        ASSERT_TRUE(drawn.shown) << "the window cannot be read back";
        const long long differing = testing::differingColours(*drawn.shown, drawn.whole);
        if (differing != 0) {
          const std::string name = "damage-window-" + sizeName + "-" + scene.name;
          (void)testing::saveImageScreenshot(*drawn.shown, name + "-shown");
          (void)testing::saveImageScreenshot(drawn.whole, name + "-whole");
        }
        // Not the scenes after it: each would wait its 10 s for the window as well.
        ASSERT_EQ(differing, 0) << "the window shows pixels that the frame drawn whole does not";
      }
    });
  }
}

// Frames whose image cannot be kept or drawn over are drawn whole; one that changed nothing draws
// nothing and keeps its image.
TEST_F(DamagedFrameTest, FramesAreDrawnWholeWhenLayerOneHoldsNoImageToDrawOver) {
  const Scene plain{"plain", 1, {0.9F, 0.9F, 0.85F, 1}, [&](int step) {
                      background();
                      changing([&] { fill(step == 0 ? kRed : kGreen, quad(100, 100, 140, 130)); });
                    }};
  const DamageRegion small = [] {
    DamageRegion region;
    region.add(PixelRect{90, 90, 150, 140});
    return region;
  }();
  struct Case {
    std::string name;
    std::function<void()> change;  // before the second frame is recorded
    std::optional<DamageRegion> damage;  // none: no damage given
    std::uint32_t passes;
    bool whole;
  };
  const std::vector<Case> cases = {
      {"with-damage", [] {}, small, 1, false},
      {"without-damage", [] {}, std::nullopt, 1, true},
      {"with-whole-damage", [] {}, DamageRegion::whole(), 1, true},
      {"with-damage-over-most-of-the-target", [] {},
       [] {
         DamageRegion region;
         region.add(PixelRect{0, 0, 400, 280});
         return region;
       }(),
       1, true},
      {"after-a-resize", [&] { context->setPixelSize({401, 300}); }, small, 1, true},
      {"after-a-new-content-scale", [&] { context->setContentScale(2); }, small, 1, true},
      {"after-the-image-was-forgotten", [&] { context->invalidateRetainedImage(); }, small, 1, true},
      {"that-changed-nothing", [] {}, DamageRegion{}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    context->setContentScale(1);
    context->setPixelSize(kSize);
    context->setClearColor(plain.clearColor);
    context->beginFrame();
    plain.draw(0);
    context->endFrame();
    const Image first = renderAndRead();
    c.change();
    context->beginFrame();
    plain.draw(1);
    if (c.damage) {
      context->setFrameDamage(*c.damage);
    }
    context->endFrame();
    const Image second = renderAndRead();
    const RenderCounters& counters = context->renderCounters();
    EXPECT_EQ(counters.passes, c.passes);
    const auto pixels = static_cast<unsigned long long>(second.size.x) * static_cast<unsigned long long>(second.size.y);
    if (c.whole) {
      EXPECT_EQ(counters.drawnPixels, pixels);
    } else {
      EXPECT_LT(counters.drawnPixels, pixels);
    }
    if (c.passes == 0) {
      EXPECT_EQ(second.pixels, first.pixels) << "the image of the frame before stays";
    }
  }

  // A changed clear colour, and a frame that samples the layer it draws into, are drawn whole.
  for (const bool sampling : {false, true}) {
    SCOPED_TRACE(sampling ? "sampling its own layer" : "a new clear colour");
    context->beginFrame();
    plain.draw(0);
    context->endFrame();
    (void)renderAndRead();
    context->setClearColor(sampling ? plain.clearColor : Color4<float>{0.1F, 0.1F, 0.1F, 1});
    context->beginFrame();
    plain.draw(1);
    if (sampling) {
      fill({1, 1, 1, 1}, quad(0, 0, 10, 10), *context->layerTexture({1}));
    }
    context->setFrameDamage(small);
    context->endFrame();
    (void)renderAndRead();
    EXPECT_EQ(context->renderCounters().drawnPixels, static_cast<unsigned long long>(kTargetPixels));
    context->setClearColor(plain.clearColor);
  }
}

// Contexts of real windows under Xvfb.
class WindowRenderTest : public testing::GpuTest {
protected:
  void SetUp() override {
    GpuTest::SetUp();
    init(true);
  }
  std::unique_ptr<RenderContext> open(SDL_Window* window) {
    auto made = backend->createRenderContext(window);
    EXPECT_TRUE(made) << made.error().message();
    return made ? std::move(*made) : nullptr;
  }
};

TEST_F(WindowRenderTest, HiddenAndResizedWindowsRender) {
  SDL_Window* hidden = SDL_CreateWindow("hidden", 160, 120, SDL_WINDOW_HIDDEN);
  ASSERT_NE(hidden, nullptr) << SDL_GetError();
  {
    auto owned = open(hidden);
    ASSERT_NE(owned, nullptr);
    owned->beginFrame();
    owned->endFrame();
    const auto rendered = owned->renderFrame();
    EXPECT_TRUE(rendered) << rendered.error().message();
    owned->release();
  }
  SDL_DestroyWindow(hidden);

  SDL_Window* window = SDL_CreateWindow("resized", 160, 120, 0);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  {
    auto owned = open(window);
    ASSERT_NE(owned, nullptr);
    for (const int width : {320, 80}) {
      owned->beginFrame();
      owned->setColor({1, 0, 0, 1});
      ASSERT_TRUE(owned->drawMesh(quad(0, 0, 40, 40), TextureRef{}));
      owned->endFrame();
      SDL_SetWindowSize(window, width, 100);
      SDL_SyncWindow(window);
      const auto rendered = owned->renderFrame();
      EXPECT_TRUE(rendered) << rendered.error().message();
    }
    owned->release();
  }
  SDL_DestroyWindow(window);
}

TEST_F(WindowRenderTest, AFrameReachesTheXServer) {
  SDL_Window* window = SDL_CreateWindow("presented", 64, 48, 0);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  const SDL_PropertiesID properties = SDL_GetWindowProperties(window);
  auto* display =
      static_cast<Display*>(SDL_GetPointerProperty(properties, SDL_PROP_WINDOW_X11_DISPLAY_POINTER, nullptr));
  const auto xWindow = static_cast<::Window>(SDL_GetNumberProperty(properties, SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0));
  ASSERT_NE(display, nullptr);
  SDL_SyncWindow(window);
  {
    auto owned = open(window);
    ASSERT_NE(owned, nullptr);
    owned->setClearColor({0, 0, 1, 1});
    // The swapchain presents asynchronously: frames are drawn until one shows on the X server (the
    // first ones may not have reached it yet), a bounded number of times.
    unsigned long inside = 0;
    unsigned long outside = 0;
    for (int frame = 0; frame < 100; ++frame) {
      SDL_PumpEvents();
      owned->beginFrame();
      owned->setColor({1, 0, 0, 1});
      ASSERT_TRUE(owned->drawMesh(quad(0, 0, 20, 20), TextureRef{}));
      owned->endFrame();
      const auto rendered = owned->renderFrame();
      ASSERT_TRUE(rendered) << rendered.error().message();
      ASSERT_TRUE(SDL_WaitForGPUIdle(backend->device()));
      XSync(display, False);
      XImage* image = XGetImage(display, xWindow, 0, 0, 64, 48, AllPlanes, ZPixmap);
      ASSERT_NE(image, nullptr);
      // The X image's pixels are 0xRRGGBB.
      inside = XGetPixel(image, 10, 10) & 0xFFFFFFU;
      outside = XGetPixel(image, 40, 30) & 0xFFFFFFU;
      XDestroyImage(image);
      if (frame >= 1 && inside == 0xFF0000U && outside == 0x0000FFU) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(inside, 0xFF0000U);
    EXPECT_EQ(outside, 0x0000FFU);
    EXPECT_TRUE(testing::saveWindowScreenshot(window, "gfx-frame-reaches-x-server"));
    owned->release();
  }
  SDL_DestroyWindow(window);
}

TEST_F(WindowRenderTest, AWindowWithoutASwapchainFailsTheFrame) {
  SDL_Window* window = SDL_CreateWindow("released", 64, 48, 0);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  {
    auto owned = open(window);
    ASSERT_NE(owned, nullptr);
    owned->beginFrame();
    owned->endFrame();
    SDL_ReleaseWindowFromGPUDevice(backend->device(), window);
    const auto rendered = owned->renderFrame();
    ASSERT_FALSE(rendered);
    EXPECT_EQ(rendered.error().message().rfind("WaitAndAcquireGPUSwapchainTexture failed: ", 0), 0U)
        << rendered.error().message();
    // The cancelled command buffer left nothing behind: the device idles and renders again.
    ASSERT_TRUE(SDL_WaitForGPUIdle(backend->device()));
    ASSERT_TRUE(SDL_ClaimWindowForGPUDevice(backend->device(), window)) << SDL_GetError();
    const auto again = owned->renderFrame();
    EXPECT_TRUE(again) << again.error().message();
    owned->release();
  }
  SDL_DestroyWindow(window);
}

}  // namespace
}  // namespace fyrne::gfx
