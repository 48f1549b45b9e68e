/*
 * Checks TvgCanvas from outside, through the textures that render returns, the pixels read back
 * and the calls a backend receives. Most tests load SVG text with canvasOf, render it with a
 * texture size and scale, then ask the recording backend for the result. Passing the returned
 * texture into the next render is what lets a test tell reuse from creation. The last test runs on
 * the GPU fixture instead, where rendering before init fails and rendering after it succeeds.
 */
#include "fyrne/gfx/TvgCanvas.h"

#include <gtest/gtest.h>

#include <spdlog/sinks/ringbuffer_sink.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fyrne/Logger.h"
#include "support/GpuFixture.h"
#include "support/RecordingRenderBackend.h"

namespace fyrne::gfx::testing {
namespace {

using CallKind = RecordingRenderBackend::CallKind;

// 40 x 40: an opaque red disc around (10, 10), a half-transparent red square from (20, 20) to
// (40, 40), nothing in the top-right corner.
constexpr const char* kShapes = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40">
  <circle cx="10" cy="10" r="8" fill="#ff0000"/>
  <rect x="20" y="20" width="20" height="20" fill="#ff0000" fill-opacity="0.5"/>
</svg>)";
constexpr const char* kSquare24 =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><rect width="24" height="24" fill="#00f"/></svg>)";

// A document that fails to load marks the test as failed but still yields a canvas, one without a
// picture, so callers never get null.
std::shared_ptr<TvgCanvas> canvasOf(const char* document) {
  auto picture = SvgPicture::load(document);
  EXPECT_TRUE(picture) << picture.error().message();
  auto canvas = std::make_shared<TvgCanvas>();
  if (picture) {
    canvas->addPicture(std::move(*picture));
  }
  return canvas;
}

struct Rgba {
  int r, g, b, a;
};

// Rows are packed without padding at four bytes a pixel: in a 40 pixel wide image, (10, 10) starts
// at byte (10 * 40 + 10) * 4 = 1640. The coordinates must lie inside the image, as nothing here
// checks them.
Rgba pixelAt(const Image& image, int x, int y) {
  const std::uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.size.x) + static_cast<std::size_t>(x)) * 4;
  return {p[0], p[1], p[2], p[3]};
}

// GoogleTest builds a new fixture for each test, so recorded calls don't carry over from one test
// to the next.
class TvgCanvasTest : public ::testing::Test {
protected:
  void TearDown() override { backend->shutdown(); }
  std::shared_ptr<RecordingRenderBackend> backend = std::make_shared<RecordingRenderBackend>();
};

TEST_F(TvgCanvasTest, PicturesKnowTheirNaturalSize) {
  struct Case {
    const char* document;
    Vector2<float> size;
  };
  // A point is 96/72 of a pixel, so 12pt gives 16, while the plain 3 stays as it is. That document
  // draws nothing and still has a size.
  const Case cases[] = {
      {kShapes, {40, 40}},
      {kSquare24, {24, 24}},  // from the view box
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="12pt" height="3"/>)", {16, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    auto picture = SvgPicture::load(c.document);
    ASSERT_TRUE(picture) << picture.error().message();
    EXPECT_EQ(picture->size(), c.size);
  }
  // The last text is well-formed but has no width, height or view box to take a size from.
  for (const char* bad : {"", "not svg", "<svg xmlns=\"http://www.w3.org/2000/svg\">", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(SvgPicture::load(bad));
  }
}

TEST_F(TvgCanvasTest, TheTextureIsTheSizeTimesTheScale) {
  struct Case {
    float scale;
    Vector2<int> pixels;
  };
  for (const Case& c : {Case{1.25F, {30, 30}}, Case{1.5F, {36, 36}}, Case{0.5F, {12, 12}}}) {
    SCOPED_TRACE(c.scale);
    auto canvas = canvasOf(kSquare24);
    const TextureRef texture = canvas->render(*backend, TextureRef{}, {24, 24}, {c.scale, c.scale});
    ASSERT_NE(texture, TextureRef{});
    EXPECT_EQ(backend->textureSize(texture), c.pixels);
    EXPECT_EQ(backend->textureFormat(texture), kPixelFormatRGBA8);
  }
}

TEST_F(TvgCanvasTest, PixelsAreStraightRgba) {
  for (float scale : {1.0F, 2.0F}) {
    SCOPED_TRACE(scale);
    auto canvas = canvasOf(kShapes);
    const TextureRef texture = canvas->render(*backend, TextureRef{}, {40, 40}, {scale, scale});
    Image image;
    ASSERT_TRUE(backend->readTexture(texture, image));
    // Takes positions in document units, so the same three probes work at both scales: (30, 30) is
    // read at pixel (60, 60) when the scale is 2.
    const auto at = [&](int x, int y) {
      return pixelAt(image, static_cast<int>(static_cast<float>(x) * scale), static_cast<int>(static_cast<float>(y) * scale));
    };
    const Rgba disc = at(10, 10);
    EXPECT_EQ((std::vector<int>{disc.r, disc.g, disc.b, disc.a}), (std::vector<int>{255, 0, 0, 255}));
    const Rgba square = at(30, 30);
    // Premultiplied colour would give a red of about 128 here; straight colour keeps 255 and
    // leaves the transparency to alpha.
    EXPECT_EQ((std::vector<int>{square.r, square.g, square.b}), (std::vector<int>{255, 0, 0}));
    // Half of 255 is 127.5, so either rounding passes.
    EXPECT_LE(std::abs(square.a - 128), 1);
    const Rgba corner = at(36, 3);
    EXPECT_EQ((std::vector<int>{corner.r, corner.g, corner.b, corner.a}), (std::vector<int>{0, 0, 0, 0}));
  }
}

TEST_F(TvgCanvasTest, RasterisesOnlyOnChangeAndUploadsEveryTime) {
  auto canvas = canvasOf(kSquare24);
  const TextureRef texture = canvas->render(*backend, TextureRef{}, {24, 24}, {1, 1});
  ASSERT_NE(texture, TextureRef{});
  EXPECT_EQ(canvas->render(*backend, texture, {24, 24}, {1, 1}), texture);
  EXPECT_EQ(canvas->rasterCount(), 1U);
  auto calls = backend->takeCalls();
  // The first render is a lone create; the second is an update, although the raster count stayed
  // at 1.
  ASSERT_EQ(calls.size(), 2U);
  EXPECT_EQ(calls[0].kind, CallKind::kCreate);
  EXPECT_EQ(calls[1].kind, CallKind::kUpdate);
  EXPECT_EQ(calls[1].texture, texture);

  // A new scale sizes the raster anew and draws again.
  EXPECT_EQ(canvas->render(*backend, texture, {24, 24}, {2, 2}), texture);
  EXPECT_EQ(canvas->rasterCount(), 2U);
  EXPECT_EQ(backend->textureSize(texture), (Vector2<int>{48, 48}));
  // Marked content draws again at the same size.
  canvas->markContentChanged();
  canvas->render(*backend, texture, {24, 24}, {2, 2});
  EXPECT_EQ(canvas->rasterCount(), 3U);
}

TEST_F(TvgCanvasTest, AnEmptyOrOversizedRasterReturnsTheGivenTexture) {
  auto canvas = canvasOf(kSquare24);
  struct Case {
    Vector2<int> size;
    Vector2<float> scale;
  };
  // In order: no width, a negative height, a width far beyond the range of int, and a height of 24
  // * 0.01 = 0.24, less than one pixel.
  const Case cases[] = {{{0, 10}, {1, 1}}, {{10, -1}, {1, 1}}, {{24, 24}, {1e30F, 1}}, {{24, 24}, {1, 0.01F}}};
  for (TextureRef given : {TextureRef{}, TextureRef{7}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.size.x << "x" << c.size.y << " at " << c.scale.x << "," << c.scale.y);
      EXPECT_EQ(canvas->render(*backend, given, c.size, c.scale), given);
    }
  }
  // The refusal comes before any drawing or backend call, so even the made-up handle 7 never
  // reaches the backend.
  EXPECT_TRUE(backend->takeCalls().empty());
  EXPECT_EQ(canvas->rasterCount(), 0U);
}

class TvgCanvasGpuTest : public GpuTest {};

TEST_F(TvgCanvasGpuTest, ARefusedTextureIsLoggedAndCreatedOnTheNextCall) {
  // The sink must be in place before the first render, which is the call that logs the warning.
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
  addLogSink(sink);
  auto canvas = canvasOf(kShapes);
  EXPECT_EQ(canvas->render(*backend, TextureRef{}, {40, 40}, {1, 1}), TextureRef{});
  const std::vector<std::string> logged = sink->last_formatted();
  EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& line) {
    return line.find("[gfx] [warning] Failed to create texture in TvgCanvas::render: Render context not initialized") !=
           std::string::npos;
  }));

  init();
  // Size, scale and content are the same as in the failed call, so an unchanged raster must not
  // stop the canvas from trying to create the texture again.
  const TextureRef texture = canvas->render(*backend, TextureRef{}, {40, 40}, {1, 1});
  ASSERT_NE(texture, TextureRef{});
  ASSERT_TRUE(backend->flushPendingUpdates());
  Image image;
  ASSERT_TRUE(backend->readTexture(texture, image));
  EXPECT_EQ(image.size, (Vector2<int>{40, 40}));
  EXPECT_EQ(pixelAt(image, 10, 10).a, 255);
  EXPECT_EQ(pixelAt(image, 10, 10).r, 255);
  backend->destroyTexture(texture);
}

}  // namespace
}  // namespace fyrne::gfx::testing
