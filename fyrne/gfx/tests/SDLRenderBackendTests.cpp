/*
 * Checks the SDL render backend against a real GPU device, using the backend object and init()
 * that the fixture supplies. The texture tests mostly follow one path: createTexture or an update
 * returns at once and queues work, flushPendingUpdates sends it to the device, and readTexture
 * copies the result back for a byte comparison. Destroyed textures keep their slots until
 * releasePendingResources. Filters follow a similar rhythm: registration hands out an id, and the
 * pipelines appear at init or with a later flush. The fixture leaves the device uncreated, so
 * tests call init() themselves, and some first check what the backend answers without it.
 */
#include "fyrne/gfx/sdl/SDLRenderBackend.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <spdlog/sinks/ringbuffer_sink.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "fyrne/Logger.h"
#include "fyrne/gfx/sdl/SDLFontFilter.h"
#include "fyrne/gfx/sdl/SDLMesh2DFilter.h"
#include "fyrne/gfx/sdl/SDLMesh3DFilter.h"
#include "fyrne/gfx/sdl/SDLRoundedRectFilter.h"
#include "support/FontFixture.h"
#include "support/GpuFixture.h"

namespace fyrne::gfx {
namespace {

using SDLRenderBackendTest = testing::GpuTest;

// Fills an image with a pattern that exposes misplaced rows. i * 7 alone repeats every 256 bytes,
// so all rows of a 256 pixel wide image would be equal and a swap would go unnoticed. The i / 251
// term drifts them apart: in RGBA8, row 0 starts with 0, while row 1 starts at byte 1024 with
// (7168 + 4) & 0xFF = 4.
Image gradient(Vector2<int> size, std::int32_t format) {
  Image image;
  image.format = format;
  image.resize(size);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    image.pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 251) & 0xFF);
  }
  return image;
}

// Before init, createTexture reports an error through its result. A second init on a live backend
// must keep the same device, which the pointer comparison checks.
TEST_F(SDLRenderBackendTest, InitCreatesTheDeviceOnce) {
  EXPECT_FALSE(backend->isValid());
  Image image = gradient({4, 4}, kPixelFormatRGBA8);
  const auto early = backend->createTexture(image.view());
  ASSERT_FALSE(early);
  EXPECT_EQ(early.error().message(), "Render context not initialized");

  init();
  EXPECT_TRUE(backend->isValid());
  EXPECT_EQ(backend->name(), "SDL / Vulkan");
  SDL_GPUDevice* device = backend->device();
  init();
  EXPECT_EQ(backend->device(), device);
  EXPECT_EQ(backend->debugInfo().driverName, "vulkan");
  EXPECT_NE(backend->fontLibrary(), nullptr);
  EXPECT_NE(backend->clipPipeline().gpuPipeline(), nullptr);
  EXPECT_EQ(backend->clipZeroPipeline().stencilReference(), 0);
  EXPECT_EQ(backend->filterCount(), 3U);  // mesh 2D, mesh 3D, font
}

TEST_F(SDLRenderBackendTest, ImagesRoundTripByteForByte) {
  init();
  struct Case {
    Vector2<int> size;
    std::int32_t format;
    std::uint32_t mipLevels;
  };
  // The one pixel wide image has rows of only 4 bytes, so row padding left in by an upload or a
  // download would show up in the byte comparison.
  const Case cases[] = {{{256, 64}, kPixelFormatRGBA8, 6}, {{256, 64}, kPixelFormatR8, 6}, {{1, 64}, kPixelFormatRGBA8, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size.x << "x" << c.size.y << " format " << c.format);
    const Image image = gradient(c.size, c.format);
    const auto texture = backend->createTexture(image.view());
    ASSERT_TRUE(texture);
    // createTexture only hands back a handle and queues the pixels; without this flush there would
    // be nothing on the GPU to read back.
    ASSERT_TRUE(backend->flushPendingUpdates());
    Image readBack;
    ASSERT_TRUE(backend->readTexture(*texture, readBack));
    EXPECT_EQ(readBack.format, c.format);
    EXPECT_EQ(readBack.size, c.size);
    EXPECT_TRUE(readBack.pixels == image.pixels);
    EXPECT_EQ(backend->textureSize(*texture), c.size);
    EXPECT_EQ(backend->textureFormat(*texture), c.format);
    // Textures made from a plain image report 0 layers; a count of 1 or more belongs to those
    // filled through updateTextureRows, as the atlas tests show.
    EXPECT_EQ(backend->textureLayerCount(*texture), 0U);
  }
}

TEST_F(SDLRenderBackendTest, TheFrameUpdateUploadsGlyphAtlasesFirst) {
  init();
  const auto font = backend->loadFont(testing::readFontFile(testing::kDejaVuSansPath));
  ASSERT_TRUE(font);
  FontRef ref = *font;
  detail::FontVariation* sized = backend->resolveFont(ref)->variation(testing::sizedKey(24.0F));
  ASSERT_NE(sized, nullptr);
  // The texture is created and its rows updated within one frame; the update wins.
  const detail::GlyphInfo glyph = sized->glyph(FT_Get_Char_Index(sized->ftFace(), 'W'));
  const TextureRef texture = sized->atlas().textureRef();
  ASSERT_NE(texture, TextureRef{});
  ASSERT_TRUE(backend->flushPendingUpdates());
  // The atlas page is 1024 rows high, exactly one layer's worth, so the count is 1.
  EXPECT_EQ(backend->textureLayerCount(texture), 1U);
  EXPECT_EQ(backend->textureFormat(texture), kPixelFormatR8);

  Image readBack;
  ASSERT_TRUE(backend->readTexture(texture, readBack));
  ASSERT_EQ(readBack.size, (Vector2<int>{1024, 1024}));
  // Compares the whole page with the atlas's CPU copy, so rows the glyph never touched must match
  // as well.
  EXPECT_TRUE(readBack.pixels == sized->atlas().image().pixels);
  EXPECT_GT(glyph.uv.right, glyph.uv.left);

  // Releasing the font does not have to free its atlas texture at once; the handle is checked
  // after releasePendingResources, where it must have become unknown and answer with the None
  // format.
  backend->releaseFont(ref);
  backend->releasePendingResources();
  EXPECT_EQ(backend->textureFormat(texture), kPixelFormatNone);
}

TEST_F(SDLRenderBackendTest, AtlasRowsLandInTheirLayers) {
  init();
  constexpr int kLayerRows = 1024;
  Image atlas;
  atlas.format = kPixelFormatR8;
  atlas.resize({16, 3 * kLayerRows});
  std::fill(atlas.pixels.begin(), atlas.pixels.end(), std::uint8_t{1});
  // Created with no data and no size: the handle fixes the format, and the first row update
  // supplies the width and the layers.
  const auto texture = backend->createTexture({nullptr, {0, 0}, kPixelFormatR8});
  ASSERT_TRUE(texture);
  // The last argument is the layer count. The 3072 stacked rows are split into 3 layers of 1024,
  // and textureSize then reports the size of one layer, not of the stack.
  ASSERT_TRUE(backend->updateTextureRows(*texture, atlas.view(), 0, 3 * kLayerRows, 3));
  ASSERT_TRUE(backend->flushPendingUpdates());
  EXPECT_EQ(backend->textureLayerCount(*texture), 3U);
  EXPECT_EQ(backend->textureSize(*texture), (Vector2<int>{16, kLayerRows}));

  // Changes the CPU image only. A row is 16 bytes in R8, so row 2100 starts at byte 33600; the
  // matching updateTextureRows call must name the same range for the change to reach the texture.
  const auto paintRows = [&](int first, int count, std::uint8_t value) {
    std::fill_n(atlas.pixels.begin() + first * 16, count * 16, value);
  };
  // The first range lies inside one layer and the second crosses a layer boundary. Each has its
  // own flush, so the second update must also leave the rows of the first intact.
  paintRows(2100, 100, 2);
  ASSERT_TRUE(backend->updateTextureRows(*texture, atlas.view(), 2100, 100, 3));
  ASSERT_TRUE(backend->flushPendingUpdates());
  paintRows(1000, 100, 3);
  ASSERT_TRUE(backend->updateTextureRows(*texture, atlas.view(), 1000, 100, 3));
  ASSERT_TRUE(backend->flushPendingUpdates());

  Image readBack;
  ASSERT_TRUE(backend->readTexture(*texture, readBack));
  ASSERT_EQ(readBack.size, (Vector2<int>{16, 3 * kLayerRows}));
  // Stacked rows are layer * 1024 + row: 2100..2199 is layer 2 rows 52..151; 1000..1099 spans
  // layer 0 rows 1000..1023 and layer 1 rows 0..75. Every other row keeps its 1.
  for (int row = 0; row < 3 * kLayerRows; ++row) {
    const std::uint8_t expected = row >= 2100 && row < 2200 ? 2 : row >= 1000 && row < 1100 ? 3 : 1;
    // One byte per row is enough because paintRows fills whole rows; for row 2100 this reads index
    // 33605.
    ASSERT_EQ(readBack.pixels[static_cast<std::size_t>(row) * 16 + 5], expected) << "row " << row;
  }
}

TEST_F(SDLRenderBackendTest, WhiteTextureAndBlit) {
  init();
  const Image image = gradient({32, 16}, kPixelFormatRGBA8);
  const auto source = backend->createTexture(image.view());
  Image blank;
  blank.format = kPixelFormatRGBA8;
  blank.resize({32, 16});
  const auto target = backend->createTexture(blank.view());
  ASSERT_TRUE(source && target);
  ASSERT_TRUE(backend->flushPendingUpdates());

  SDL_GPUCommandBuffer* commands = SDL_AcquireGPUCommandBuffer(backend->device());
  // The order matters: the source is copied to the target before the next blit overwrites the
  // source's corner with white. Swapped, the target would hold an 8 x 8 white block and fail the
  // comparison with the gradient.
  backend->blitTexture(commands, backend->gpuTexture(*source), backend->gpuTexture(*target), 32, 16);
  backend->blitTexture(commands, backend->whiteTexture(), backend->gpuTexture(*source), 8, 8);
  SDL_GPUFence* fence = SDL_SubmitGPUCommandBufferAndAcquireFence(commands);
  ASSERT_NE(fence, nullptr);
  // Both blits were recorded in this test's own command buffer, so it waits for them itself before
  // reading back, then releases the fence it acquired.
  SDL_WaitForGPUFences(backend->device(), true, &fence, 1);
  SDL_ReleaseGPUFence(backend->device(), fence);

  Image readBack;
  ASSERT_TRUE(backend->readTexture(*target, readBack));
  EXPECT_TRUE(readBack.pixels == image.pixels);
  // The white texture, read through the same download as a copy into an 8 x 8 region.
  ASSERT_TRUE(backend->readTexture(*source, readBack));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8 * 4; ++x) {
      // The image is 32 pixels wide, so a row is 128 bytes and the white region covers the first
      // 32 of them; row 1 of the region starts at byte 128.
      ASSERT_EQ(readBack.pixels[static_cast<std::size_t>(y * 32 * 4 + x)], 0xFF) << y << "," << x;
    }
  }
}

TEST_F(SDLRenderBackendTest, SizeLimitsAndFormatsAreCheckedBeforeStaging) {
  init();
  // The limit the back end answers is the one it enforces.
  ASSERT_EQ(backend->maxTextureSide(), 4096);
  // A null error marks a case that must be accepted. The limit is inclusive: 4096 on both sides
  // passes, while 4097 on either side is refused.
  struct Case {
    Vector2<int> size;
    std::int32_t format;
    const char* error;
  };
  const Case cases[] = {
      {{4097, 1}, kPixelFormatRGBA8, "Texture size exceeds maximum in at least one dimension"},
      {{1, 4097}, kPixelFormatR8, "Texture size exceeds maximum in at least one dimension"},
      {{4, 4}, 3, "Unsupported texture format"},
      {{4096, 4096}, kPixelFormatR8, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size.x << "x" << c.size.y);
    // Four bytes per pixel are allocated whatever the format, which is more than R8 needs. The
    // casts widen each side before multiplying; the largest case takes 4096 * 4096 * 4 = 67108864
    // bytes.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(c.size.x) * static_cast<std::size_t>(c.size.y) * 4);
    const ImageDataRef image{bytes.data(), c.size, c.format};
    // Taken before the call so that a refusal can be shown to leave no trace: no queued upload and
    // no occupied texture slot.
    const std::size_t pending = backend->pendingTextureUploadCount();
    const std::size_t live = backend->debugInfo().textures.size();
    const auto texture = backend->createTexture(image);
    if (c.error == nullptr) {
      ASSERT_TRUE(texture);
      EXPECT_TRUE(backend->flushPendingUpdates());
      continue;
    }
    ASSERT_FALSE(texture);
    EXPECT_EQ(texture.error().message(), c.error);
    EXPECT_EQ(backend->pendingTextureUploadCount(), pending);
    EXPECT_EQ(backend->debugInfo().textures.size(), live);
  }
  // updateTexture refuses the same way.
  const auto small = backend->createTexture({nullptr, {}, kPixelFormatRGBA8});
  // A texture created empty takes its size from a later update, so the limit has to hold on that
  // path too.
  std::vector<std::uint8_t> wide(4097 * 4);
  const auto update = backend->updateTexture(*small, {wide.data(), {4097, 1}, kPixelFormatRGBA8});
  ASSERT_FALSE(update);
  EXPECT_EQ(update.error().message(), "Texture size exceeds maximum in at least one dimension");
}

TEST_F(SDLRenderBackendTest, PoolExhaustionAndDeferredReleases) {
  init();
  // Zero-sized images take a slot but no upload, which keeps filling the whole pool cheap.
  const ImageDataRef empty{nullptr, {0, 0}, kPixelFormatRGBA8};
  TextureRef last;
  // Every slot must be available after init, so whatever textures the backend makes for itself may
  // not count against this capacity.
  for (std::uint32_t i = 0; i < SDLRenderBackend::kTextureCapacity; ++i) {
    const auto texture = backend->createTexture(empty);
    ASSERT_TRUE(texture) << i;
    last = *texture;
  }
  EXPECT_EQ(backend->pendingTextureUploadCount(), 0U);  // zero-sized images queue nothing
  const auto full = backend->createTexture(empty);
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error().message(), "Texture pool exhausted");

  backend->destroyTexture(last);
  backend->destroyTexture(last);  // twice in one frame: released once
  EXPECT_FALSE(backend->createTexture(empty));  // not free before the frame was submitted
  backend->releasePendingResources();
  const auto again = backend->createTexture(empty);
  ASSERT_TRUE(again);
  // The freed slot comes back under the same handle value, so a handle kept after its texture was
  // destroyed would name the new texture.
  EXPECT_EQ(*again, last);
  // Shows that the double destroy freed a single slot: had it freed two, this creation would
  // succeed.
  EXPECT_FALSE(backend->createTexture(empty));
}

TEST_F(SDLRenderBackendTest, HandleEdgeCases) {
  Image image = gradient({4, 4}, kPixelFormatRGBA8);
  const auto invalid = backend->updateTexture(TextureRef{}, image.view());
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().message(), "Invalid texture");
  // A row count of 0 is a successful no-op, even for a handle that was never created and before
  // there is a device.
  EXPECT_TRUE(backend->updateTextureRows(TextureRef{77}, image.view(), 0, 0, 1));

  init();
  EXPECT_EQ(backend->updateTexture(TextureRef{}, image.view()).error().message(), "Invalid texture");
  EXPECT_TRUE(backend->updateTextureRows(TextureRef{77}, image.view(), 0, 0, 1));
  // Three kinds of unknown handle: the default one, one just above the capacity of 8128, and one
  // within range that was never created. Queries answer with zero size or the None format and have
  // no error to report.
  for (const TextureRef handle : {TextureRef{}, TextureRef{8129}, TextureRef{5}}) {
    EXPECT_EQ(backend->textureSize(handle), (Vector2<int>{0, 0}));
    EXPECT_EQ(backend->textureFormat(handle), kPixelFormatNone);
  }
}

TEST_F(SDLRenderBackendTest, DebugInfoAndReinitialisation) {
  init();
  const Image rgba = gradient({8, 4}, kPixelFormatRGBA8);
  const Image gray = gradient({16, 16}, kPixelFormatR8);
  const auto first = backend->createTexture(rgba.view());
  const auto second = backend->createTexture(gray.view());
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(backend->flushPendingUpdates());

  RenderBackendDebugInfo info = backend->debugInfo();
  EXPECT_EQ(info.textureCapacity, 8128U);
  EXPECT_EQ(info.filterCapacity, 64U);
  ASSERT_EQ(info.textures.size(), 2U);
  EXPECT_EQ(info.textures[0].id, first->value);
  // Byte sizes follow the format: 8 * 4 pixels at 4 bytes make 128, and 16 * 16 at 1 byte make
  // 256.
  EXPECT_EQ(info.textures[0].byteSize, 8U * 4 * 4);
  EXPECT_EQ(info.textures[1].byteSize, 16U * 16);

  backend->shutdown();
  EXPECT_FALSE(backend->isValid());
  // Shutdown drops the device but keeps the texture's record, so its size can still be queried and
  // the handle can be filled again after the next init.
  EXPECT_EQ(backend->textureSize(*first), (Vector2<int>{8, 4}));
  init();
  // The handle survives; its content is back after a new update.
  ASSERT_TRUE(backend->updateTexture(*first, rgba.view()));
  ASSERT_TRUE(backend->flushPendingUpdates());
  Image readBack;
  ASSERT_TRUE(backend->readTexture(*first, readBack));
  EXPECT_TRUE(readBack.pixels == rgba.pixels);
  // This texture got no new update after the restart, yet its format is still known.
  EXPECT_EQ(backend->textureFormat(*second), kPixelFormatR8);
}

TEST_F(SDLRenderBackendTest, StagingFailureFailsTheNextFlushAndIsLogged) {
  init();
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
  addLogSink(sink);
  const Image image = gradient({8, 8}, kPixelFormatRGBA8);
  // Arms a single failure. createTexture still succeeds with a usable handle, because the staging
  // error is held back and returned by the next flush.
  SDLTextureBuffer::failNextStagingForTesting();
  const auto texture = backend->createTexture(image.view());
  ASSERT_TRUE(texture);
  const auto flushed = backend->flushPendingUpdates();
  ASSERT_FALSE(flushed);
  // Each level puts its own context in front: the flush, then the staging step, then the cause.
  EXPECT_EQ(flushed.error().message(),
            "Failed to update texture: Failed to stage texture data: Transfer buffer refused for testing");
  const std::vector<std::string> logged = sink->last_formatted();
  EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& line) {
    return line.find("Failed to stage texture data") != std::string::npos;
  }));
  // The next update stages and uploads normally.
  ASSERT_TRUE(backend->updateTexture(*texture, image.view()));
  EXPECT_TRUE(backend->flushPendingUpdates());
}

// Runs without init, so the built-in filters are absent and the count of 3 covers just the types
// registered here. No flush follows either, so their updates stay pending.
TEST_F(SDLRenderBackendTest, FilterRegistrationIsOncePerTypeAcrossThreads) {
  const TypeId types[] = {makeAnonymousTypeId(typeid(BlurFilterParams).name()),
                          makeAnonymousTypeId(typeid(ColorAdjustFilterParams).name()),
                          makeAnonymousTypeId(typeid(RoundedRectFilterParams).name())};
  const auto blur = backend->registerFilter(types[0]);
  ASSERT_TRUE(blur);
  EXPECT_EQ(*backend->registerFilter(types[0]), *blur);

  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 3; ++i) {
        (void)backend->registerFilter(types[(t + i) % 3]);
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(backend->filterCount(), 3U);
  EXPECT_EQ(backend->pendingFilterUpdateCount(), 3U);
}

TEST_F(SDLRenderBackendTest, BuiltInFiltersAtInitAndRegisteredOnesAtTheNextUpdate) {
  init();
  // The built-in filters take ids 1 to 3 in a fixed order; dynamic_cast gives null if an id is
  // missing or belongs to another filter type.
  EXPECT_NE(dynamic_cast<SDLMesh2DFilter*>(backend->filter(1)), nullptr);
  EXPECT_NE(dynamic_cast<SDLMesh3DFilter*>(backend->filter(2)), nullptr);
  EXPECT_NE(dynamic_cast<SDLFontFilter*>(backend->filter(3)), nullptr);
  for (const std::uint32_t id : {1U, 3U}) {
    EXPECT_NE(backend->filter(id)->pipeline(true, 1).gpuPipeline(), nullptr);
  }
  // The 3D mesh filter's pipelines wait until its id is asked for, then come with the next
  // update, once; a later initialisation makes them at once.
  EXPECT_EQ(backend->filter(2)->pipeline(true, 1).gpuPipeline(), nullptr);
  EXPECT_EQ(backend->pendingFilterUpdateCount(), 0U);
  EXPECT_EQ(backend->mesh3dFilterId(), 2U);
  EXPECT_EQ(backend->mesh3dFilterId(), 2U);
  EXPECT_EQ(backend->pendingFilterUpdateCount(), 1U);
  ASSERT_TRUE(backend->flushPendingUpdates());
  EXPECT_NE(backend->filter(2)->pipeline(true, 1).gpuPipeline(), nullptr);
  backend->shutdown();
  init();
  EXPECT_NE(backend->filter(2)->pipeline(true, 1).gpuPipeline(), nullptr);
  EXPECT_EQ(backend->pendingFilterUpdateCount(), 0U);

  const auto rounded = backend->registerFilter(makeAnonymousTypeId(typeid(RoundedRectFilterParams).name()));
  ASSERT_TRUE(rounded);
  // This pointer is used again after shutdown, so the filter object must outlive the device;
  // shutdown takes away only its pipelines.
  SDLFilter* filter = backend->filter(*rounded);
  ASSERT_NE(dynamic_cast<SDLRoundedRectFilter*>(filter), nullptr);
  EXPECT_EQ(filter->pipeline(true, 0).gpuPipeline(), nullptr);
  ASSERT_TRUE(backend->flushPendingUpdates());
  EXPECT_NE(filter->pipeline(true, 0).gpuPipeline(), nullptr);
  EXPECT_NE(filter->pipeline(false, 0).gpuPipeline(), nullptr);

  backend->shutdown();
  EXPECT_EQ(filter->pipeline(true, 0).gpuPipeline(), nullptr);
  EXPECT_EQ(backend->filter(1)->pipeline(false, 2).gpuPipeline(), nullptr);
}

using SDLRenderBackendDeathTest = SDLRenderBackendTest;

// The driver's locks are safe in the orders it takes them only while one thread does the GPU
// work: the device's. Another thread's GPU work is refused.
TEST_F(SDLRenderBackendDeathTest, GpuWorkOnAnotherThreadIsRefused) {
  // The driver runs threads of its own; the child starts afresh (ThreadSanitizer refuses new
  // threads in a forked copy of a process with threads).
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // In the threadsafe style the child process runs this test again from the start, so init also
  // runs there and its main thread becomes the one that owns the device.
  init();
  // The block runs only in the child. The message is matched against the child's stderr, which is
  // why assertions are routed there first; if the flush simply returned, the child would survive
  // and the test would fail.
  EXPECT_DEATH(
      {
        fyrne::testing::reportAssertionsToStderr();
        std::thread([this] { (void)backend->flushPendingUpdates(); }).join();
      },
      "GPU work off the thread that made the device");
}

}  // namespace
}  // namespace fyrne::gfx
