/*
 * Holds the embedded shaders to one table of what each declares. The table's order and names are
 * compared with the embedded list, its bindings and inputs with spirv-cross's reflection of the
 * SPIR-V form, and its resource counts are passed on when a GPU shader is created. A shader that
 * is added or changes its interface therefore needs its row changed too. The reflection test needs
 * the spirv-cross tool on the path and works in a temporary directory.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "embeddedShaders.h"
#include "fyrne/Path.h"
#include "fyrne/gfx/sdl/SDLShader.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/FileSystem.h"
#include "support/GpuFixture.h"

namespace fyrne::gfx {
namespace {

// What each shader of the set declares: its uniform block (set 1 for vertex, 3 for fragment
// shaders; size 0 for none), its sampler type in set 2 (empty for none) and its inputs by
// location.
struct ShaderInterface {
  // Carries no format extension: the tests append ".spv" or ".msl". Its ending, .vert or .frag,
  // decides which stage and uniform set are expected.
  const char* name;
  std::uint32_t samplers;
  std::uint32_t uniformBuffers;
  // In bytes, compared with the block_size that the reflection reports.
  int uniformSize;
  const char* samplerType;
  // Must be listed by rising location, because the reflected inputs are sorted before the two
  // lists are compared.
  std::vector<std::pair<int, std::string>> inputs;
};

// Built on the first call and shared by the tests from then on. The rows follow the order of the
// embedded list, which is not plain byte order: font_color.frag stands before font.frag although
// '.' sorts before '_'. Sorting the rows anew would break the comparison of names.
const std::vector<ShaderInterface>& shaderSet() {
  static const std::vector<ShaderInterface> set = {
      {"blur.frag", 1, 1, 24, "sampler2D", {{0, "vec2"}, {1, "vec4"}}},
      {"clip.frag", 0, 0, 0, "", {}},
      {"clip.vert", 0, 1, 64, "", {{0, "vec3"}}},
      {"coloradjust.frag", 1, 1, 28, "sampler2D", {{0, "vec2"}, {1, "vec4"}}},
      {"default_textured32.frag", 1, 1, 16, "sampler2D", {{0, "vec2"}, {1, "vec4"}}},
      {"default_textured8.frag", 1, 1, 16, "sampler2D", {{0, "vec2"}, {1, "vec4"}}},
      {"default_untextured.frag", 0, 1, 16, "", {{0, "vec4"}}},
      {"font_color.frag", 1, 1, 16, "sampler2DArray", {{0, "vec3"}}},
      {"font.frag", 1, 1, 16, "sampler2DArray", {{0, "vec3"}}},
      {"font_sdf.frag", 1, 1, 16, "sampler2DArray", {{0, "vec3"}}},
      {"font.vert", 0, 1, 64, "", {{0, "vec3"}, {1, "vec3"}}},
      {"mesh2d_textured.vert", 0, 1, 64, "", {{0, "vec3"}, {1, "vec2"}, {2, "vec4"}}},
      {"mesh2d_untextured.vert", 0, 1, 64, "", {{0, "vec3"}, {1, "vec4"}}},
      {"mesh3d_textured.vert", 0, 1, 64, "", {{0, "vec3"}, {1, "vec2"}, {2, "vec4"}}},
      {"mesh3d_untextured.vert", 0, 1, 64, "", {{0, "vec3"}, {1, "vec4"}}},
      {"part_fill.frag", 0, 1, 16, "", {}},
      {"roundedrect.frag", 0, 1, 80, "", {{0, "vec2"}}},
      {"roundedrect.vert", 0, 1, 64, "", {{0, "vec3"}, {1, "vec2"}, {2, "vec4"}}},
      {"window_copy.frag", 1, 0, 0, "sampler2D", {}},
      {"window_copy.vert", 0, 0, 0, "", {}},
  };
  return set;
}

// A missing file and a failed read both give an empty vector, so callers check the size before
// they use the bytes.
std::vector<std::uint8_t> readShaderFile(vfs::FileSystem& shaders, const std::string& name) {
  const vfs::File file = shaders.getFile(Path(name));
  if (!file.exists()) {
    return {};
  }
  auto bytes = file.readContentAsBinary();
  return bytes ? std::vector<std::uint8_t>(bytes->begin(), bytes->end()) : std::vector<std::uint8_t>{};
}

// Reads the 32-bit word at a word index, not a byte offset: index 1 covers bytes 4 to 7. The copy
// avoids an unaligned read, and the value comes out in the host's byte order. There is no bounds
// check, so the caller must have made sure of index * 4 + 4 bytes.
std::uint32_t word(const std::vector<std::uint8_t>& bytes, std::size_t index) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + index * 4, 4);
  return value;
}

TEST(ShaderSetTest, MetalAndSpirvFormsOfEveryShaderInOrder) {
  std::vector<std::string> expected;
  for (const ShaderInterface& shader : shaderSet()) {
    // Each row expects its .msl form directly before its .spv form, so the embedded list has to
    // hold two neighbouring entries per shader.
    expected.push_back(std::string(shader.name) + ".msl");
    expected.push_back(std::string(shader.name) + ".spv");
  }
  std::vector<std::string> names;
  for (const auto& file : detail::embeddedShaders()) {
    names.emplace_back(file.name);
  }
  EXPECT_EQ(names, expected);

  const auto shaders = createShaderFileSystem();
  for (const auto& file : detail::embeddedShaders()) {
    const std::string name(file.name);
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> bytes = readShaderFile(*shaders, name);
    // Has to stop the test on a mismatch: std::equal below gets no end for the second range and
    // would read past it.
    ASSERT_EQ(bytes.size(), file.bytes.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), file.bytes.begin()));
    if (name.ends_with(".spv")) {
      // A SPIR-V module opens with a header of five words, 5 * 4 = 20 bytes, which the two reads
      // below rely on.
      ASSERT_GE(bytes.size(), 20U);
      EXPECT_EQ(word(bytes, 0), 0x07230203U);
      EXPECT_EQ(word(bytes, 1), 0x00010000U);  // version 1.0
    } else {
      EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("main0"), std::string::npos);
    }
  }
}

// spirv-cross's reflection of each embedded SPIR-V module shows the binding convention.
TEST(ShaderSetTest, SpirvFollowsTheBindingConvention) {
  const auto shaders = createShaderFileSystem();
  // The process id keeps test runs going on at the same time out of each other's files.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("fyrne-shader-reflect-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const ShaderInterface& shader : shaderSet()) {
    SCOPED_TRACE(shader.name);
    const std::string name = std::string(shader.name) + ".spv";
    const std::vector<std::uint8_t> bytes = readShaderFile(*shaders, name);
    ASSERT_FALSE(bytes.empty());
    const std::filesystem::path spv = dir / name;
    const std::filesystem::path json = dir / (name + ".json");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before spirv-cross opens it.
    std::ofstream(spv, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
    const std::string command = "spirv-cross --reflect --output '" + json.string() + "' '" + spv.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const nlohmann::json reflection = nlohmann::json::parse(std::ifstream(json));

    const bool vertex = std::string_view(shader.name).ends_with(".vert");
    EXPECT_EQ(reflection["entryPoints"][0]["name"], "main");
    EXPECT_EQ(reflection["entryPoints"][0]["mode"], vertex ? "vert" : "frag");
    // The reflection may lack the key when a shader has no such resource; the empty default then
    // compares as a count of 0.
    const nlohmann::json ubos = reflection.value("ubos", nlohmann::json::array());
    ASSERT_EQ(ubos.size(), shader.uniformBuffers);
    if (shader.uniformBuffers != 0) {
      EXPECT_EQ(ubos[0]["set"], vertex ? 1 : 3);
      EXPECT_EQ(ubos[0]["binding"], 0);
      EXPECT_EQ(ubos[0]["block_size"], shader.uniformSize);
    }
    const nlohmann::json textures = reflection.value("textures", nlohmann::json::array());
    ASSERT_EQ(textures.size(), shader.samplers);
    if (shader.samplers != 0) {
      EXPECT_EQ(textures[0]["set"], 2);
      EXPECT_EQ(textures[0]["binding"], 0);
      EXPECT_EQ(textures[0]["type"], shader.samplerType);
    }
    // The table has no column for storage buffers or storage images, so a shader that declares one
    // fails here.
    EXPECT_FALSE(reflection.contains("ssbos"));
    EXPECT_FALSE(reflection.contains("images"));
    std::vector<std::pair<int, std::string>> inputs;
    for (const auto& input : reflection.value("inputs", nlohmann::json::array())) {
      inputs.emplace_back(input["location"].get<int>(), input["type"].get<std::string>());
    }
    // Pairs compare by location first, which puts the inputs in the order of the table whatever
    // order the tool wrote them in.
    std::sort(inputs.begin(), inputs.end());
    EXPECT_EQ(inputs, shader.inputs);
  }
  std::filesystem::remove_all(dir);
}

using ShaderGpuTest = testing::GpuDeviceTest;

TEST_F(ShaderGpuTest, EveryShaderCreatesWithItsResourceCounts) {
  for (const ShaderInterface& shader : shaderSet()) {
    SCOPED_TRACE(shader.name);
    SDLShader gpu;
    const auto loaded = gpu.load(s_device, *s_shaders, shader.name, shader.samplers, shader.uniformBuffers);
    // The streamed message is evaluated only when the assertion fails, so error() is not asked for
    // after a successful load.
    ASSERT_TRUE(loaded) << loaded.error().message();
    EXPECT_NE(gpu.gpuShader(), nullptr);
    EXPECT_EQ(gpu.name(), shader.name);
  }
}

}  // namespace
}  // namespace fyrne::gfx
