#pragma once

#include <gtest/gtest.h>

#include <SDL3/SDL_init.h>
#include <dlfcn.h>

#include <memory>

#include "fyrne/gfx/FilterParams.h"
#include "fyrne/gfx/sdl/SDLRenderBackend.h"
#include "support/TypeDbFixture.h"

namespace fyrne::gfx::testing {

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
    backend.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    TypeDbTest::TearDown();
  }

  void init() { ASSERT_TRUE(backend->init()) << backend->init().error().message(); }

  std::shared_ptr<SDLRenderBackend> backend;

private:
  // The Vulkan loader unloads the driver when the last instance is destroyed; the blocks the
  // driver keeps for the whole process then lose their only references and the leak checker
  // reports them at exit. Holding the driver (lavapipe here) loaded keeps them reachable.
  static void keepVulkanDriverLoaded() {
    [[maybe_unused]] static void* const driver =
        dlopen("libvulkan_lvp.so", RTLD_NOW | RTLD_NODELETE);
  }
};

}  // namespace fyrne::gfx::testing
