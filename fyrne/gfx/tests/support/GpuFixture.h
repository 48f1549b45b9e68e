#pragma once

#include <gtest/gtest.h>

#include <SDL3/SDL_init.h>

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
};

}  // namespace fyrne::gfx::testing
