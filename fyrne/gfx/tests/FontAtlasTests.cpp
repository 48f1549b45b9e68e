/*
 * Packs glyphs of real fonts into an atlas and compares the packed image, the glyph rectangles and
 * the texture calls with what FreeType and the layout rules give. Glyphs come from a sized
 * variation's `glyph`, which answers a failure with an empty GlyphInfo, or from the atlas's
 * `tryGlyph`, which keeps the error text. The pixels gather in one image of layers stacked
 * downwards, and the cache's `upload` sends the changed rows to the texture. The back end records
 * these calls until `takeCalls` hands them over and empties the record, so a test drains it before
 * the step it measures. The colour tests run the same path with a font that holds SVG glyphs.
 */
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_OTSVG_H

#include <algorithm>
#include <string>

#include "fyrne/gfx/detail/FontAtlas.h"
#include "support/FontFixture.h"

namespace fyrne::gfx::testing {
namespace {

using detail::FontAtlas;
using detail::GlyphInfo;
using CallKind = RecordingRenderBackend::CallKind;

class FontAtlasTest : public FontTest {
protected:
  detail::FontVariation& dejaVu(float size, float scale = 1.0F) {
    // Index 0 marks a font not loaded yet. Later calls in the same test reuse the loaded one, so
    // asking for a second size takes no new slot.
    if (m_dejaVu.index == 0) {
      m_dejaVu = load(dejaVuSans);
    }
    return variation(m_dejaVu, sizedKey(size, scale));
  }
  static std::uint32_t glyphOf(detail::FontVariation& sized, char32_t codePoint) {
    return FT_Get_Char_Index(sized.ftFace(), codePoint);
  }
  // The rows [top, bottom) of the stacked image that a glyph's pixels take.
  static std::pair<int, int> rowsOf(const GlyphInfo& glyph) {
    // A glyph in layer 1 with uv.top 0.25 starts at row 1024 + 256 = 1280. Whole pixels divided by
    // 1024 are exact in a float, so the casts lose nothing.
    const int base = static_cast<int>(glyph.layer) * FontAtlas::kLayerSide;
    return {base + static_cast<int>(glyph.uv.top * 1024.0F), base + static_cast<int>(glyph.uv.bottom * 1024.0F)};
  }

private:
  FontRef m_dejaVu;
};

TEST_F(FontAtlasTest, UploadsExactlyTheRowsOfNewGlyphs) {
  detail::FontVariation& sized = dejaVu(16.0F, 1.5F);
  FontAtlas& atlas = sized.atlas();
  // Slot 1 holds the font that `dejaVu` has just loaded, the first of this back end, so that call
  // has to come before this one.
  detail::FontVariationCache& cache = entry({1, std::nullopt}).cache();
  EXPECT_EQ(atlas.layerCount(), 0);
  EXPECT_EQ(atlas.textureRef(), TextureRef{});

  // The first glyph creates the texture from the image of one layer.
  const GlyphInfo h = sized.glyph(glyphOf(sized, 'H'));
  const GlyphInfo g = sized.glyph(glyphOf(sized, 'g'));
  auto calls = backend->takeCalls();
  // Two glyphs, but one call: packing 'g' changes the image alone, and its pixels wait there for
  // an upload.
  ASSERT_EQ(calls.size(), 1U);
  EXPECT_EQ(calls[0].kind, CallKind::kCreate);
  EXPECT_EQ(calls[0].size, (Vector2<int>{1024, 1024}));
  EXPECT_EQ(calls[0].format, kPixelFormatR8);
  EXPECT_EQ(calls[0].texture, atlas.textureRef());

  // The next upload covers the rows of both glyphs, as one update with one layer.
  ASSERT_TRUE(cache.upload());
  calls = backend->takeCalls();
  ASSERT_EQ(calls.size(), 1U);
  EXPECT_EQ(calls[0].kind, CallKind::kUpdate);
  EXPECT_EQ(calls[0].texture, atlas.textureRef());
  EXPECT_EQ(calls[0].layerCount, 1U);
  // One update spans from the topmost to the lowest row touched. Glyphs on rows [0, 18) and [0,
  // 20) would give 20 rows from row 0.
  const int top = std::min(rowsOf(h).first, rowsOf(g).first);
  const int bottom = std::max(rowsOf(h).second, rowsOf(g).second);
  EXPECT_EQ(calls[0].firstRow, static_cast<std::uint32_t>(top));
  EXPECT_EQ(calls[0].rowCount, static_cast<std::uint32_t>(bottom - top));

  // Nothing new, nothing sent; a known glyph is not added again.
  sized.glyph(glyphOf(sized, 'H'));
  ASSERT_TRUE(cache.upload());
  EXPECT_TRUE(backend->takeCalls().empty());

  // An upload ends the changed range. The next one covers the rows of 'x' alone and does not reach
  // back to those of the earlier glyphs.
  const GlyphInfo x = sized.glyph(glyphOf(sized, 'x'));
  ASSERT_TRUE(cache.upload());
  calls = backend->takeCalls();
  ASSERT_EQ(calls.size(), 1U);
  EXPECT_EQ(calls[0].firstRow, static_cast<std::uint32_t>(rowsOf(x).first));
  EXPECT_EQ(calls[0].rowCount, static_cast<std::uint32_t>(rowsOf(x).second - rowsOf(x).first));
}

TEST_F(FontAtlasTest, PlacesGlyphsByTheirBitmapOffsets) {
  detail::FontVariation& sized = dejaVu(16.0F, 1.5F);
  // A space has no pixels but takes a 4 x 4 rectangle: the next glyph starts 4 pixels on.
  const GlyphInfo space = sized.glyph(glyphOf(sized, ' '));
  EXPECT_EQ(space.uv.left, space.uv.right);
  EXPECT_EQ(space.uv.top, space.uv.bottom);
  EXPECT_EQ(space.quad.left, space.quad.right);
  EXPECT_EQ(space.quad.top, space.quad.bottom);
  const GlyphInfo g = sized.glyph(glyphOf(sized, 'g'));
  EXPECT_EQ(space.uv.left, 0.0F);
  EXPECT_EQ(g.uv.left, 4.0F / 1024.0F);
  EXPECT_EQ(g.layer, 0.0F);

  FT_Face face = sized.ftFace();
  // Renders the glyph again to learn its bitmap's extent. Light hinting can change that extent, so
  // the flags must lead to the same bitmap as the atlas's own rendering. The next load overwrites
  // the face's glyph slot, so the values are copied out first.
  ASSERT_EQ(FT_Load_Glyph(face, glyphOf(sized, 'g'), FT_LOAD_TARGET_LIGHT | FT_LOAD_RENDER), 0);
  const float s = 1.5F;
  const float a = sized.ascender();
  const auto left = static_cast<float>(face->glyph->bitmap_left);
  const auto top = static_cast<float>(face->glyph->bitmap_top);
  const auto width = static_cast<float>(face->glyph->bitmap.width);
  const auto rows = static_cast<float>(face->glyph->bitmap.rows);
  // The bitmap is measured in device pixels and the quad in logical units, hence the division by
  // the scale. bitmap_top counts upwards from the baseline, while the quad's y runs down from the
  // top of the line. With ascender 15, top 12, rows 18 and scale 1.5, the quad goes from 15 - 8 =
  // 7 to 15 + 4 = 19.
  EXPECT_FLOAT_EQ(g.quad.left, left / s);
  EXPECT_FLOAT_EQ(g.quad.top, a - top / s);
  EXPECT_FLOAT_EQ(g.quad.right, (left + width) / s);
  EXPECT_FLOAT_EQ(g.quad.bottom, a - (top - rows) / s);
  // Texture coordinates count bitmap pixels one to one, so the scale plays no part here.
  EXPECT_FLOAT_EQ(g.uv.right - g.uv.left, width / 1024.0F);
  EXPECT_FLOAT_EQ(g.uv.bottom - g.uv.top, rows / 1024.0F);
  EXPECT_GT(g.quad.bottom, a) << "a descender reaches below the baseline";
}

TEST_F(FontAtlasTest, AFullLayerAddsTheNextOne) {
  detail::FontVariation& sized = dejaVu(150.0F);
  FontAtlas& atlas = sized.atlas();
  detail::FontVariationCache& cache = entry({1, std::nullopt}).cache();
  std::vector<std::pair<std::uint32_t, GlyphInfo>> firstLayer;
  std::uint32_t glyphIndex = glyphOf(sized, 'A');
  GlyphInfo next;
  // Walks the glyph indices upwards from 'A' until one opens a second layer. The bound of 2000
  // ends the loop if that does not happen, and the assertion after it then fails.
  for (; atlas.layerCount() < 2 && glyphIndex < 2000; ++glyphIndex) {
    next = sized.glyph(glyphIndex);
    if (atlas.layerCount() == 1) {
      firstLayer.emplace_back(glyphIndex, next);
      // Uploading after each glyph of the first layer leaves no rows pending, so the glyph that
      // opens the second layer is the sole content of the upload measured below.
      ASSERT_TRUE(cache.upload());
    }
  }
  ASSERT_EQ(atlas.layerCount(), 2);
  ASSERT_GT(firstLayer.size(), 10U);
  // `next` still holds the glyph that ended the loop. It is the first in its layer and so sits in
  // the corner.
  EXPECT_EQ(next.layer, 1.0F);
  EXPECT_EQ(next.uv.left, 0.0F);
  EXPECT_EQ(next.uv.top, 0.0F);

  // Drops the calls made while the first layer filled up.
  backend->takeCalls();
  ASSERT_TRUE(cache.upload());
  const auto calls = backend->takeCalls();
  ASSERT_EQ(calls.size(), 1U);
  // The update itself carries the new layer count. Its first row counts through the stacked image,
  // so layer 1 begins at row 1024.
  EXPECT_EQ(calls[0].layerCount, 2U);
  EXPECT_EQ(calls[0].firstRow, 1024U);
  EXPECT_EQ(atlas.image().size, (Vector2<int>{1024, 2048}));

  // The first layer's glyphs keep their place and their pixels.
  for (const auto& [index, info] : firstLayer) {
    EXPECT_EQ(sized.glyph(index), info) << index;
  }
  // Equal rectangles do not prove that the bytes survived when the image grew to 2048 rows. One
  // non-zero pixel inside the rectangle of 'A', the first glyph packed, does.
  const GlyphInfo& a = firstLayer.front().second;
  bool inked = false;
  for (int y = rowsOf(a).first; y < rowsOf(a).second; ++y) {
    for (int x = static_cast<int>(a.uv.left * 1024.0F); x < static_cast<int>(a.uv.right * 1024.0F); ++x) {
      inked = inked || atlas.image().pixels[static_cast<std::size_t>(y) * 1024 + static_cast<std::size_t>(x)] != 0;
    }
  }
  EXPECT_TRUE(inked);
}

TEST_F(FontAtlasTest, AFullAtlasRefusesNewGlyphsForGood) {
  detail::FontVariation& sized = dejaVu(500.0F);
  FontAtlas& atlas = sized.atlas();
  std::uint32_t glyphIndex = glyphOf(sized, 'A');
  Result<const GlyphInfo*> added = nullptr;
  for (; glyphIndex < 2000; ++glyphIndex) {
    added = atlas.tryGlyph(sized.ftFace(), sized.metrics(), glyphIndex);
    if (!added) {
      // Leaves `glyphIndex` at the refused glyph, which the requests below ask for again.
      break;
    }
  }
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error().message(), "Font atlas exhausted");
  EXPECT_EQ(atlas.layerCount(), FontAtlas::kMaxLayers);
  const std::size_t packed = atlas.glyphCount();
  // Repeated requests for the refused glyph give the empty GlyphInfo and leave both counts alone,
  // so a text that keeps asking for it cannot make the atlas grow.
  for (int request = 0; request < 3; ++request) {
    EXPECT_EQ(sized.glyph(glyphIndex), GlyphInfo{});
  }
  EXPECT_EQ(atlas.glyphCount(), packed);
  EXPECT_EQ(atlas.layerCount(), FontAtlas::kMaxLayers);
}

TEST_F(FontAtlasTest, AGlyphLargerThanALayerAddsNoLayer) {
  detail::FontVariation& sized = dejaVu(2000.0F);
  FontAtlas& atlas = sized.atlas();
  for (int request = 0; request < 3; ++request) {
    // At this size a 'W' is wider than the 1024 pixels of a layer. A further layer would not help,
    // and adding one at each failed request would soon use up the atlas.
    auto added = atlas.tryGlyph(sized.ftFace(), sized.metrics(), glyphOf(sized, 'W'));
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error().message(), "Failed to pack glyph rectangle in font atlas");
  }
  // Only the first layer, made with the texture before the first glyph was rendered.
  EXPECT_EQ(atlas.layerCount(), 1);
  EXPECT_EQ(atlas.image().size.y, 1024);
  // Small glyphs still fit.
  EXPECT_NE(sized.glyph(glyphOf(sized, '.')), GlyphInfo{});
}

class ColourFontTest : public FontAtlasTest {
protected:
  // A fatal failure in SetUp keeps the test body from running, so a missing font file is reported
  // here with its path.
  void SetUp() override {
    FontAtlasTest::SetUp();
    svgFont = readFontFile(kSvgFontPath);
    ASSERT_FALSE(svgFont.empty()) << kSvgFontPath;
  }
  // RGBA of a pixel at the centre of a glyph's image.
  static std::array<std::uint8_t, 4> centre(const FontAtlas& atlas, const GlyphInfo& glyph) {
    // The middle is (left + right) / 2 * 1024, hence the factor 512. Edges at 4 / 1024 and 20 /
    // 1024 give pixel 12.
    const int x = static_cast<int>((glyph.uv.left + glyph.uv.right) * 512.0F);
    const int y = static_cast<int>(glyph.layer) * 1024 + static_cast<int>((glyph.uv.top + glyph.uv.bottom) * 512.0F);
    // Four bytes to the pixel and no padding between rows, so this holds for an RGBA8 atlas alone.
    const std::uint8_t* p = atlas.image().data + (static_cast<std::size_t>(y) * 1024 + static_cast<std::size_t>(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
  }

  // Read anew for each test, so a test can change bytes without touching the font of another.
  std::vector<std::uint8_t> svgFont;
};

TEST_F(ColourFontTest, SvgGlyphsAreDrawnInColourAndGrayGlyphsAsWhiteCoverage) {
  // The pixel format follows from the font and is settled before the first glyph is packed.
  EXPECT_EQ(dejaVu(16.0F).atlas().image().format, kPixelFormatR8);

  detail::FontVariation& sized = variation(load(svgFont), sizedKey(32.0F));
  ASSERT_TRUE(FT_HAS_COLOR(sized.ftFace()));
  FontAtlas& atlas = sized.atlas();
  EXPECT_EQ(atlas.image().format, kPixelFormatRGBA8);

  // "A" is a red square of half an em standing on the baseline.
  auto a = atlas.tryGlyph(sized.ftFace(), sized.metrics(), glyphOf(sized, 'A'));
  ASSERT_TRUE(a) << a.error().message();
  // One star opens the Result, the other follows the pointer. The copy stays valid whatever the
  // atlas does when 'B' is added.
  const GlyphInfo red = **a;
  // Half of a 32 pixel em is 16 pixels; the tolerance leaves room for edges rounded outwards.
  EXPECT_NEAR((red.uv.right - red.uv.left) * 1024.0F, 16.0F, 1.0F);
  EXPECT_NEAR((red.uv.bottom - red.uv.top) * 1024.0F, 16.0F, 1.0F);
  EXPECT_NEAR(red.quad.bottom, sized.ascender(), 1.0F);
  // FreeType's colour bitmaps are in BGRA order. Copied without a swap, this red would read 0, 0,
  // 255, 255.
  EXPECT_EQ(centre(atlas, red), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));

  // "B" has no SVG document: its coverage v is stored as (v, v, v, v).
  const GlyphInfo b = sized.glyph(glyphOf(sized, 'B'));
  ASSERT_NE(b, GlyphInfo{});
  int inked = 0;
  for (int y = rowsOf(b).first; y < rowsOf(b).second; ++y) {
    for (int x = static_cast<int>(b.uv.left * 1024.0F); x < static_cast<int>(b.uv.right * 1024.0F); ++x) {
      const std::uint8_t* p = atlas.image().data + (static_cast<std::size_t>(y) * 1024 + static_cast<std::size_t>(x)) * 4;
      ASSERT_TRUE(p[0] == p[3] && p[1] == p[3] && p[2] == p[3]) << x << "," << y;
      inked += p[3] != 0 ? 1 : 0;
    }
  }
  // Blank pixels pass the comparison above too, so a minimum of inked ones shows that the glyph
  // was drawn.
  EXPECT_GT(inked, 50);
}

TEST_F(ColourFontTest, AnSvgDocumentOutsideItsTableIsRefused) {
  // Big-endian fields of the font: the table directory, then the "SVG " table's document list.
  const auto read = [&](std::size_t at, int bytes) {
    std::size_t value = 0;
    for (int i = 0; i < bytes; ++i) {
      value = value << 8 | svgFont.at(at + static_cast<std::size_t>(i));
    }
    return value;
  };
  std::size_t table = 0;
  // The directory's records start at byte 12 and take 16 bytes each, and their number stands at
  // byte 4. Ten tables end at 12 + 160 = 172. A record begins with its tag and has the table's
  // offset at byte 8.
  for (std::size_t record = 12; record < 12 + read(4, 2) * 16; record += 16) {
    if (std::string(svgFont.begin() + static_cast<std::ptrdiff_t>(record),
                    svgFont.begin() + static_cast<std::ptrdiff_t>(record) + 4) == "SVG ") {
      table = read(record + 8, 4);
    }
  }
  ASSERT_NE(table, 0U);
  // The high byte of the first document's length: the document now runs past the table's end.
  const std::size_t length = table + read(table + 2, 4) + 2 + 8;
  svgFont.at(length) = 0x7F;
  // The font is refused as a whole while loading, before a glyph is asked for.
  auto loaded = backend->loadFont(svgFont);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().message(), "Failed to create font face: SVG document outside its table");
}

TEST_F(ColourFontTest, WithoutHooksSvgGlyphsFailAndAreTriedAgain) {
  backend->setSvgHooksEnabled(false);
  detail::FontVariation& sized = variation(load(svgFont), sizedKey(32.0F));
  // The hooks belong to HarfBuzz's FreeType library, which lives as long as the process: another
  // test of this process may have installed them already.
  SVG_RendererHooks installed{};
  FT_Property_Get(sized.ftFace()->glyph->library, "ot-svg", "svg-hooks", &installed);
  if (installed.render_svg != nullptr) {
    GTEST_SKIP() << "SVG hooks already installed in this process; run this test on its own";
  }
  FontAtlas& atlas = sized.atlas();
  // A failed load leaves no entry behind, as the count of 0 shows, so the second request loads the
  // glyph again and meets the same error.
  for (int request = 0; request < 2; ++request) {
    auto a = atlas.tryGlyph(sized.ftFace(), sized.metrics(), glyphOf(sized, 'A'));
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error().message(), "Error loading glyph");
    EXPECT_EQ(atlas.glyphCount(), 0U);
  }
  // A glyph without an SVG document needs no hooks.
  EXPECT_NE(sized.glyph(glyphOf(sized, 'B')), GlyphInfo{});
}

}  // namespace
}  // namespace fyrne::gfx::testing
