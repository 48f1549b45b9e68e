/*
 * Checks the small wrappers over SDL's GPU API: the choice of a shader format, the compiled shader
 * files, loading, samplers, and the assertions that stop a pipeline or texture buffer used out of
 * order. The format and file tests run without a device. The others share a fixture that makes a
 * SPIR-V device per test, and what they create on it in the test process is released before
 * TearDown destroys it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "fyrne/gfx/ShaderRegistry.h"
#include "fyrne/gfx/sdl/SDLPipeline.h"
#include "fyrne/gfx/sdl/SDLSampler.h"
#include "fyrne/gfx/sdl/SDLShader.h"
#include "fyrne/gfx/sdl/SDLTextureBuffer.h"
#include "fyrne/vfs/FileSystem.h"
#include "support/GpuFixture.h"

namespace fyrne::gfx {
namespace {

TEST(ShaderFormatTest, PreferenceOfOfferedFormats) {
  struct Case {
    SDL_GPUShaderFormat offered;
    std::string_view extension;
    std::string_view entryPoint;
  };
  // The rows fix the order of preference: SPIR-V wins over DXIL and MSL, and MSL wins over DXIL.
  // Metal does not allow an entry point called main, hence main0 for MSL.
  const Case cases[] = {
      {SDL_GPU_SHADERFORMAT_SPIRV | SDL_GPU_SHADERFORMAT_DXIL, "spv", "main"},
      {SDL_GPU_SHADERFORMAT_SPIRV | SDL_GPU_SHADERFORMAT_MSL, "spv", "main"},
      {SDL_GPU_SHADERFORMAT_MSL, "msl", "main0"},
      {SDL_GPU_SHADERFORMAT_MSL | SDL_GPU_SHADERFORMAT_DXIL, "msl", "main0"},
      {SDL_GPU_SHADERFORMAT_DXIL, "dxil", "main"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offered);
    const auto choice = chooseShaderFormat(c.offered);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->extension, c.extension);
    EXPECT_EQ(choice->entryPoint, c.entryPoint);
  }
  const auto none = chooseShaderFormat(SDL_GPU_SHADERFORMAT_DXBC);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message(), "Unknown shader backend format");
}

TEST(ShaderFilesTest, CompiledSpirvIsValid) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(FYRNE_GFX_SHADER_DIR)) {
    if (entry.path().extension() != ".spv") {
      continue;
    }
    SCOPED_TRACE(entry.path().string());
    // The single quotes keep a path with blanks as one shell word.
    const std::string command = "spirv-val --target-env vulkan1.0 '" + entry.path().string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    ++count;
  }
  // Without the count, a directory holding no .spv files would pass. Adding or removing a shader
  // means changing this number.
  EXPECT_EQ(count, 20);
}

class SDLWrapperTest : public testing::GpuTest {
protected:
  void SetUp() override {
    GpuTest::SetUp();
    device = SDL_CreateGPUDevice(SDL_GPU_SHADERFORMAT_SPIRV, false, nullptr);
    ASSERT_NE(device, nullptr) << SDL_GetError();
    shaders = createShaderFileSystem();
  }
  void TearDown() override {
    // The device is null when SetUp's assertion failed, because googletest still calls TearDown
    // then.
    if (device != nullptr) {
      SDL_DestroyGPUDevice(device);
    }
    GpuTest::TearDown();
  }

  SDL_GPUDevice* device = nullptr;
  std::shared_ptr<vfs::FileSystem> shaders;
};

TEST_F(SDLWrapperTest, ShadersLoadAndReportTheirErrors) {
  SDLShader vertex;
  ASSERT_TRUE(vertex.load(device, *shaders, "clip.vert", 0, 1));
  EXPECT_NE(vertex.gpuShader(), nullptr);
  vertex.release();
  EXPECT_EQ(vertex.gpuShader(), nullptr);

  SDLShader compute;
  auto result = compute.load(device, *shaders, "x.comp", 0, 0);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "Unknown shader stage: comp");

  SDLShader missing;
  result = missing.load(device, *shaders, "missing.frag", 0, 0);
  ASSERT_FALSE(result);
  // The file name is the shader name plus the extension of the device's format, so a SPIR-V device
  // looks for "missing.frag" as "missing.frag.spv".
  EXPECT_EQ(result.error().message(), "Shader file \"missing.frag.spv\" not found");
  EXPECT_EQ(missing.gpuShader(), nullptr);
}

TEST_F(SDLWrapperTest, BothSamplersCreate) {
  for (const std::uint8_t mode : {SDLSampler::kNearest, SDLSampler::kLinear}) {
    SDLSampler sampler;
    ASSERT_TRUE(sampler.create(device, mode));
    EXPECT_NE(sampler.gpuSampler(), nullptr);
    EXPECT_EQ(sampler.mode(), mode);
    sampler.release();
  }
}

// Googletest runs suites whose names end in DeathTest before the others.
class SDLWrapperDeathTest : public SDLWrapperTest {
protected:
  // A created stencil-clip pipeline (the process stops when creation fails).
  std::unique_ptr<SDLPipeline> createdPipeline() {
    SDLShader vertex;
    SDLShader fragment;
    auto pipeline = std::make_unique<SDLPipeline>();
    if (!vertex.load(device, *shaders, "clip.vert", 0, 1) || !fragment.load(device, *shaders, "clip.frag", 0, 0)) {
      // Aborting here prints none of the expected messages, so a failed setup makes EXPECT_DEATH
      // fail instead of passing for the assertion under test.
      std::abort();
    }
    pipeline->setShaders(vertex, fragment);
    pipeline->setLayout2D(false, false);
    pipeline->setColorTarget(false);
    pipeline->setStencil(SDL_GPU_COMPAREOP_ALWAYS, SDL_GPU_STENCILOP_REPLACE, 1);
    if (!pipeline->create(device)) {
      std::abort();
    }
    // SDL lets shaders be released once a pipeline has been built from them.
    vertex.release();
    fragment.release();
    return pipeline;
  }
};

TEST_F(SDLWrapperDeathTest, PipelineRefusesChangesAfterCreateAndMustBeReleased) {
  // The statements run in a child process, so the stop leaves this test's own device alone. The
  // second one destroys a pipeline that still holds its GPU object, which the assertion named in
  // the pattern refuses.
  EXPECT_DEATH(
      {
        fyrne::testing::reportAssertionsToStderr();
        createdPipeline()->setSingleSample();
      },
      "Pipeline can't be modified once created");
  EXPECT_DEATH(
      {
        fyrne::testing::reportAssertionsToStderr();
        createdPipeline().reset();
      },
      "m_gpuPipeline == nullptr");
}

TEST_F(SDLWrapperDeathTest, StagingRowsTwiceWithoutUploadStops) {
  // The first setRows is followed by an upload and must be accepted. Of the next two, the second
  // finds rows still waiting and stops the process.
  EXPECT_DEATH(
      {
        fyrne::testing::reportAssertionsToStderr();
        Image atlas;
        atlas.format = kPixelFormatR8;
        atlas.resize({16, 32});
        SDLTextureBuffer texture;
        texture.setDevice(device);
        texture.setRows(atlas.view(), 0, 32, 2);
        if (!texture.upload()) {
          std::abort();
        }
        texture.setRows(atlas.view(), 0, 4, 2);
        texture.setRows(atlas.view(), 4, 4, 2);
      },
      "Only one update per frame allowed");
}

}  // namespace
}  // namespace fyrne::gfx
