/*
 * Checks how a loaded font becomes sized variations: one object for one key, an error without font
 * data, metrics in logical units, and shaping that agrees with HarfBuzz. The shaping test runs the
 * same text along two paths, in this process through the variation's hb_font and in a child
 * process through the `hb-shape` tool, which must be installed. Both use a scale of 64 units to
 * the device pixel, so their glyphs can be compared as whole numbers.
 */
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fyrne/gfx/detail/FontVariationCache.h"
#include "support/FontFixture.h"

namespace fyrne::gfx::testing {
namespace {

using detail::FontVariationKey;
using detail::FontVariationKeyHash;
using FontVariationTest = FontTest;

TEST_F(FontVariationTest, VariationsAreKeptByKey) {
  const FontRef font = load(inter);
  detail::FontVariationCache& cache = entry(font).cache();
  FontVariationKey regular = sizedKey(14.0F, 1.5F);
  FontVariationKey weighted = regular;
  weighted.wght = 400;
  // The pointers are compared for identity. Finding `first` again after a second variation was
  // added also shows that adding one does not move those already kept.
  auto* first = *cache.variation(regular);
  EXPECT_NE(first, *cache.variation(weighted));
  EXPECT_EQ(first, *cache.variation(regular));
  EXPECT_EQ(cache.variationCount(), 2U);

  // The two zeros compare equal but differ in their sign bit. A hash over the raw bytes would set
  // equal keys apart and break the lookup.
  FontVariationKey negativeZero = sizedKey(-0.0F);
  FontVariationKey zero = sizedKey(0.0F);
  EXPECT_EQ(negativeZero, zero);
  EXPECT_EQ(FontVariationKeyHash{}(negativeZero), FontVariationKeyHash{}(zero));
}

TEST_F(FontVariationTest, AVariationNeedsFontData) {
  // A cache built directly on the back end, outside the font list, so it starts without data.
  detail::FontVariationCache cache(*backend);
  auto before = cache.variation(sizedKey(12.0F, 1.0F));
  ASSERT_FALSE(before);
  EXPECT_EQ(before.error().message(), "Font data is empty");
  EXPECT_TRUE(cache.namedInstanceNames().empty());

  ASSERT_TRUE(cache.load(inter));
  ASSERT_TRUE(cache.variation(sizedKey(12.0F, 1.0F)));
  cache.clear();
  // The same key succeeded just before `clear`, so this error shows that finished variations are
  // dropped as well and not served from the map.
  auto after = cache.variation(sizedKey(12.0F, 1.0F));
  ASSERT_FALSE(after);
  EXPECT_EQ(after.error().message(), "Font data is empty");
  // The faces went with the data; the cache loads again.
  EXPECT_EQ(cache.ftFace(), nullptr);
  ASSERT_TRUE(cache.load(dejaVuSans));
  EXPECT_EQ(cache.familyName(), "DejaVu Sans");
}

TEST_F(FontVariationTest, MetricsAreTheSizedFaceMetricsInLogicalUnits) {
  detail::FontVariation& sized = variation(load(dejaVuSans), sizedKey(12.0F, 2.0F));
  const FT_Size_Metrics& metrics = sized.ftFace()->size->metrics;
  EXPECT_EQ(metrics.x_ppem, 24);
  // FreeType gives these metrics in 1/64 of a device pixel, and at scale 2 a logical unit is two
  // device pixels, hence 128. An ascender of 1472 is 23 device pixels or 11.5 logical units.
  EXPECT_FLOAT_EQ(sized.ascender(), static_cast<float>(metrics.ascender) / 128.0F);
  EXPECT_FLOAT_EQ(sized.descender(), static_cast<float>(metrics.descender) / 128.0F);
  EXPECT_FLOAT_EQ(sized.lineHeight(), static_cast<float>(metrics.height) / 128.0F);
  EXPECT_FLOAT_EQ(sized.scale(), 2.0F);
  EXPECT_GT(sized.ascender(), 0.0F);
  EXPECT_LT(sized.descender(), 0.0F);
}

// Positions stay whole numbers in the font's scale, so two shapings compare without a tolerance.
// The stream operator lets a failed comparison print its glyphs.
struct ShapedGlyph {
  unsigned glyph = 0;
  int xAdvance = 0;
  int yAdvance = 0;
  int xOffset = 0;
  int yOffset = 0;
  friend bool operator==(const ShapedGlyph&, const ShapedGlyph&) = default;
  friend std::ostream& operator<<(std::ostream& out, const ShapedGlyph& g) {
    return out << "{g " << g.glyph << " a " << g.xAdvance << "," << g.yAdvance << " o " << g.xOffset << ","
               << g.yOffset << "}";
  }
};

std::vector<ShapedGlyph> shape(hb_font_t* font, const std::string& text) {
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, -1);
  // Takes script and direction from the text, so it has to follow the adding of the text and
  // precede the shaping. This is what makes the Arabic case run from right to left.
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(font, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  std::vector<ShapedGlyph> glyphs;
  for (unsigned i = 0; i < count; ++i) {
    // After shaping, `codepoint` holds a glyph index and no longer a character. The arrays belong
    // to the buffer, so they are copied before it is destroyed.
    glyphs.push_back({infos[i].codepoint, positions[i].x_advance, positions[i].y_advance, positions[i].x_offset,
                      positions[i].y_offset});
  }
  hb_buffer_destroy(buffer);
  return glyphs;
}

// HarfBuzz's own shaping tool on the font file, with FreeType's glyph functions.
std::vector<ShapedGlyph> shapeWithTool(const std::filesystem::path& font, const std::string& text, int scale,
                                       const std::string& variations) {
  const std::filesystem::path textFile = std::filesystem::path(::testing::TempDir()) / "hb-shape-text.txt";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // tool starts. A file also keeps the text out of the shell's quoting.
  std::ofstream(textFile, std::ios::binary) << text;
  // Without glyph names the "g" field is a number, which the parsing below relies on.
  std::string command = "hb-shape --font-funcs=ft --font-size=" + std::to_string(scale) +
                        " --no-glyph-names --output-format=json --text-file='" + textFile.string() + "'";
  if (!variations.empty()) {
    command += " --variations=" + variations;
  }
  command += " '" + font.string() + "'";
  std::string output;
  // If the pipe cannot be opened, `output` stays empty and the JSON parser throws, so the test
  // fails rather than comparing nothing.
  if (FILE* pipe = popen(command.c_str(), "r"); pipe != nullptr) {
    char chunk[4096];
    while (const std::size_t read = fread(chunk, 1, sizeof(chunk), pipe)) {
      output.append(chunk, read);
    }
    // `pclose` waits for the tool and returns its status; a tool that is missing or fails gives a
    // non-zero value.
    EXPECT_EQ(pclose(pipe), 0) << command;
  }
  std::vector<ShapedGlyph> glyphs;
  for (const auto& glyph : nlohmann::json::parse(output)) {
    glyphs.push_back({glyph.at("g").get<unsigned>(), glyph.at("ax").get<int>(), glyph.at("ay").get<int>(),
                      glyph.at("dx").get<int>(), glyph.at("dy").get<int>()});
  }
  return glyphs;
}

TEST_F(FontVariationTest, ShapesLikeHarfBuzzsOwnTool) {
  const FontRef dejaVu = load(dejaVuSans);
  const FontRef interFont = load(inter);
  FontVariationKey bold = sizedKey(14.0F, 2.0F, 6);
  FontVariationKey semiBold = sizedKey(20.0F);
  semiBold.wght = 650;
  // Keeps instance 6, Bold, but sets the weight axis as well; the result must match plain
  // wght=300, not 700.
  FontVariationKey boldLightened = bold;
  boldLightened.wght = 300;
  const struct {
    const char* label;
    FontRef font;
    std::filesystem::path path;
    std::string text;
    FontVariationKey key;
    std::string variations;
  } cases[] = {
      {"DejaVu Sans, kerning and ligatures", dejaVu, kDejaVuSansPath, "AVATAR office", sizedKey(16.0F, 1.5F), ""},
      {"DejaVu Sans, Arabic", dejaVu, kDejaVuSansPath, "\u0645\u0631\u062D\u0628\u0627", sizedKey(13.0F, 1.25F), ""},
      // The tool has no named-instance option: Bold is wght=700.
      {"Inter, named instance Bold", interFont, kInterPath, "AVATAR office", bold, "wght=700"},
      {"Inter, wght 650", interFont, kInterPath, "AVATAR office", semiBold, "wght=650"},
      {"Inter, an axis of the key overrides the instance", interFont, kInterPath, "office", boldLightened,
       "wght=300"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    detail::FontVariation& sized = variation(c.font, c.key);
    // The cast cuts off fractions, so sizes and scales should multiply to whole units: 14 * 64 * 2
    // = 1792 and 13 * 64 * 1.25 = 1040.
    const int scale = static_cast<int>(c.key.size * 64.0F * c.key.scale);
    const std::vector<ShapedGlyph> ours = shape(sized.hbFont(), c.text);
    // Two empty lists would compare equal and hide a shaping that gave nothing.
    EXPECT_FALSE(ours.empty());
    EXPECT_EQ(ours, shapeWithTool(c.path, c.text, scale, c.variations));
  }
  // The instance and the axis value do change the shaping.
  EXPECT_NE(shape(variation(interFont, bold).hbFont(), "office"),
            shape(variation(interFont, sizedKey(14.0F, 2.0F)).hbFont(), "office"));
}

}  // namespace
}  // namespace fyrne::gfx::testing
