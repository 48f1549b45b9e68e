#pragma once

#include <gtest/gtest.h>

#include <SDL3/SDL_init.h>
#include <dlfcn.h>

#include <memory>

#include "fyrne/gfx/FilterParams.h"
#include "fyrne/gfx/Image.h"
#include "fyrne/gfx/ShaderRegistry.h"
#include "fyrne/gfx/sdl/SDLRenderBackend.h"
#include "fyrne/gfx/sdl/SDLRenderContext.h"
#include "support/TypeDbFixture.h"

namespace fyrne::gfx::testing {

// The Vulkan loader unloads the driver and the layers when the last instance is destroyed; the
// blocks they keep for the whole process then lose their only references and the leak checker
// reports them at exit. Holding the driver (lavapipe here) and the validation layer loaded
// keeps them reachable.
inline void keepVulkanDriverLoaded() {
  [[maybe_unused]] static void* const driver = dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NODELETE);
  [[maybe_unused]] static void* const validation =
      dlopen("libVkLayer_khronos_validation.so", RTLD_NOW | RTLD_NODELETE);
}

// A fresh type database with the filter-parameter types and an SDL back end, not yet
// initialised. The tests run under Xvfb with Vulkan on lavapipe (tools/test.sh).
class GpuTest : public fyrne::testing::TypeDbTest {
protected:
  void SetUp() override {
    TypeDbTest::SetUp();
    keepVulkanDriverLoaded();
    bindCore();
    registerFilterParamsTypes();
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
    backend = std::make_shared<SDLRenderBackend>();
  }
  void TearDown() override {
    // Loaded fonts hold shares of the back end: shutting down releases them, so the back end
    // (and its device) goes with the last share here.
    if (backend != nullptr) {
      backend->shutdown();
    }
    backend.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    TypeDbTest::TearDown();
  }

  // With debugMode the device runs in debug mode: the validation layer reports misuse of the
  // API as "Validation Error" (which fails the test).
  void init(bool debugMode = false) {
    ASSERT_NE(backend, nullptr) << "the back end was not made";
    auto initialized = backend->init(debugMode);
    ASSERT_TRUE(initialized) << initialized.error().message();
  }

  std::shared_ptr<SDLRenderBackend> backend;
};

// A context without a window on an initialised back end (device in debug mode) of the given
// pixel size; destroyed before the back end shuts down.
class OffscreenContextTest : public GpuTest {
protected:
  // Called from SetUp; stops at the first fatal failure (no video device, no back end).
  void setUpContext(Vector2<int> pixelSize) {
    GpuTest::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    init(true);
    if (HasFatalFailure()) {
      return;
    }
    auto made = backend->createRenderContext(nullptr);
    ASSERT_TRUE(made) << made.error().message();
    owned = std::move(*made);
    context = dynamic_cast<SDLRenderContext*>(owned.get());
    ASSERT_NE(context, nullptr);
    context->setPixelSize(pixelSize);
  }
  void TearDown() override {
    owned.reset();
    GpuTest::TearDown();
  }

  // Renders the published frame (or the last one again) and reads layer 1 back.
  Image renderAndRead() {
    const auto rendered = context->renderFrame();
    EXPECT_TRUE(rendered) << rendered.error().message();
    return readLayer1();
  }
  // What layer 1 holds, read back; empty (with a failure) when it cannot be read.
  Image readLayer1() {
    Image image;
    const auto texture = context->layerTexture({1});
    EXPECT_TRUE(texture);
    if (texture) {
      const auto read = backend->readTexture(*texture, image);
      EXPECT_TRUE(read) << read.error().message();
    }
    return image;
  }

  std::unique_ptr<RenderContext> owned;
  SDLRenderContext* context = nullptr;
};

// One GPU device per test program, in debug mode: the validation layer reports any misuse of
// the API, and any GPU object still alive when the device goes, as "Validation Error" (which
// fails the test). The shader set comes with it. Tests release what they create.
class GpuDeviceTest : public fyrne::testing::TypeDbTest {
protected:
  static void SetUpTestSuite() {
    keepVulkanDriverLoaded();
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
    s_device = SDL_CreateGPUDevice(SDL_GPU_SHADERFORMAT_SPIRV, true, nullptr);
    ASSERT_NE(s_device, nullptr) << SDL_GetError();
    s_shaders = createShaderFileSystem();
  }
  static void TearDownTestSuite() {
    s_shaders.reset();
    if (s_device != nullptr) {
      SDL_DestroyGPUDevice(s_device);
      s_device = nullptr;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  void SetUp() override {
    TypeDbTest::SetUp();
    bindCore();
    registerFilterParamsTypes();
    ASSERT_NE(s_device, nullptr);
  }

  inline static SDL_GPUDevice* s_device = nullptr;
  inline static std::shared_ptr<vfs::FileSystem> s_shaders;
};

}  // namespace fyrne::gfx::testing
