#include "fyrne/gfx/sdl/SDLRenderTarget.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fyrne/gfx/sdl/SDLRenderBackend.h"
#include "support/GpuFixture.h"
#include "support/OffscreenTarget.h"

namespace fyrne::gfx {
namespace {

using testing::QuadBuffers;
using testing::Vertex3D;

template <typename V>
std::vector<std::uint8_t> bytesOf(const std::vector<V>& vertices) {
  std::vector<std::uint8_t> bytes(vertices.size() * sizeof(V));
  std::memcpy(bytes.data(), vertices.data(), bytes.size());
  return bytes;
}

// A clip-space quad of the 3D layout at depth z.
std::vector<Vertex3D> quad3D(float x0, float y0, float x1, float y1, float z) {
  return {{{x0, y0, z}, {0, 0}}, {{x1, y0, z}, {1, 0}}, {{x1, y1, z}, {1, 1}}, {{x0, y1, z}, {0, 1}}};
}

// A render target with the back end's device in debug mode; targets are destroyed (released
// now) before the back end goes, so the validation layer sees no texture left.
class SDLRenderTargetTest : public testing::GpuTest {
protected:
  void SetUp() override {
    GpuTest::SetUp();
    init(true);
  }
  void TearDown() override {
    layer.destroy(true);
    scratch.destroy(true);
    GpuTest::TearDown();
  }

  // Runs the commands and waits for them.
  void submit(SDL_GPUCommandBuffer* commands) {
    SDL_GPUFence* fence = SDL_SubmitGPUCommandBufferAndAcquireFence(commands);
    ASSERT_NE(fence, nullptr) << SDL_GetError();
    SDL_WaitForGPUFences(backend->device(), true, &fence, 1);
    SDL_ReleaseGPUFence(backend->device(), fence);
  }
  Color4<int> pixel(const SDLRenderTarget& target, int x, int y) {
    Image image;
    auto read = backend->readTexture(target.getTexture(), image);
    EXPECT_TRUE(read) << read.error().message();
    if (!read) {
      return {};
    }
    const auto at = static_cast<std::size_t>((y * image.size.x + x) * 4);
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
  }
  const SDLFilter& filter(std::uint32_t id) { return *backend->filter(id); }

  SDLRenderTarget layer;
  SDLRenderTarget scratch;
};

TEST_F(SDLRenderTargetTest, PrepareCreatesTexturesOfTheSize) {
  struct Case {
    const char* name;
    bool isLayer;
    Vector2<int> size;
    Vector2<int> expectedSize;
    std::uint32_t mipLevels;
  };
  const Case cases[] = {
      {"empty window", true, {0, 0}, {1, 1}, 1},
      {"800 x 600", true, {800, 600}, {800, 600}, 9},
      {"1024 x 768", true, {1024, 768}, {1024, 768}, 9},
      {"scratch", false, {800, 600}, {800, 600}, 9},
      {"one row", true, {64, 1}, {64, 1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SDLRenderTarget& target = c.isLayer ? layer : scratch;
    // Layers always get a depth-stencil texture, the scratch target never.
    ASSERT_TRUE(target.prepare(*backend, c.size, false, c.isLayer));
    EXPECT_TRUE(target.created());
    EXPECT_EQ(target.width(), static_cast<std::uint32_t>(c.expectedSize.x));
    EXPECT_EQ(target.height(), static_cast<std::uint32_t>(c.expectedSize.y));
    EXPECT_EQ(target.mipLevels(), c.mipLevels);
    EXPECT_EQ(target.sampleCount(), 1U);
    EXPECT_EQ(target.hasDepthStencil(), c.isLayer);
    EXPECT_EQ(target.depthStencilTexture() != nullptr, c.isLayer);
    const TextureRef handle = target.getTexture();
    ASSERT_NE(handle, TextureRef{});
    EXPECT_EQ(backend->textureSize(handle), c.expectedSize);
    EXPECT_EQ(backend->textureFormat(handle), kPixelFormatRGBA8);
    EXPECT_EQ(backend->gpuTexture(handle), target.colorTexture());
    target.destroy(true);
  }
}

TEST_F(SDLRenderTargetTest, AReservedHandleIsFilledByPrepareAndKeptAcrossAResize) {
  ASSERT_TRUE(layer.reserveTextureRef(*backend, {800, 600}));
  const TextureRef handle = layer.getTexture();
  ASSERT_NE(handle, TextureRef{});
  EXPECT_EQ(backend->gpuTexture(handle), nullptr);  // drawn with before the texture exists
  ASSERT_TRUE(layer.reserveTextureRef(*backend, {800, 600}));
  EXPECT_EQ(layer.getTexture(), handle);

  ASSERT_TRUE(layer.prepare(*backend, {800, 600}, false, true));
  EXPECT_EQ(layer.getTexture(), handle);
  SDL_GPUTexture* first = layer.colorTexture();
  EXPECT_EQ(backend->gpuTexture(handle), first);

  ASSERT_TRUE(layer.prepare(*backend, {1024, 768}, false, true));
  EXPECT_EQ(layer.getTexture(), handle);
  EXPECT_EQ(backend->gpuTexture(handle), layer.colorTexture());
  EXPECT_EQ(backend->textureSize(handle), (Vector2<int>{1024, 768}));
  EXPECT_EQ(backend->textureFormat(handle), kPixelFormatRGBA8);
  EXPECT_EQ(layer.mipLevels(), 9U);

  // The same size again keeps the textures.
  SDL_GPUTexture* second = layer.colorTexture();
  ASSERT_TRUE(layer.prepare(*backend, {1024, 768}, false, true));
  EXPECT_EQ(layer.colorTexture(), second);
}

TEST_F(SDLRenderTargetTest, DestroyReleasesNowOrAfterTheNextSubmission) {
  ASSERT_TRUE(layer.prepare(*backend, {16, 16}, false, true));
  const TextureRef kept = layer.getTexture();
  layer.destroy(true);
  EXPECT_FALSE(layer.created());
  EXPECT_EQ(layer.getTexture(), kept);
  ASSERT_NE(backend->textureRecord(kept), nullptr);
  EXPECT_EQ(backend->gpuTexture(kept), nullptr);

  // Prepared again, the kept record takes the new texture.
  ASSERT_TRUE(layer.prepare(*backend, {16, 16}, false, true));
  EXPECT_EQ(layer.getTexture(), kept);
  EXPECT_EQ(backend->gpuTexture(kept), layer.colorTexture());

  layer.destroy(false);
  EXPECT_EQ(layer.getTexture(), TextureRef{});
  EXPECT_FALSE(layer.created());
  EXPECT_NE(backend->textureRecord(kept), nullptr);  // a frame in flight may still sample it
  // A handle reserved for a texture never created goes back as well.
  ASSERT_TRUE(scratch.reserveTextureRef(*backend, {8, 8}));
  const TextureRef reserved = scratch.getTexture();
  scratch.destroy(false);
  EXPECT_EQ(scratch.getTexture(), TextureRef{});
  backend->releasePendingResources();
  EXPECT_EQ(backend->textureRecord(kept), nullptr);
  EXPECT_EQ(backend->textureRecord(reserved), nullptr);
}

TEST_F(SDLRenderTargetTest, BeginClearsAndResumeKeepsTheColourWithTheStencilCleared) {
  ASSERT_TRUE(layer.prepare(*backend, {8, 8}, false, true));
  const SDLFilter& mesh = filter(backend->mesh2dFilterId());
  const Color4<unsigned char> blue{0, 0, 255, 255};
  const Color4<unsigned char> green{0, 255, 0, 255};
  const QuadBuffers quads(
      backend->device(),
      {bytesOf(testing::quad2D({-1, 1}, {1, -1})), bytesOf(testing::quad2D({0, 1}, {1, -1}, {0, 0}, {1, 1}, blue)),
       bytesOf(testing::quad2D({-1, 1}, {0, -1}, {0, 0}, {1, 1}, green))});

  SDL_GPUCommandBuffer* commands = SDL_AcquireGPUCommandBuffer(backend->device());
  SDL_GPURenderPass* pass = layer.begin(commands, {1, 0, 0, 1});
  ASSERT_NE(pass, nullptr);
  EXPECT_TRUE(layer.begunThisFrame());
  // Stencil 1 everywhere hides the blue right half drawn after it.
  quads.draw(commands, pass, 0, backend->clipPipeline(ClipPipeline::kStencilOne));
  quads.draw(commands, pass, 1, mesh.pipeline(false, 0), &mesh);
  layer.end();
  // The stencil starts at 0 again: the green left half shows over the kept red.
  pass = layer.resume(commands);
  ASSERT_NE(pass, nullptr);
  quads.draw(commands, pass, 2, mesh.pipeline(false, 0), &mesh);
  layer.end();
  submit(commands);

  EXPECT_EQ(pixel(layer, 1, 4), (Color4<int>{0, 255, 0, 255}));
  EXPECT_EQ(pixel(layer, 6, 4), (Color4<int>{255, 0, 0, 255}));
}

TEST_F(SDLRenderTargetTest, NoPassWhenSDLBeginsNone) {
  ASSERT_TRUE(layer.prepare(*backend, {8, 8}, false, true));
  EXPECT_EQ(layer.begin(nullptr, {0, 0, 0, 1}), nullptr);
  EXPECT_EQ(layer.resume(nullptr), nullptr);
  // Not left in a pass: a real one begins.
  SDL_GPUCommandBuffer* commands = SDL_AcquireGPUCommandBuffer(backend->device());
  ASSERT_NE(layer.begin(commands, {0, 0, 1, 1}), nullptr);
  layer.end();
  submit(commands);
  EXPECT_EQ(pixel(layer, 3, 3), (Color4<int>{0, 0, 255, 255}));
}

TEST_F(SDLRenderTargetTest, ALaterFrameWithDepthClearsDepth) {
  const SDLFilter& mesh3d = filter(backend->mesh3dFilterId());
  ASSERT_TRUE(backend->flushPendingUpdates());  // makes the 3D pipelines, asked for just now
  const QuadBuffers quads(backend->device(), {bytesOf(quad3D(-1, 1, 1, -1, 0)), bytesOf(quad3D(-1, 1, 1, -1, 0.5f))});
  // First frame without 3D content: depth is cleared all the same (with the stencil); a near
  // quad leaves depth 0.
  ASSERT_TRUE(layer.prepare(*backend, {8, 8}, false, true));
  EXPECT_EQ(layer.depthLoadOp(), SDL_GPU_LOADOP_CLEAR);
  SDL_GPUCommandBuffer* commands = SDL_AcquireGPUCommandBuffer(backend->device());
  SDL_GPURenderPass* pass = layer.begin(commands, {0, 0, 0, 1});
  quads.draw(commands, pass, 0, mesh3d.pipeline(false, 0), &mesh3d, {0, 0, 1, 1});
  layer.end();
  submit(commands);

  // The next frame draws 3D content: depth starts at 1 and the quad at depth 0.5 shows.
  ASSERT_TRUE(layer.prepare(*backend, {8, 8}, true, true));
  EXPECT_EQ(layer.depthLoadOp(), SDL_GPU_LOADOP_CLEAR);
  commands = SDL_AcquireGPUCommandBuffer(backend->device());
  pass = layer.begin(commands, {0, 0, 0, 1});
  quads.draw(commands, pass, 1, mesh3d.pipeline(false, 0), &mesh3d, {0, 1, 0, 1});
  layer.end();
  submit(commands);
  EXPECT_EQ(pixel(layer, 4, 4), (Color4<int>{0, 255, 0, 255}));
}

TEST_F(SDLRenderTargetTest, AFullTexturePoolLeavesTheTargetAbsent) {
  const ImageDataRef empty{nullptr, {0, 0}, kPixelFormatRGBA8};
  for (std::uint32_t i = 0; i < SDLRenderBackend::kTextureCapacity; ++i) {
    ASSERT_TRUE(backend->createTexture(empty)) << i;
  }
  EXPECT_FALSE(scratch.reserveTextureRef(*backend, {8, 8}));
  const auto prepared = scratch.prepare(*backend, {8, 8}, false, false);
  ASSERT_FALSE(prepared);
  EXPECT_EQ(prepared.error().message(), "Texture pool exhausted");
  EXPECT_FALSE(scratch.created());
  EXPECT_EQ(scratch.getTexture(), TextureRef{});
  EXPECT_EQ(scratch.colorTexture(), nullptr);  // released, not leaked
}

}  // namespace
}  // namespace fyrne::gfx
