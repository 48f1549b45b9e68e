#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <atomic>
#include <limits>
#include <string>
#include <thread>

#include "support/FontFixture.h"

namespace fyrne::gfx::testing {
namespace {

using FontListTest = FontTest;

TEST_F(FontListTest, LoadingResolvingAndReleasingFonts) {
  FontRef byDefault;
  EXPECT_EQ(backend->resolveFont(byDefault), nullptr) << "no font loaded yet";

  // The first font becomes the default; index 0 then resolves to it and is rewritten.
  EXPECT_EQ(load(dejaVuSans), (FontRef{1, std::nullopt}));
  detail::FontEntry* first = backend->resolveFont(byDefault);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(byDefault.index, 1U);
  EXPECT_EQ(first->familyName(), "DejaVu Sans");

  // A second font does not change the default.
  EXPECT_EQ(load(inter), (FontRef{2, std::nullopt}));
  FontRef again;
  EXPECT_EQ(backend->resolveFont(again), first);

  // Failures leave the list and the default as they were.
  const std::vector<std::uint8_t> junk(64, 0x5A);
  auto failed = backend->loadFont(junk);
  ASSERT_FALSE(failed);
  // Debian's FreeType has no error texts.
  EXPECT_THAT(std::string(failed.error().message()), ::testing::MatchesRegex("Failed to create font face, error code [0-9]+"));
  // A span over 2 GiB of reserved memory that is never touched.
  const std::size_t hugeSize = std::numeric_limits<std::int32_t>::max();
  void* reserved = mmap(nullptr, hugeSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(reserved, MAP_FAILED);
  auto tooLarge = backend->loadFont({static_cast<const std::uint8_t*>(reserved), hugeSize});
  munmap(reserved, hugeSize);
  ASSERT_FALSE(tooLarge);
  EXPECT_EQ(tooLarge.error().message(), "Font data is too large");
  EXPECT_EQ(load(dejaVuSans).index, 3U);
  again = {};
  EXPECT_EQ(backend->resolveFont(again), first);

  // Releasing twice does nothing the second time; slots are never reused.
  backend->releaseFont({2, std::nullopt});
  FontRef released{2, std::nullopt};
  EXPECT_EQ(backend->resolveFont(released), nullptr);
  backend->releaseFont({2, std::nullopt});
  backend->releaseFont({0, std::nullopt});
  backend->releaseFont({99, std::nullopt});
  EXPECT_EQ(load(inter).index, 4U);

  // The default keeps naming its emptied slot.
  backend->releaseFont({1, std::nullopt});
  FontRef afterRelease;
  EXPECT_EQ(backend->resolveFont(afterRelease), nullptr);
  EXPECT_EQ(afterRelease.index, 1U);
}

TEST_F(FontListTest, FindsFontsByFamilyAndStyleName) {
  ASSERT_EQ(load(dejaVuSans).index, 1U);
  ASSERT_EQ(load(inter).index, 2U);
  EXPECT_EQ(entry({1, std::nullopt}).familyName(), "DejaVu Sans");
  EXPECT_EQ(entry({2, std::nullopt}).familyName(), "Inter");
  EXPECT_TRUE(entry({1, std::nullopt}).styleNames.empty());
  EXPECT_EQ(entry({2, std::nullopt}).styleNames, (std::vector<std::string>{"Thin", "Extra Light", "Light", "Regular", "Medium",
                                                             "Semi Bold", "Bold", "Extra Bold", "Black"}));

  const struct {
    std::string name;
    FontRef expected;
  } cases[] = {
      {"DejaVu Sans", {1, std::nullopt}}, {"Inter", {2, std::nullopt}},   {"Inter Bold", {2, 6}},
      {"Inter-Bold", {2, 6}},             {"Inter Semi Bold", {2, 5}},    {"Inter Heavy", {0, std::nullopt}},
      {"Int", {2, std::nullopt}},         {"", {1, std::nullopt}},        {"Arial", {0, std::nullopt}},
      {"inter", {0, std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FontRef found = backend->findFont(c.name);
    EXPECT_EQ(found.index, c.expected.index);
    EXPECT_EQ(found.namedInstance, c.expected.namedInstance);
  }
}

TEST_F(FontListTest, SelectsTheFontThatCoversMostOfTheFirstCharacters) {
  // Inter has no Arabic and no U+FFFD; DejaVu Sans has both.
  ASSERT_EQ(load(inter).index, 1U);
  ASSERT_EQ(load(dejaVuSans).index, 2U);
  const std::string arabic10 = "\u0645\u0631\u062D\u0628\u0627\u0628\u0643\u0645\u0627\u0644";
  const struct {
    const char* label;
    std::string text;
    std::uint32_t expected;
  } cases[] = {
      {"blanks and controls only", " \t\n\u00A0\u2003\x01", 1},
      {"ten Arabic letters", arabic10, 2},
      {"Latin covered by both: the lower slot", "Hello", 1},
      {"only the first 8 counted letters decide", "Hello wor" + arabic10, 1},
      {"blanks are not counted", "a b c d" + arabic10, 2},
      {"ill-formed UTF-8 counts as U+FFFD", "\xC3\xC3\xFF", 2},
      {"stops at a code point 0", std::string("a\0", 2) + arabic10, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const FontRef selected = backend->selectFontForText(c.text);
    EXPECT_EQ(selected.index, c.expected);
    EXPECT_FALSE(selected.namedInstance);
  }
  // An empty text gives the default with its instance.
  backend->setDefaultFont({1, 6});
  EXPECT_EQ(backend->selectFontForText(""), (FontRef{1, 6}));
  EXPECT_EQ(backend->selectFontForText("   "), (FontRef{1, std::nullopt}));
}

TEST_F(FontListTest, SelectingWhileAWorkerLoadsFonts) {
  ASSERT_EQ(load(inter).index, 1U);
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 0; i < 40; ++i) {
      (void)backend->loadFont(dejaVuSans);
    }
    done = true;
  });
  const std::string arabic = "\u0645\u0631\u062D\u0628\u0627";
  int selections = 0;
  while (!done || selections == 0) {
    const std::uint32_t index = backend->selectFontForText(arabic).index;
    // Slot 2 is the first DejaVu Sans; before it loads, the default.
    EXPECT_TRUE(index == 1 || index == 2) << index;
    FontRef font{index, std::nullopt};
    EXPECT_NE(backend->resolveFont(font), nullptr);
    ++selections;
  }
  worker.join();
  EXPECT_EQ(backend->selectFontForText(arabic).index, 2U);
  EXPECT_EQ(load(inter).index, 42U);
}

TEST_F(FontListTest, ReleasingFontsReleasesTheirTexturesAndTheBackendGoesWithItsLastShare) {
  const FontRef font = load(dejaVuSans);
  detail::FontVariation& small = variation(font, sizedKey(12.0F, 1.0F));
  detail::FontVariation& large = variation(font, sizedKey(24.0F, 1.0F));
  small.glyph(36);
  large.glyph(36);
  const TextureRef textures[] = {small.atlas().textureRef(), large.atlas().textureRef()};
  ASSERT_NE(textures[0], TextureRef{});
  ASSERT_NE(textures[1], TextureRef{});
  backend->takeCalls();

  backend->releaseFont(font);
  std::vector<std::uint32_t> destroyed;
  for (const auto& call : backend->takeCalls()) {
    EXPECT_EQ(call.kind, RecordingRenderBackend::CallKind::kDestroy);
    destroyed.push_back(call.texture.value);
  }
  std::sort(destroyed.begin(), destroyed.end());
  EXPECT_EQ(destroyed, (std::vector<std::uint32_t>{textures[0].value, textures[1].value}));

  // Loaded fonts keep no share of their back end: it goes with the last share held outside,
  // fonts, atlases and all (a leak check shows whatever stays behind).
  variation(load(dejaVuSans), sizedKey(12.0F, 1.0F)).glyph(36);
  load(inter);
  const std::weak_ptr<RecordingRenderBackend> watched = backend;
  backend.reset();
  EXPECT_TRUE(watched.expired());
}

}  // namespace
}  // namespace fyrne::gfx::testing
