/*
 * Tests the SDL filters from plain data up to rendered pixels. The first tests need no GPU: they
 * compare uniform blocks float by float and check which Any values a filter accepts and which
 * change its parameters. The GPU tests then create real pipelines, look at which one is picked for
 * a blend flag and texture format, remove a shader to provoke an error, and let an undestroyed
 * filter die. The last test renders a table of small scenes: each case builds its draws from a
 * shared Scene, an offscreen target renders them, and chosen pixels are compared with values
 * worked out by hand. Filters, pipelines and textures are released explicitly, in a set order,
 * while the device still exists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "embeddedShaders.h"
#include "fyrne/gfx/sdl/FilterUniforms.h"
#include "fyrne/gfx/sdl/SDLBlurFilter.h"
#include "fyrne/gfx/sdl/SDLColorAdjustFilter.h"
#include "fyrne/gfx/sdl/SDLFontFilter.h"
#include "fyrne/gfx/sdl/SDLMesh2DFilter.h"
#include "fyrne/gfx/sdl/SDLMesh3DFilter.h"
#include "fyrne/gfx/sdl/SDLRoundedRectFilter.h"
#include "fyrne/gfx/sdl/SDLSampler.h"
#include "fyrne/gfx/sdl/SDLShader.h"
#include "fyrne/gfx/sdl/SDLTextureBuffer.h"
#include "fyrne/vfs/EmbeddedFileSystem.h"
#include "support/GpuFixture.h"
#include "support/OffscreenTarget.h"

namespace fyrne::gfx {
namespace {

using testing::GlyphVertex;
using testing::OffscreenTarget;
using testing::QuadDraw;
using testing::Vertex2D;
using testing::Vertex3D;

// The six filters, by name, as fresh objects.
struct FilterKind {
  const char* name;
  // Returns a new filter on each call, so a test starts from default parameters and no pipelines.
  std::function<std::unique_ptr<SDLFilter>()> make;
};
// The tests below pick entries by index, for instance kFilterKinds[3] for blur, and Scene::all
// lists the filters in the same order. Reordering or inserting entries means changing those
// indices too.
const FilterKind kFilterKinds[] = {
    {"mesh 2D", [] { return std::make_unique<SDLMesh2DFilter>(); }},
    {"mesh 3D", [] { return std::make_unique<SDLMesh3DFilter>(); }},
    {"font", [] { return std::make_unique<SDLFontFilter>(); }},
    {"blur", [] { return std::make_unique<SDLBlurFilter>(); }},
    {"colour adjust", [] { return std::make_unique<SDLColorAdjustFilter>(); }},
    {"rounded rectangle", [] { return std::make_unique<SDLRoundedRectFilter>(); }},
};

// Views a uniform block as the floats a shader would read, so that slot order and total size can
// both be compared. Block must be trivially copyable and its size a multiple of four bytes,
// because the vector is sized by division and then filled with sizeof(Block) bytes.
template <typename Block>
std::vector<float> floatsOf(const Block& block) {
  std::vector<float> floats(sizeof(Block) / sizeof(float));
  std::memcpy(floats.data(), &block, sizeof(Block));
  return floats;
}

// Each expected list follows the memory layout of its block, so a swapped, missing or extra field
// shows up as a wrong float or a wrong size. Colour comes first in all of them.
TEST(FilterUniformsTest, BlocksCarryTheParametersInTheirSlots) {
  const Color4<float> color{0.1f, 0.2f, 0.3f, 0.4f};
  EXPECT_EQ(floatsOf(makeColorUniforms(color)), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));

  struct BlurCase {
    BlurFilterParams params;
    Vector2<int> textureSize;
    float scale;
    float scaleX;
    float scaleY;
  };
  // The tap offset is parameter x scale / texture size, per axis. In the first row 2 x 1.5 / 300 =
  // 0.01 and 2 x 1.5 / 150 = 0.02; in the second 1 x 1 / 16 across and 0 down.
  const BlurCase blurCases[] = {
      {{2, 2}, {300, 150}, 1.5f, 0.01f, 0.02f},
      {{1, 0}, {16, 16}, 1, 1.0f / 16, 0},
      {{3, 4}, {0, 0}, 1, 0, 0},  // no texture: no division by zero
  };
  for (const BlurCase& c : blurCases) {
    SCOPED_TRACE(::testing::Message() << "blur " << c.textureSize.x << "x" << c.textureSize.y);
    const std::vector<float> floats = floatsOf(makeBlurUniforms(color, c.params, c.textureSize, c.scale));
    // Four colour floats and two offsets make 24 bytes. The assertion is fatal so that the
    // indexing below stays in range.
    ASSERT_EQ(floats.size() * 4, 24U);
    EXPECT_EQ(floats[3], 0.4f);
    EXPECT_FLOAT_EQ(floats[4], c.scaleX);
    EXPECT_FLOAT_EQ(floats[5], c.scaleY);
  }

  // The record is (hue shift, value factor, saturation factor); the block is (HueShift,
  // Saturation, Lightness).
  const ColorAdjustFilterParams hvs{0.25f, 0.5f, 0.75f};
  // Comparing whole vectors also fixes the size at seven floats. The three factors differ from
  // each other, so swapping any two of them would fail.
  EXPECT_EQ(floatsOf(makeColorAdjustUniforms(color, hvs)),
            (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.25f, 0.75f, 0.5f}));

  struct RoundedCase {
    float borderAlpha;
    Color4<float> expectedBorder;
  };
  const Color4<float> fill{0.2f, 0.4f, 0.6f, 1.0f};
  // The border colour is mixed from fill to border by the border's own alpha, on all four
  // channels. At 0.5 red is 0.2 x 0.5 + 1.0 x 0.5 = 0.6 and alpha is 1.0 x 0.5 + 0.5 x 0.5 = 0.75;
  // at 0 the fill itself comes out.
  const RoundedCase roundedCases[] = {
      {0, fill},
      {1, {1.0f, 0.0f, 0.8f, 1.0f}},
      {0.5f, {0.6f, 0.2f, 0.7f, 0.75f}},
  };
  for (const RoundedCase& c : roundedCases) {
    SCOPED_TRACE(::testing::Message() << "border alpha " << c.borderAlpha);
    RoundedRectFilterParams params;
    params.borderColor = {1.0f, 0.0f, 0.8f, c.borderAlpha};
    params.size = {100, 60};
    params.sigma = 3;
    // A non-zero value here shows that it does not reach the block: the float after the softness
    // is expected to be 0.
    params.reserved = 7;
    params.cornerRadii = {1, 2, 3, 4};
    params.borderWidths = {5, 6, 7, 8};
    // The scale of 1.5 divides only the softness, 3 / 1.5 = 2. Size, radii and border widths are
    // expected unchanged.
    const std::vector<float> floats = floatsOf(makeRoundedRectUniforms(fill, params, 1.5f));
    ASSERT_EQ(floats.size() * 4, 80U);
    const std::vector<float> expected = {0.2f, 0.4f, 0.6f, 1.0f,
                                         c.expectedBorder.r, c.expectedBorder.g, c.expectedBorder.b, c.expectedBorder.a,
                                         100, 60, 2, 0,
                                         1, 2, 3, 4,
                                         5, 6, 7, 8};
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_FLOAT_EQ(floats[i], expected[i]) << "float " << i;
    }
  }
}

class FilterParamsHandlingTest : public fyrne::testing::TypeDbTest {
protected:
  // The test body wraps the parameter records in Any, so their types are registered here, after
  // the base class and the core bindings are set up.
  void SetUp() override {
    TypeDbTest::SetUp();
    bindCore();
    registerFilterParamsTypes();
  }
};

// Runs every filter against every value, including other filters' records, empty optionals, a
// plain float, an empty Any and a null pointer. Accepting and applying are checked separately
// because they are not the same set for each filter.
TEST_F(FilterParamsHandlingTest, AcceptsAndSetParams) {
  const BlurFilterParams blur{3, 4};
  const ColorAdjustFilterParams adjust{0.5f, 0.25f, 0.75f};
  RoundedRectFilterParams rounded;
  rounded.size = {10, 20};
  // The positions matter: the accepted and applied sets below name values by index. Each record
  // type takes three slots (plain, engaged optional, empty optional), so blur is 0 to 2, colour
  // adjust 3 to 5 and rounded rectangle 6 to 8; 9 is the float and 10 the empty Any.
  const Any values[] = {
      Any(blur),
      Any(std::optional<BlurFilterParams>(blur)),
      Any(std::optional<BlurFilterParams>()),
      Any(adjust),
      Any(std::optional<ColorAdjustFilterParams>(adjust)),
      Any(std::optional<ColorAdjustFilterParams>()),
      Any(rounded),
      Any(std::optional<RoundedRectFilterParams>(rounded)),
      Any(std::optional<RoundedRectFilterParams>()),
      Any(1.5f),
      Any(),
  };
  // One past the last value, 11 here. The loop runs up to and including it, and turns it into a
  // null pointer instead of reading the array.
  constexpr std::size_t kNull = std::size(values);
  // Per filter: which of the values (and a null pointer, index kNull) it accepts, and which
  // of them change its parameters.
  struct Case {
    const char* name;
    std::function<std::unique_ptr<SDLFilter>()> make;
    std::set<std::size_t> accepted;
    std::set<std::size_t> applied;
  };
  const Case cases[] = {
      {"mesh 2D", kFilterKinds[0].make, {}, {}},
      {"mesh 3D", kFilterKinds[1].make, {}, {}},
      {"font", kFilterKinds[2].make, {}, {}},
      {"blur", kFilterKinds[3].make, {0, 1}, {0, 1}},
      {"colour adjust", kFilterKinds[4].make, {3, 4}, {3, 4}},
      // Accepts the record itself only, yet copies an engaged optional of it too.
      {"rounded rectangle", kFilterKinds[5].make, {6}, {6, 7}},
  };
  for (const Case& c : cases) {
    for (std::size_t i = 0; i <= kNull; ++i) {
      SCOPED_TRACE(::testing::Message() << c.name << ", value " << i);
      const Any* value = i == kNull ? nullptr : &values[i];
      // A new filter per value keeps the parameters of an earlier value from passing as the result
      // of this one.
      std::unique_ptr<SDLFilter> filter = c.make();
      EXPECT_EQ(filter->accepts(value), c.accepted.contains(i));
      // Called even when accepts returned false, since a refused value must leave the defaults
      // alone, apart from the optional noted above.
      filter->setParams(value);
      const bool applied = c.applied.contains(i);
      // The casts choose the parameter type to inspect. Mesh and font filters match none of them;
      // for those the check is that accepts returns false and setParams copes with each value. The
      // second number in each comparison is the default, such as scaleX 1 and scaleY 0 for blur.
      if (auto* f = dynamic_cast<SDLBlurFilter*>(filter.get())) {
        EXPECT_EQ(f->params().scaleX, applied ? 3 : 1);
        EXPECT_EQ(f->params().scaleY, applied ? 4 : 0);
      } else if (auto* a = dynamic_cast<SDLColorAdjustFilter*>(filter.get())) {
        EXPECT_EQ(a->params().hueShift, applied ? 0.5f : 0);
        EXPECT_EQ(a->params().lightness, applied ? 0.25f : 1);
        EXPECT_EQ(a->params().saturation, applied ? 0.75f : 1);
      } else if (auto* r = dynamic_cast<SDLRoundedRectFilter*>(filter.get())) {
        EXPECT_EQ(r->params().size, (Vector2<float>{applied ? 10.0f : 0, applied ? 20.0f : 0}));
        // The record passed in sets only the size, so border colour and softness must equal the
        // defaults whether or not it was applied.
        EXPECT_EQ(r->params().borderColor, (Color4<float>{0, 0, 0, 1}));
        EXPECT_EQ(r->params().sigma, 1);
      }
    }
  }
}

class FilterGpuTest : public testing::GpuDeviceTest {
protected:
  // The shader set without one file.
  static std::shared_ptr<vfs::FileSystem> shaderSetWithout(std::string_view missing) {
    // Builds the file system from the embedded shader list, leaving out the entry whose name
    // equals missing. The name must include the .spv ending; one that matches nothing would give
    // the complete set.
    auto fileSystem = std::make_unique<vfs::EmbeddedFileSystem>("Shaders");
    for (const auto& file : detail::embeddedShaders()) {
      if (file.name != missing) {
        fileSystem->addFile(Path(file.name), file.bytes.data(), file.bytes.size());
      }
    }
    return vfs::EmbeddedFileSystem::makeShared(std::move(fileSystem));
  }
};

// Creates each filter, collects the distinct pipelines that pipeline() returns over both blend
// flags and three formats, and then checks the expected choice for each listed selection.
// Comparing addresses shows which selections share a pipeline.
TEST_F(FilterGpuTest, CreateBuildsThePipelinesThatSelectionPicks) {
  struct Selection {
    bool blend;
    // The shader names in the mesh table show the meaning: 0 is untextured, 1 an 8-bit texture and
    // 2 a 32-bit one.
    std::uint32_t format;
    std::size_t index;  // among the filter's distinct pipelines, in the order pipeline() meets them
    const char* vertex;
    const char* fragment;
  };
  struct Case {
    const FilterKind& kind;
    std::size_t pipelineCount;
    std::vector<Selection> selections;
  };
  // Builds the six mesh selections. Each combination has its own pipeline, at blend + 2 x format:
  // blended with format 2 gives 1 + 4 = 5. Only format 0 uses the untextured vertex shader.
  const auto meshSelections = [](const char* untextured, const char* textured) {
    std::vector<Selection> selections;
    const char* fragments[] = {"default_untextured.frag", "default_textured8.frag", "default_textured32.frag"};
    for (std::uint32_t format = 0; format < 3; ++format) {
      for (const bool blend : {false, true}) {
        selections.push_back({blend, format, (blend ? 1U : 0U) + 2 * format, format == 0 ? untextured : textured,
                              fragments[format]});
      }
    }
    return selections;
  };
  // For filters whose pipeline depends on blending alone. The last two rows repeat the flags with
  // other formats and expect the same index, which shows that the format is ignored.
  const auto byBlend = [](const char* vertex, const char* fragment) {
    return std::vector<Selection>{{false, 0, 0, vertex, fragment}, {true, 0, 1, vertex, fragment},
                                  {false, 2, 0, vertex, fragment}, {true, 1, 1, vertex, fragment}};
  };
  // The font filter is the reverse of the byBlend ones: blending is ignored and the format
  // decides. Format 0 is met first and picks font_color.frag, so that pipeline has index 0, and
  // format 1 picks font.frag at index 1.
  const Case cases[] = {
      {kFilterKinds[0], 6, meshSelections("mesh2d_untextured.vert", "mesh2d_textured.vert")},
      {kFilterKinds[1], 6, meshSelections("mesh3d_untextured.vert", "mesh3d_textured.vert")},
      {kFilterKinds[2],
       2,
       {{false, 1, 1, "font.vert", "font.frag"},
        {true, 1, 1, "font.vert", "font.frag"},
        {false, 0, 0, "font.vert", "font_color.frag"},
        {true, 2, 0, "font.vert", "font_color.frag"}}},
      {kFilterKinds[3], 2, byBlend("mesh2d_textured.vert", "blur.frag")},
      {kFilterKinds[4], 2, byBlend("mesh2d_textured.vert", "coloradjust.frag")},
      {kFilterKinds[5], 2, byBlend("roundedrect.vert", "roundedrect.frag")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind.name);
    std::unique_ptr<SDLFilter> filter = c.kind.make();
    const auto created = filter->create(s_device, *s_shaders);
    ASSERT_TRUE(created) << created.error().message();
    std::vector<const SDLPipeline*> distinct;
    for (const bool blend : {false, true}) {
      for (std::uint32_t format = 0; format < 3; ++format) {
        const SDLPipeline* pipeline = &filter->pipeline(blend, format);
        EXPECT_NE(pipeline->gpuPipeline(), nullptr);
        // Linear search keeps the order of first meeting, which the index field of a selection
        // relies on. A set ordered by address would lose it.
        if (std::find(distinct.begin(), distinct.end(), pipeline) == distinct.end()) {
          distinct.push_back(pipeline);
        }
      }
    }
    EXPECT_EQ(distinct.size(), c.pipelineCount);
    // The mesh filters' pipelines are indexed blend + 2 x format: order them that way.
    if (c.pipelineCount == 6) {
      // The loop above met all unblended pipelines before the blended ones, which would give the
      // order 0, 2, 4, 1, 3, 5. Here i = 3 means blended with format 1.
      for (std::uint32_t i = 0; i < 6; ++i) {
        distinct[i] = &filter->pipeline(i % 2 == 1, i / 2);
      }
    }
    for (const Selection& s : c.selections) {
      SCOPED_TRACE(::testing::Message() << "blend " << s.blend << ", format " << s.format);
      const SDLPipeline& picked = filter->pipeline(s.blend, s.format);
      EXPECT_EQ(&picked, distinct[s.index]);
      EXPECT_EQ(picked.vertexShaderName(), s.vertex);
      EXPECT_EQ(picked.fragmentShaderName(), s.fragment);
    }
    // The pipelines belong to the filter, which is still alive, so the collected pointers can be
    // read after destroy to see that the GPU objects are gone.
    filter->destroy();
    for (const SDLPipeline* pipeline : distinct) {
      EXPECT_EQ(pipeline->gpuPipeline(), nullptr);
    }
  }
}

// Each case removes one file the filter needs, and create must fail with that filter's own wording
// around the loader's reason. The missing files vary between first and later loads, so partly
// finished creation is covered too.
TEST_F(FilterGpuTest, AMissingShaderFailsWithTheFiltersMessage) {
  struct Case {
    const FilterKind& kind;
    const char* missing;
    const char* message;
  };
  const Case cases[] = {
      {kFilterKinds[0], "default_textured8.frag.spv", "Failed to create default filter tex8 fragment shader: {}"},
      {kFilterKinds[1], "mesh3d_untextured.vert.spv", "Failed to create 3d filter untextured vertex shader: {}"},
      {kFilterKinds[2], "font_color.frag.spv", "Failed to create font fragment shader: {}"},
      {kFilterKinds[3], "blur.frag.spv", "Failed to create blur fragment shader: {}"},
      {kFilterKinds[4], "mesh2d_textured.vert.spv", "Failed to create coloradjust vertex shader: {}"},
      {kFilterKinds[5], "roundedrect.frag.spv", "Failed to create rounded rect filter fragment shader: {}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind.name);
    const auto shaders = shaderSetWithout(c.missing);
    std::unique_ptr<SDLFilter> filter = c.kind.make();
    const auto created = filter->create(s_device, *shaders);
    ASSERT_FALSE(created);
    const std::string reason = "Shader file \"" + std::string(c.missing) + "\" not found";
    // The expected text holds a {} placeholder that receives the reason. It comes from a table at
    // run time, so fmt::runtime is needed to skip the compile-time format check.
    EXPECT_EQ(created.error().message(), fmt::format(fmt::runtime(c.message), reason));
    // The shaders read before the failure were released on return; destroy releases the rest.
    filter->destroy();
  }
}

using FilterGpuDeathTest = FilterGpuTest;

// The suite name ends in DeathTest so that GoogleTest runs it ahead of the other suites. The block
// runs in a child process, which has to die with the assertion text on stderr.
TEST_F(FilterGpuDeathTest, AFilterMustBeDestroyedBeforeItGoes) {
  EXPECT_DEATH(
      {
        fyrne::testing::reportAssertionsToStderr();
        auto filter = std::make_unique<SDLBlurFilter>();
        if (!filter->create(s_device, *s_shaders)) {
          // If creation fails the child still dies, but without the expected text, so the test
          // fails instead of passing for the wrong reason.
          std::abort();
        }
        filter.reset();
      },
      "m_gpuPipeline == nullptr");
}

// ---- pixels ---------------------------------------------------------------------------------

Color4<int> bytesOf(Color4<float> c) {
  // Clamps to 0..1 as an 8-bit target does, then rounds halves away from zero: 0.5 x 255 = 127.5
  // becomes 128.
  const auto b = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// Premultiplied output of a straight colour.
Color4<float> premultiplied(Color4<float> c) { return {c.r * c.a, c.g * c.a, c.b * c.a, c.a}; }

// Multiplies channel by channel, alpha included, for tinting a texel with the draw colour.
Color4<float> operator*(Color4<float> a, Color4<float> b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// One pixel of the rendered target and the bytes expected there, with alpha already multiplied in.
struct PixelCheck {
  int x;
  int y;
  Color4<int> expected;
  // Largest difference allowed per channel, in byte steps. One step absorbs rounding; the soft
  // edge cases ask for more.
  int tolerance = 1;
};

// Everything a pixel case draws with: the six created filters, the clip pipeline built as the
// back end builds it, textures that live for one case, the projection of the case's target.
struct Scene {
  SDL_GPUDevice* device = nullptr;
  const SDLPipeline* clipPipeline = nullptr;
  SDLMesh2DFilter mesh2d;
  SDLMesh3DFilter mesh3d;
  SDLFontFilter font;
  SDLBlurFilter blur;
  SDLColorAdjustFilter colorAdjust;
  SDLRoundedRectFilter roundedRect;
  Matrix4 projection;
  // A deque keeps its elements in place when it grows, so a buffer stays where it is while a case
  // adds further textures.
  std::deque<SDLTextureBuffer> textures;

  // Gives indexed access for creating and destroying in a loop. The index must be below 6.
  SDLFilter* all(std::size_t i) {
    SDLFilter* filters[] = {&mesh2d, &mesh3d, &font, &blur, &colorAdjust, &roundedRect};
    return filters[i];
  }
  // A texture of `layers` layers stacked in `image` (0: a plain 2D texture).
  SDL_GPUTexture* texture(const Image& image, std::uint32_t layers = 0) {
    // The scene owns the buffer and the caller gets only the GPU handle, which is valid until the
    // test releases the textures at the end of the case.
    SDLTextureBuffer& texture = textures.emplace_back();
    texture.setDevice(device);
    if (layers == 0) {
      texture.setImage(image.view());
    } else {
      texture.setRows(image.view(), 0, static_cast<std::uint32_t>(image.size.y), layers);
    }
    const auto uploaded = texture.upload();
    EXPECT_TRUE(uploaded) << uploaded.error().message();
    return texture.gpuTexture();
  }
  // Builds a draw for the filter with the current projection copied in, so the projection has to
  // be set before a case makes its draws. Texture and texture size are left for the caller to fill
  // in.
  template <typename V>
  QuadDraw draw(const SDLFilter& filter, bool blend, std::uint32_t format, const std::vector<V>& quad,
                Color4<float> color = {1, 1, 1, 1}) {
    QuadDraw d = QuadDraw::of(filter, blend, format, quad);
    d.mvp = projection;
    d.color = color;
    return d;
  }
};

Image image(Vector2<int> size, std::int32_t format, std::vector<std::uint8_t> pixels) {
  Image result;
  result.format = format;
  result.resize(size);
  result.pixels = std::move(pixels);
  // Assigning the pixels gives the image another buffer, so the data pointer has to be set again
  // afterwards.
  result.data = result.pixels.data();
  return result;
}

// Corners run round the rectangle from a, with u following x and v following y. All four share one
// depth; in the 3D cases the smaller z is the nearer one.
std::vector<Vertex3D> quad3D(Vector2<float> a, Vector2<float> b, float z, Color4<unsigned char> color) {
  return {{{a.x, a.y, z}, {0, 0}, color}, {{b.x, a.y, z}, {1, 0}, color}, {{b.x, b.y, z}, {1, 1}, color},
          {{a.x, b.y, z}, {0, 1}, color}};
}

// The third texture coordinate is the array layer, the same at all corners so that it stays
// constant across the quad.
std::vector<GlyphVertex> glyphQuad(Vector2<float> a, Vector2<float> b, float layer) {
  return {{{a.x, a.y}, {0, 0, layer}}, {{b.x, a.y}, {1, 0, layer}}, {{b.x, b.y}, {1, 1, layer}},
          {{a.x, b.y}, {0, 1, layer}}};
}

// One scene with its expected pixels. The draws are a function because they need filters, textures
// and a projection that exist only when the case runs.
struct PixelCase {
  const char* name;
  Vector2<int> size;
  Color4<float> clear;
  std::function<std::vector<QuadDraw>(Scene&)> draws;
  std::vector<PixelCheck> checks;
};

// The draw lambdas run after this function has returned, so they capture by value whatever they
// use from it, helpers and table rows included. A captured reference would dangle.
std::vector<PixelCase> pixelCases() {
  using testing::quad2D;
  const Color4<float> blend{1, 0.5f, 0.25f, 0.5f};
  const Color4<float> texel{200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 1};
  const Color4<float> blue{0, 0, 1, 1};
  std::vector<PixelCase> cases;

  // Without blending the clear colour is replaced, but the colour is still multiplied by alpha: 1
  // x 0.5 gives 128, 0.5 x 0.5 gives 64 and 0.25 x 0.5 gives 32.
  cases.push_back({"default_untextured, unblended", {4, 4}, blue,
                   [=](Scene& s) {
                     return std::vector{s.draw(s.mesh2d, false, 0, quad2D({0, 0}, {4, 4}), blend)};
                   },
                   {{1, 1, {128, 64, 32, 128}}}});
  // Source plus destination x (1 - source alpha): blue is 31.9 + 255 x 0.5 = 159 and alpha is 0.5
  // + 0.5 = 1.
  cases.push_back({"default_untextured, blended over blue", {4, 4}, blue,
                   [=](Scene& s) {
                     return std::vector{s.draw(s.mesh2d, true, 0, quad2D({0, 0}, {4, 4}), blend)};
                   },
                   {{1, 1, {128, 64, 159, 255}}}});
  // The single channel acts as coverage on colour and alpha alike. At 128 / 255 the result is
  // about (64, 32, 16, 64), half of the untextured case.
  cases.push_back({"default_textured8 with a texel of 128", {4, 4}, {0, 0, 0, 0},
                   [=](Scene& s) {
                     auto d = s.draw(s.mesh2d, false, 1, quad2D({0, 0}, {4, 4}), blend);
                     d.texture = s.texture(image({1, 1}, kPixelFormatR8, {128}));
                     d.textureSize = {1, 1};
                     return std::vector{d};
                   },
                   {{1, 1, bytesOf({1 * 0.5f * 128 / 255.0f, 0.5f * 0.5f * 128 / 255.0f, 0.25f * 0.5f * 128 / 255.0f,
                                    0.5f * 128 / 255.0f})}}});
  cases.push_back({"default_textured32 with an RGBA texel", {4, 4}, {0, 0, 0, 0},
                   [=](Scene& s) {
                     auto d = s.draw(s.mesh2d, false, 2, quad2D({0, 0}, {4, 4}), blend);
                     d.texture = s.texture(image({1, 1}, kPixelFormatRGBA8, {200, 100, 50, 255}));
                     d.textureSize = {1, 1};
                     return std::vector{d};
                   },
                   {{1, 1, bytesOf(premultiplied(blend * texel))}}});
  // The top-left quarter is clipped away (stencil 1); the filter draw covers everything.
  cases.push_back({"stencil", {8, 8}, blue,
                   [=](Scene& s) {
                     QuadDraw clip;
                     clip.pipeline = s.clipPipeline;
                     clip.mvp = s.projection;
                     clip.setVertices(quad2D({0, 0}, {4, 4}));
                     // The clip quad has to come first, because this draw is tested against the
                     // stencil values it leaves behind.
                     return std::vector{clip, s.draw(s.mesh2d, false, 0, quad2D({0, 0}, {8, 8}), {1, 0, 0, 1})};
                   },
                   {{1, 1, {0, 0, 255, 255}}, {6, 1, {255, 0, 0, 255}}, {1, 6, {255, 0, 0, 255}},
                    {6, 6, {255, 0, 0, 255}}}});

  // One white texel at (8, 8); taps one texel apart; colour (0.5, 1, 1, 1) x vertex alpha 0.5.
  {
    PixelCase blurCase{"blur", {16, 16}, {0, 0, 0, 0},
                       [](Scene& s) {
                         std::vector<std::uint8_t> pixels(16 * 16 * 4, 0);
                         // Row 8, column 8, four bytes per texel. Quad, texture and target are all
                         // 16 x 16, so each pixel centre falls on a texel centre.
                         std::fill_n(pixels.begin() + (8 * 16 + 8) * 4, 4, std::uint8_t{255});
                         const Any params(BlurFilterParams{1, 1});
                         s.blur.setParams(&params);
                         const auto quad = quad2D({0, 0}, {16, 16}, {0, 0}, {1, 1}, {255, 255, 255, 128});
                         auto d = s.draw(s.blur, false, 2, quad, {0.5f, 1, 1, 1});
                         d.texture = s.texture(image({16, 16}, kPixelFormatRGBA8, std::move(pixels)));
                         d.textureSize = {16, 16};
                         return std::vector{d};
                       },
                       {}};
    // Rows of a symmetric 5 x 5 kernel. The weights add up to 17 + 66 + 107 + 66 + 17 = 273, the
    // divisor used below.
    const int kernel[5] = {1, 4, 7, 4, 1};
    const int middle[5] = {4, 16, 26, 16, 4};
    const int centre[5] = {7, 26, 41, 26, 7};
    const int* rows[5] = {kernel, middle, centre, middle, kernel};
    // Checks 7 x 7 pixels, one ring more than the kernel covers, so the outer ring must be empty.
    // With a single lit texel each pixel shows one kernel weight. At the centre w = 41 / 273 =
    // 0.15 and alpha is w x 128 / 255, which gives the bytes (1, 3, 3, 19).
    for (int dy = -3; dy <= 3; ++dy) {
      for (int dx = -3; dx <= 3; ++dx) {
        const bool inside = std::abs(dx) <= 2 && std::abs(dy) <= 2;
        const float w = inside ? static_cast<float>(rows[dy + 2][dx + 2]) / 273 : 0;
        const Color4<float> c = Color4<float>{w, w, w, w} * Color4<float>{0.5f, 1, 1, 1} *
                                Color4<float>{1, 1, 1, 128 / 255.0f};
        blurCase.checks.push_back({8 + dx, 8 + dy, bytesOf(premultiplied(c))});
      }
    }
    cases.push_back(std::move(blurCase));
  }

  struct Adjust {
    const char* name;
    std::vector<std::uint8_t> texel;
    ColorAdjustFilterParams params;  // hue shift, value factor, saturation factor
    Color4<int> expected;
  };
  // Pure colours make the HSV steps easy to follow: a third of a turn takes red to green, and at
  // saturation 0 the three channels all take the value, 128.
  const Adjust adjustments[] = {
      {"colour adjust: hue shift 1/3 turns red green", {255, 0, 0, 255}, {1.0f / 3, 1, 1}, {0, 255, 0, 255}},
      {"colour adjust: saturation 0 gives the grey of the value", {128, 0, 0, 255}, {0, 1, 0}, {128, 128, 128, 255}},
      {"colour adjust: lightness 0.5 halves the value", {255, 0, 0, 255}, {0, 0.5f, 1}, {128, 0, 0, 255}},
  };
  for (const Adjust& a : adjustments) {
    cases.push_back({a.name, {4, 4}, {0, 0, 0, 0},
                     [a](Scene& s) {
                       // This Any ends with the lambda, before the target renders, so the draw
                       // depends on the filter holding its own copy of the parameters.
                       const Any params(a.params);
                       s.colorAdjust.setParams(&params);
                       auto d = s.draw(s.colorAdjust, false, 2, quad2D({0, 0}, {4, 4}));
                       d.texture = s.texture(image({1, 1}, kPixelFormatRGBA8, a.texel));
                       d.textureSize = {1, 1};
                       return std::vector{d};
                     },
                     {{1, 1, a.expected}}});
  }

  // A 100 x 60 card: radii 20, borders 4, softness 1, blue fill, red border.
  const auto card = [](float radius, float border) {
    RoundedRectFilterParams params;
    params.borderColor = {1, 0, 0, 1};
    params.size = {100, 60};
    params.sigma = 1;
    params.cornerRadii = {radius, radius, radius, radius};
    params.borderWidths = {border, border, border, border};
    return params;
  };
  cases.push_back({"rounded rectangle: fill, border band, outside the corner", {100, 60}, {0, 0, 0, 0},
                   [card](Scene& s) {
                     const Any params(card(20, 4));
                     s.roundedRect.setParams(&params);
                     return std::vector{s.draw(s.roundedRect, false, 0, quad2D({0, 0}, {100, 60}), {0, 0, 1, 1})};
                   },
                   {{50, 30, {0, 0, 255, 255}}, {50, 2, {255, 0, 0, 255}}, {1, 1, {0, 0, 0, 0}}}});
  // The quad reaches 2 pixels beyond the rectangle, which starts at (2.5, 2.5): pixel 2's centre
  // lies on the outer edge.
  const auto offGrid = [](Scene&) {
    // The quad is 104 wide for a 100 wide rectangle, so the texture coordinates run past 0 and 1
    // by 2 / 100 across and 2 / 60 down. That puts coordinate 0 exactly at 2.5 on both axes and
    // leaves room for the soft edge.
    return quad2D({0.5f, 0.5f}, {104.5f, 64.5f}, {-2.0f / 100, -2.0f / 60}, {1 + 2.0f / 100, 1 + 2.0f / 60});
  };
  cases.push_back({"rounded rectangle: half coverage on the outer edge", {106, 66}, {0, 0, 0, 0},
                   [card, offGrid](Scene& s) {
                     const Any params(card(20, 4));
                     s.roundedRect.setParams(&params);
                     // Half coverage of an opaque red border gives (128, 0, 0, 128) on the top and
                     // left edges. One pixel further out, at (52, 1), nothing is left.
                     return std::vector{s.draw(s.roundedRect, false, 0, offGrid(s), {0, 0, 1, 1})};
                   },
                   {{52, 2, {128, 0, 0, 128}, 4}, {2, 32, {128, 0, 0, 128}, 4}, {52, 1, {0, 0, 0, 0}}}});
  // With zero radii the corner is square: the centre of pixel (3, 3) is one pixel inside both
  // edges and already has the full fill.
  cases.push_back({"rounded rectangle: no radii or borders, fill with a soft edge", {106, 66}, {0, 0, 0, 0},
                   [card, offGrid](Scene& s) {
                     const Any params(card(0, 0));
                     s.roundedRect.setParams(&params);
                     return std::vector{s.draw(s.roundedRect, false, 0, offGrid(s), {0, 0, 1, 1})};
                   },
                   {{52, 2, {0, 0, 128, 128}, 4}, {3, 3, {0, 0, 255, 255}}, {52, 33, {0, 0, 255, 255}}}});

  // Two 4 x 4 layers: layer 0 empty, layer 1 with coverage 0.25 (64) or an RGBA texel.
  const auto atlas = [](Scene& s, std::int32_t format, std::vector<std::uint8_t> layer1) {
    const std::size_t layerBytes = 4 * 4 * bytesPerPixel(format);
    std::vector<std::uint8_t> pixels(layerBytes, 0);
    for (std::size_t i = 0; i < layerBytes; ++i) {
      // Repeats the given texel over the whole layer: one byte 16 times for R8, four bytes 16
      // times for RGBA8.
      pixels.push_back(layer1[i % layer1.size()]);
    }
    return s.texture(image({4, 8}, format, std::move(pixels)), 2);
  };
  struct FontCase {
    const char* name;
    Color4<float> color;
    Color4<int> expected;
  };
  // Coverage is 64 / 255 = 0.25. For white text its square root, 0.5, gives 128; for black it
  // stays at 64 and shows only in alpha.
  const FontCase fontCases[] = {
      {"font.frag: white text takes coverage to the power 1/2", {1, 1, 1, 1}, {128, 128, 128, 128}},
      {"font.frag: black text takes coverage as it is", {0, 0, 0, 1}, {0, 0, 0, 64}},
  };
  for (const FontCase& f : fontCases) {
    cases.push_back({f.name, {4, 4}, {0, 0, 0, 0},
                     [f, atlas](Scene& s) {
                       auto d = s.draw(s.font, false, 1, glyphQuad({0, 0}, {4, 4}, 1), f.color);
                       d.texture = atlas(s, kPixelFormatR8, {64});
                       d.textureSize = {4, 4};
                       return std::vector{d};
                     },
                     {{1, 1, f.expected}}});
  }
  // The colour texel is tinted and then multiplied by the alpha of 0.5, giving about (100, 50, 25,
  // 128).
  cases.push_back({"font_color.frag", {4, 4}, {0, 0, 0, 0},
                   [atlas](Scene& s) {
                     auto d = s.draw(s.font, false, 2, glyphQuad({0, 0}, {4, 4}, 1), {1, 1, 1, 0.5f});
                     d.texture = atlas(s, kPixelFormatRGBA8, {200, 100, 50, 255});
                     d.textureSize = {4, 4};
                     return std::vector{d};
                   },
                   {{1, 1, bytesOf(premultiplied(Color4<float>{1, 1, 1, 0.5f} * texel))}}});

  const Color4<unsigned char> red{255, 0, 0, 255};
  const Color4<unsigned char> green{0, 255, 0, 255};
  const Color4<unsigned char> halfWhite{255, 255, 255, 128};
  cases.push_back({"3D: a near opaque quad hides a far one drawn after it", {4, 4}, {0, 0, 0, 0},
                   [=](Scene& s) {
                     // The far quad is drawn second on purpose. Without a depth test, or without
                     // the first quad writing depth, it would win and the pixel would be green.
                     return std::vector{s.draw(s.mesh3d, false, 0, quad3D({0, 0}, {4, 4}, 0.2f, red)),
                                        s.draw(s.mesh3d, false, 0, quad3D({0, 0}, {4, 4}, 0.6f, green))};
                   },
                   {{1, 1, {255, 0, 0, 255}}}});
  cases.push_back({"3D: a blended quad in front writes no depth", {4, 4}, {0, 0, 0, 0},
                   [=](Scene& s) {
                     // Had the blended quad written its depth of 0.2, the green one at 0.6 would
                     // be rejected. It passes and, being unblended, replaces the white completely.
                     return std::vector{s.draw(s.mesh3d, true, 0, quad3D({0, 0}, {4, 4}, 0.2f, halfWhite)),
                                        s.draw(s.mesh3d, false, 0, quad3D({0, 0}, {4, 4}, 0.6f, green))};
                   },
                   {{1, 1, {0, 255, 0, 255}}}});
  return cases;
}

// Creates the filters and the clip pipeline once, then gives each case a target of its own size. A
// case's name is traced, so a failure tells which scene and pixel went wrong.
TEST_F(FilterGpuTest, PixelsDrawnThroughEachFilter) {
  Scene scene;
  scene.device = s_device;
  for (std::size_t i = 0; i < 6; ++i) {
    const auto created = scene.all(i)->create(s_device, *s_shaders);
    ASSERT_TRUE(created) << created.error().message();
  }
  // The stencil-clip pipeline as the back end builds it: REPLACE with reference 1, colour off.
  SDLPipeline clip;
  {
    // The shaders are needed only until the pipeline is created, so their scope ends with this
    // block.
    SDLShader vertex;
    SDLShader fragment;
    ASSERT_TRUE(vertex.load(s_device, *s_shaders, "clip.vert", 0, 1));
    ASSERT_TRUE(fragment.load(s_device, *s_shaders, "clip.frag", 0, 0));
    clip.setShaders(vertex, fragment);
    clip.setLayout2D(false, false);
    clip.setDepth(SDL_GPU_COMPAREOP_ALWAYS, false);
    clip.setStencil(SDL_GPU_COMPAREOP_ALWAYS, SDL_GPU_STENCILOP_REPLACE, 1);
    clip.setColorTarget(false);
    ASSERT_TRUE(clip.create(s_device));
  }
  scene.clipPipeline = &clip;
  SDLSampler sampler;
  // Nearest sampling returns exact texel values, which the hand-worked expectations depend on.
  ASSERT_TRUE(sampler.create(s_device, SDLSampler::kNearest));

  for (const PixelCase& c : pixelCases()) {
    SCOPED_TRACE(c.name);
    OffscreenTarget target(s_device, c.size.x, c.size.y);
    // Must come before the draws are built, since Scene::draw copies the projection into each one.
    scene.projection = target.pixelProjection();
    const std::vector<QuadDraw> draws = c.draws(scene);
    const std::vector<std::uint8_t> pixels = target.render(c.clear, draws, sampler);
    for (const PixelCheck& check : c.checks) {
      const Color4<int> got = target.pixel(pixels, check.x, check.y);
      SCOPED_TRACE(::testing::Message() << "pixel (" << check.x << ", " << check.y << ") = (" << got.r << ", "
                                        << got.g << ", " << got.b << ", " << got.a << ")");
      EXPECT_NEAR(got.r, check.expected.r, check.tolerance);
      EXPECT_NEAR(got.g, check.expected.g, check.tolerance);
      EXPECT_NEAR(got.b, check.expected.b, check.tolerance);
      EXPECT_NEAR(got.a, check.expected.a, check.tolerance);
    }
    // The textures are freed only after render has returned the pixels, and before the next case
    // adds its own.
    for (SDLTextureBuffer& texture : scene.textures) {
      texture.releaseGpu();
    }
    scene.textures.clear();
  }

  sampler.release();
  clip.release();
  // A filter that still holds pipelines asserts when it is destructed, as the death test shows, so
  // all six are destroyed before the scene goes out of scope.
  for (std::size_t i = 0; i < 6; ++i) {
    scene.all(i)->destroy();
  }
}

}  // namespace
}  // namespace fyrne::gfx
