/*
 * Loads image and font files through the ResourceManager and checks what ends up in the Storage
 * and in the recording render back end, or which error comes back. A test writes a file into the
 * temporary folder, asks for it with a set of types, and then reads the stored Image, TextureRef
 * or FontRef of the resource's entity. Two tests go around the manager and call a format's load
 * function directly, to hand it a canceled action or a wrong type set. The decoder alone is run in
 * a child process with limited memory.
 */
#include <fyrne/ActionContext.h>
#include <fyrne/ResourceManager.h>
#include <fyrne/Storage.h>
#include <fyrne/System.h>
#include <fyrne/gfx/FontRef.h>
#include <fyrne/gfx/Image.h>
#include <fyrne/gfx/TextureRef.h>
#include <fyrne/gui/FontFileFormat.h>
#include <fyrne/gui/ImageFileFormat.h>
#include <fyrne/gui/GuiModule.h>
#include <fyrne/vfs/File.h>
#include <fyrne/vfs/NativeFileSystem.h>
#include <fyrne/core/BinaryData.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "fyrne/detail/ActionState.h"
#include "images/ImageDecoding.h"
#include "support/AllocationLimit.h"
#include "support/GuiActionFixture.h"
#include "support/PictureFiles.h"
#include "support/RecordingGuiBackend.h"

namespace fyrne::gui {
namespace {

using testing::kPngGrey;
using testing::kPngRgb;
using testing::kPngRgba;
using testing::pngFile;
using testing::solidPng;

// The type sets a load asks for; the types are registered by each test's System.
TypeSet imageType() { return TypeSet{typeInfo<gfx::Image>().id}; }
TypeSet textureType() { return TypeSet{typeInfo<gfx::TextureRef>().id}; }
TypeSet bothTypes() { return TypeSet{typeInfo<gfx::Image>().id, typeInfo<gfx::TextureRef>().id}; }

// The sizes are pasted in as text, so a case can declare what no number type would hold, such as
// "NaN", or forms like "1e6" and "24.9". Nothing is escaped: the body has to be valid markup.
std::string svgDocument(const std::string& width, const std::string& height, const std::string& body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height + "\">" + body +
         "</svg>";
}

// The GUI module on the recording back end (textures kept in memory), started.
class GuiFileFormatLoadTest : public testing::GuiModuleTest {
protected:
  void SetUp() override {
    GuiModuleTest::SetUp();
    // The module has to get the recording back end before the System starts. An ASSERT that fails
    // in SetUp keeps the test body from running, so the tests can rely on both steps.
    ASSERT_NE(loadGui(backend), nullptr);
    ASSERT_TRUE(host().system().start());
  }

  ResourceManager& resources() { return *host().system().context().resources; }
  Storage& storage() { return host().system().storage(); }

  // The name is relative to the temporary folder. The types decide what the load has to produce,
  // and thereby whether the render back end is involved.
  Result<ResourceHandle> load(const std::string& name, const TypeSet& types) {
    return resources().load(folder.path(name), types);
  }
  std::string pathText(const std::string& name) const { return std::string(folder.path(name).text()); }

  // The stored Image of a loaded resource.
  gfx::Image image(const ResourceHandle& resource) {
    // A missing Image fails the test but gives back an empty one, so the caller's check of the
    // size fails too instead of a null result being dereferenced.
    auto stored = storage().get<gfx::Image>(resource.entity());
    EXPECT_TRUE(stored);
    return stored ? *stored->value() : gfx::Image{};
  }

  testing::RecordingGuiBackend backend;
};

// Each file is tried for the Image alone and for the texture alone, and both have to fail with the
// same message. The second try uses the same path, so the first failure must leave nothing behind
// that would let it succeed.
TEST_F(GuiFileFormatLoadTest, ImageFilesThatDoNotLoad) {
  struct Case {
    std::string name;
    std::string content;
    std::string message;  // "{}" stands for the path
  };
  const std::string svgOfWidth0 = svgDocument("0", "10", "<rect width=\"10\" height=\"10\"/>");
  // The sizes sit around the limit: 8193 pixels wide is refused here, while 8192 loads in
  // DecodedPixels. "picture.tif" holds the PNG data that loads under a .png name, so the extension
  // counts as well as the content. "huge.png" has only a header that declares 100000 by 100000
  // pixels and no pixel data.
  const Case cases[] = {
      {"empty.png", "", "Image data for \"{}\" is empty"},
      {"text.png", "no picture at all", "Failed to load image from \"{}\""},
      {"picture.tif", solidPng(2, 2, 0xFF0000FF), "Failed to load image from \"{}\""},
      {"wide.png", solidPng(8193, 1, 0xFF0000FF), "Failed to load image from \"{}\""},
      {"huge.png", pngFile(100000, 100000, kPngRgba, 8, {}), "Failed to load image from \"{}\""},
      {"huge.svg", svgDocument("1e6", "10", ""), "Failed to load image from \"{}\""},
      {"nan.svg", svgDocument("10", "NaN", ""), "Failed to load image from \"{}\""},
      {"width0.svg", svgOfWidth0, "Failed to load image from \"{}\""},
      {"broken.svg", "<svg", "Failed to load image from \"{}\""},
      {"wide.webp", testing::webpFile(9000, 1, std::vector<std::uint8_t>(9000 * 4, 0x80)),
       "Failed to load image from \"{}\""},
      {"text.webp", "RIFF....WEBPVP8 ", "Failed to load image from \"{}\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder.write(c.name, c.content);
    for (const TypeSet& types : {imageType(), textureType()}) {
      const Result<ResourceHandle> loaded = load(c.name, types);
      ASSERT_FALSE(loaded);
      std::string expected = c.message;
      // Replaces the two characters of the placeholder. Each message needs one: without it find()
      // gives npos and replace() throws.
      expected.replace(expected.find("{}"), 2, pathText(c.name));
      EXPECT_EQ(loaded.error().message(), expected);
    }
  }
  // The texture loads failed before anything reached the render back end.
  EXPECT_TRUE(backend.render->takeCalls().empty());
}

TEST_F(GuiFileFormatLoadTest, AFileAboveOneGibibyteIsRefusedBeforeAnyRead) {
  // Sparse: the size is there, the bytes are not (a read would give zeros, an unknown format).
  {
    std::FILE* file = std::fopen(folder.native("big.png").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // One byte more than 1 GiB: 1073741825. The file has to be closed before the load below opens
    // it by its path.
    ASSERT_EQ(ftruncate(fileno(file), (1LL << 30) + 1), 0);
    std::fclose(file);
  }
  const Result<ResourceHandle> loaded = load("big.png", imageType());
  ASSERT_FALSE(loaded);
  // This text differs from the "Failed to load image" of a decoding failure, which tells the
  // refusal by size from an attempt to decode zeros.
  EXPECT_EQ(loaded.error().message(), "Not a valid image file: \"" + pathText("big.png") + "\"");
}

// In a child that may allocate no more than 1 GiB: a PNG header and an SVG declaring sizes of
// many gigabytes decode to nothing, and the child exits with 0.
[[noreturn]] void decodeHostileHeaders(const fyrne::testing::AllocationLimit& limit) {
  // Applied first, so the limit covers the decoding. At four bytes a pixel the PNG would need 40
  // GB and the SVG 4 TB, both far beyond 1 GiB.
  limit.apply();
  const std::string png = pngFile(100000, 100000, kPngRgba, 8, {});
  const std::string svg = svgDocument("1e6", "1e6", "<rect width=\"1e6\" height=\"1e6\"/>");
  // The span only views the text, so the string must outlive the decoding; both strings live until
  // the child exits.
  const auto bytes = [](const std::string& text) {
    return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  };
  const bool refused = detail::decodeImage(bytes(png), detail::ImageCodec::kRaster).empty() &&
                       detail::decodeImage(bytes(svg), detail::ImageCodec::kSvg).empty();
  std::exit(refused ? 0 : 1);
}

TEST(ImageDecodingDeathTest, AHeaderDeclaringGigabytesAllocatesNothing) {
  // Made in the test process but applied only inside the death statement, so the limit binds the
  // child and leaves the other tests alone.
  const fyrne::testing::AllocationLimit limit(1ULL << 30);
  EXPECT_EXIT(decodeHostileHeaders(limit), ::testing::ExitedWithCode(0), "");
}

// Every format has to come out as RGBA with 8 bits a channel: files without alpha get 255, grey is
// repeated in three channels, and alpha that is there is kept as stored.
TEST_F(GuiFileFormatLoadTest, DecodedPixels) {
  // Two pixels each: the first and last of the decoded image, as R, G, B, A.
  struct Case {
    std::string name;
    std::string content;
    gfx::Vector2<int> size;
    std::vector<std::uint8_t> first;
    std::vector<std::uint8_t> last;
    int tolerance;
  };
  const std::vector<std::uint8_t> rgb{250, 10, 20, 30, 40, 200};
  const std::vector<std::uint8_t> rgba{1, 2, 3, 4, 200, 150, 100, 50};
  // Two RGBA pixels of 16-bit samples, high byte first. Decoding keeps the high byte: 0x1234
  // becomes 0x12, 0x0001 becomes 0x00 and 0x7FFF becomes 0x7F.
  const std::vector<std::uint8_t> sixteen{0x12, 0x34, 0xFF, 0xFF, 0x00, 0x01, 0x80, 0x00,
                                          0xFF, 0xFF, 0x00, 0x00, 0x7F, 0xFF, 0x40, 0x00};
  const std::vector<std::uint8_t> flat(16 * 16 * 3, 0);
  std::vector<std::uint8_t> jpeg(16 * 16 * 3);
  // One colour over the whole picture, since JPEG is lossy: a flat area stays within the tolerance
  // of 3, where sharp edges could drift further.
  for (std::size_t i = 0; i < jpeg.size(); i += 3) {
    jpeg[i] = 200;
    jpeg[i + 1] = 100;
    jpeg[i + 2] = 50;
  }
  const Case cases[] = {
      {"rgba.png", pngFile(2, 1, kPngRgba, 8, rgba), {2, 1}, {1, 2, 3, 4}, {200, 150, 100, 50}, 0},
      {"rgb.png", pngFile(2, 1, kPngRgb, 8, rgb), {2, 1}, {250, 10, 20, 255}, {30, 40, 200, 255}, 0},
      {"grey.png", pngFile(2, 1, kPngGrey, 8, {7, 240}), {2, 1}, {7, 7, 7, 255}, {240, 240, 240, 255}, 0},
      {"deep.png", pngFile(2, 1, kPngRgba, 16, sixteen), {2, 1}, {0x12, 0xFF, 0x00, 0x80}, {0xFF, 0x00, 0x7F, 0x40}, 0},
      {"rgb.bmp", testing::bmpFile(2, 1, 3, rgb), {2, 1}, {250, 10, 20, 255}, {30, 40, 200, 255}, 0},
      {"flat.jpg", testing::jpegFile(16, 16, 3, jpeg), {16, 16}, {200, 100, 50, 255}, {200, 100, 50, 255}, 3},
      {"edge.png", solidPng(8192, 1, 0x00FF00FF), {8192, 1}, {0, 255, 0, 255}, {0, 255, 0, 255}, 0},
      {"pixels.webp", testing::webpFile(2, 1, rgba), {2, 1}, {1, 2, 3, 4}, {200, 150, 100, 50}, 0},
      // 24.9 by 24.9 truncates to 24 by 24; red on the left half, transparent to the right.
      {"icon.svg", svgDocument("24.9", "24.9", "<rect width=\"12\" height=\"24.9\" fill=\"#ff0000\"/>"),
       {24, 24}, {255, 0, 0, 255}, {0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder.write(c.name, c.content);
    const Result<ResourceHandle> loaded = load(c.name, imageType());
    ASSERT_TRUE(loaded) << loaded.error().message();
    const gfx::Image decoded = image(*loaded);
    ASSERT_EQ(decoded.size, c.size);
    EXPECT_EQ(decoded.format, gfx::kPixelFormatRGBA8);
    // The rows are packed without padding, four bytes a pixel. Being an ASSERT, it also guards the
    // indexing below.
    ASSERT_EQ(decoded.pixels.size(), static_cast<std::size_t>(c.size.x) * c.size.y * 4);
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(decoded.pixels[static_cast<std::size_t>(k)], c.first[static_cast<std::size_t>(k)], c.tolerance) << k;
      // The last pixel starts four bytes before the end: at 4 of 8 bytes for a 2 by 1 image, and
      // at 2300 of 2304 for the 24 by 24 icon, whose pixel there lies right of the 12 wide
      // rectangle and is transparent.
      EXPECT_NEAR(decoded.pixels[decoded.pixels.size() - 4 + static_cast<std::size_t>(k)],
                  c.last[static_cast<std::size_t>(k)], c.tolerance)
          << k;
    }
  }
}

// A load whose action is canceled stops after the first chunk it read and reports the read's
// failure; nothing is stored.
TEST_F(GuiFileFormatLoadTest, ACanceledLoadStopsItsRead) {
  std::vector<std::uint8_t> noise(64 * 64 * 4);
  // Random samples hardly compress, so the 16384 bytes of pixels stay above the 12288 that the
  // check below asks for. A flat picture could fit into one chunk, and the cancellation would have
  // nothing to stop. The fixed seed gives the same file in each run.
  std::mt19937 random(7);
  for (std::uint8_t& sample : noise) {
    sample = static_cast<std::uint8_t>(random());
  }
  folder.write("noise.png", pngFile(64, 64, kPngRgba, 8, noise));
  ASSERT_GT(std::filesystem::file_size(folder.native("noise.png")), 3 * 4096u) << "more than one chunk to read";
  ResourceHandle handle = resources().acquire(folder.path("noise.png"));
  fyrne::detail::ActionState state;
  state.runner = &runner();
  // A running value of 0 makes this hand-made action count as canceled from the beginning.
  // ImageFileFormat::load is called directly because it has to be given this context.
  state.running = 0;
  ActionContext context(&state, &storage(), &storage(), handle.entity(), nullptr);
  const Result<Nothing> loaded = ImageFileFormat::load(
      &context, handle, vfs::NativeFileSystem::instance()->getFile(folder.path("noise.png")), bothTypes());
  ASSERT_FALSE(loaded);
  const std::string prefix = "Failed to read data from \"" + pathText("noise.png") + "\": ";
  EXPECT_EQ(loaded.error().message().substr(0, prefix.size()), prefix) << loaded.error().message();
  // The reason after the prefix belongs to the read, so its wording is left open, but there has to
  // be one.
  EXPECT_GT(loaded.error().message().size(), prefix.size());
  EXPECT_FALSE(storage().get<gfx::Image>(handle.entity()));
  EXPECT_TRUE(backend.render->takeCalls().empty());
}

// The Image keeps its full size while the texture is scaled to the back end's limit with its
// proportions kept: 6000 by 3000 becomes 4096 by 2048, since 3000 * 4096 / 6000 = 2048.
TEST_F(GuiFileFormatLoadTest, TexturesComeFromTheStoredImageAndFitTheBackEnd) {
  folder.write("large.png", solidPng(6000, 3000, 0x102030FF));
  const Result<ResourceHandle> both = load("large.png", bothTypes());
  ASSERT_TRUE(both) << both.error().message();
  EXPECT_EQ(image(*both).size, (gfx::Vector2<int>{6000, 3000}));
  auto texture = storage().get<gfx::TextureRef>(both->entity());
  ASSERT_TRUE(texture);
  EXPECT_EQ(backend.render->textureSize(*texture->value()), (gfx::Vector2<int>{4096, 2048}));
  const auto calls = backend.render->takeCalls();
  ASSERT_EQ(calls.size(), 1u);
  gfx::Image uploaded;
  ASSERT_TRUE(backend.render->readTexture(*texture->value(), uploaded));
  // The picture has one colour, so scaling cannot change it, and the first pixel shows that the
  // channels arrive in the order R, G, B, A.
  EXPECT_EQ(std::vector<std::uint8_t>(uploaded.pixels.begin(), uploaded.pixels.begin() + 4),
            (std::vector<std::uint8_t>{0x10, 0x20, 0x30, 0xFF}));

  // With the Image stored, the texture alone needs no file.
  folder.write("small.png", solidPng(3, 2, 0xFFFFFFFF));
  ASSERT_TRUE(load("small.png", imageType()));
  // The file is replaced by an empty one. A load that read it again would fail with "is empty", so
  // success proves that the texture came from the stored Image.
  std::filesystem::remove(folder.native("small.png"));
  folder.write("small.png", "");
  const Result<ResourceHandle> again = load("small.png", textureType());
  ASSERT_TRUE(again) << again.error().message();
  auto smallTexture = storage().get<gfx::TextureRef>(again->entity());
  ASSERT_TRUE(smallTexture);
  EXPECT_EQ(backend.render->textureSize(*smallTexture->value()), (gfx::Vector2<int>{3, 2}));
}

TEST_F(GuiFileFormatLoadTest, FontsFirstBecomesTheDefault) {
  folder.write("empty.ttf", "");
  folder.write("text.ttf", "this is no font");
  struct Case {
    std::string name;
    std::string message;
  };
  const Case failures[] = {
      {"empty.ttf", "Failed to create font: Font data is empty"},
      {"text.ttf", "Failed to create font: "},
  };
  // The failures run before the good fonts, so a failed font must not take the place of the
  // default either.
  for (const Case& c : failures) {
    SCOPED_TRACE(c.name);
    const Result<ResourceHandle> loaded = load(c.name, TypeSet{typeInfo<gfx::FontRef>().id});
    ASSERT_FALSE(loaded);
    // rfind() from position 0 tests for a prefix. For "text.ttf" only the fixed part is compared;
    // what follows is left open.
    EXPECT_EQ(loaded.error().message().rfind(c.message, 0), 0u) << loaded.error().message();
    // Gets the resource of the failed path to show that neither the raw bytes nor a FontRef stayed
    // on it.
    const ResourceHandle resource = resources().acquire(folder.path(c.name));
    EXPECT_FALSE(resource.has<core::BinaryData>());
    EXPECT_FALSE(resource.has<gfx::FontRef>());
  }

  // The order matters: the font loaded first has to become the default, and the second must not
  // replace it.
  const Result<ResourceHandle> first = resources().load(Path(FYRNE_GUI_TEST_FONT), TypeSet{typeInfo<gfx::FontRef>().id});
  ASSERT_TRUE(first) << first.error().message();
  const Result<ResourceHandle> second = resources().load(Path(FYRNE_GUI_TEST_INTER_FONT), TypeSet{typeInfo<gfx::FontRef>().id});
  ASSERT_TRUE(second) << second.error().message();
  // The raw file content is only an intermediate step and is gone once the font exists.
  EXPECT_FALSE(first->has<core::BinaryData>());
  gfx::FontRef firstFont = *storage().get<gfx::FontRef>(first->entity())->value();
  const gfx::FontRef secondFont = *storage().get<gfx::FontRef>(second->entity())->value();
  EXPECT_NE(firstFont.index, secondFont.index);
  // The default (index 0) resolves to the first font; the second only by its family.
  gfx::FontRef defaultFont;
  gfx::RenderBackend& render = *backend.render;
  EXPECT_EQ(render.resolveFont(defaultFont), render.resolveFont(firstFont));
  EXPECT_EQ(render.findFont("Inter").index, secondFont.index);
  EXPECT_EQ(render.findFont("DejaVu Sans").index, firstFont.index);
}

using GuiFileFormatLoadDeathTest = GuiFileFormatLoadTest;

TEST_F(GuiFileFormatLoadDeathTest, AFontLoadWithoutFontRefIsAProgrammingError) {
  // The threadsafe style runs the test binary anew for the child, up to this statement, instead of
  // only forking a process that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  folder.write("font.ttf", "x");
  const vfs::File file = vfs::NativeFileSystem::instance()->getFile(folder.path("font.ttf"));
  ResourceHandle resource = resources().acquire(folder.path("font.ttf"));
  const TypeSet images = imageType();
  // The null context and the content "x" do not matter, since the assertion on the types has to
  // stop the load first. Assertions are sent to stderr inside the statement because the pattern is
  // matched against the child's stderr.
  EXPECT_EXIT(
      {
        fyrne::testing::reportAssertionsToStderr();
        (void)FontFileFormat::info().load(nullptr, resource, file, images);
      },
      ::testing::ExitedWithCode(1), "typesToInclude.has");
}

}  // namespace
}  // namespace fyrne::gui
