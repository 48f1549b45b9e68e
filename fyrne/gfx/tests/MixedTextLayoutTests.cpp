// Text that Inter, the user interface's font, does not cover alone: other scripts drawn with the
// system's fallback fonts (through fontconfig: the fonts tools/setup.sh installs), right-to-left
// and mixed-direction lines in visual order, and the caret, selection, hit testing and ellipsis
// on them.
#include <gtest/gtest.h>

#include <hb.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fyrne/Unicode.h"
#include "fyrne/gfx/TextLayout.h"
#include "fyrne/gfx/detail/FontVariation.h"
#include "support/TextLayoutFixture.h"

namespace fyrne::gfx::testing {
namespace {

constexpr float kFontSize = 16.0F;
constexpr const char* kArabic =
    "\xD8\xB7\xD8\xA8\xD9\x88\xD9\x84 \xD8\xA7\xD9\x84\xD8\xB5\xD8\xAD\xD8\xB1\xD8\xA7\xD8\xA1";
constexpr const char* kJapanese =
    "\xE5\x92\x8C\xE5\xA4\xAA\xE9\xBC\x93 \xE3\x82\xA2\xE3\x83\xB3\xE3\x82\xB5\xE3\x83\xB3"
    "\xE3\x83\x96\xE3\x83\xAB";
constexpr const char* kMaker = "\xE5\xA4\xAA\xE9\xBC\x93\xE5\xB7\xA5\xE6\x88\xBF";
// "תופי המדבר 2024"
constexpr const char* kHebrewWithDigits =
    "\xD7\xAA\xD7\x95\xD7\xA4\xD7\x99 \xD7\x94\xD7\x9E\xD7\x93\xD7\x91\xD7\xA8 2024";
constexpr const char* kDrum = "\xF0\x9F\xA5\x81";  // U+1F941, shown as emoji

using DrawKind = RecordingRenderContext::DrawKind;

std::string str(const char* text) { return text; }

bool codePointIsBlank(const std::string& text, std::size_t offset) {
  return unicode::isWhiteSpace(unicode::decodeUtf8CodePoint(text.data() + offset, text.data() + text.size()).codePoint);
}

class MixedTextLayoutTest : public TextLayoutFixture {
protected:
  MixedTextLayoutTest() : TextLayoutFixture(Font::kInter, kFontSize) {}

  // The x of each glyph's quad (its middle) of one drawn line, by the glyph's cluster: the quads
  // of the glyph draws follow the line's glyphs in logical order.
  std::vector<std::pair<std::uint32_t, float>> drawnX(TextLayout& layout) {
    EXPECT_TRUE(layout.drawVisible({{-2000, -2000}, {4000, 4000}}));
    const auto draws = context->takeDraws();
    std::vector<float> lefts;
    for (const auto& draw : draws) {
      if (draw.kind != DrawKind::kGlyphMesh) {
        continue;
      }
      for (std::size_t q = 0; q + 3 < draw.positions.size(); q += 4) {
        lefts.push_back((draw.positions[q].x + draw.positions[q + 2].x) * 0.5F);
      }
    }
    std::vector<std::pair<std::uint32_t, float>> result;
    const auto& glyphs = layout.glyphs();
    for (std::size_t i = 0; i < glyphs.size() && i < lefts.size(); ++i) {
      result.emplace_back(glyphs[i].cluster, lefts[i]);
    }
    return result;
  }
};

TEST_F(MixedTextLayoutTest, CharactersTheFontLacksAreDrawnWithFallbackGlyphs) {
  struct Case {
    std::string text;
    // Bytes Inter covers and draws itself.
    std::vector<std::string> own;
  };
  const std::vector<Case> cases = {
      {str(kJapanese), {" "}},
      {str(kMaker), {}},
      {str(kArabic) + " - Standard", {" ", " - Standard"}},
      {str(kHebrewWithDigits), {" ", " 2024"}},
      {"Hand " + str(kDrum) + " Drums", {"Hand ", " Drums"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto layout = makeLayout(c.text);
    const auto& glyphs = layout->glyphs();
    ASSERT_FALSE(glyphs.empty());
    for (const TextLayout::Glyph& glyph : glyphs) {
      SCOPED_TRACE(::testing::Message() << "cluster " << glyph.cluster);
      // No box: glyph 0 is the font's .notdef.
      EXPECT_NE(glyph.glyph, 0U);
      ASSERT_NE(layout->slotVariation(glyph.font), nullptr);
      const bool interHasIt = std::any_of(c.own.begin(), c.own.end(), [&](const std::string& own) {
        const std::size_t at = c.text.find(own);
        return !own.empty() && at != std::string::npos && glyph.cluster >= at && glyph.cluster < at + own.size();
      });
      EXPECT_EQ(glyph.font == 0, interHasIt);
    }
    // Every glyph has its picture in its font's atlas.
    ASSERT_TRUE(layout->drawVisible({{-2000, -2000}, {4000, 4000}}));
    for (const TextLayout::Glyph& glyph : glyphs) {
      if (codePointIsBlank(layout->text(), glyph.cluster)) {
        continue;
      }
      EXPECT_GT(layout->slotVariation(glyph.font)->glyph(glyph.glyph).uv.right, 0.0F) << glyph.cluster;
    }
    context->takeDraws();
  }
}

TEST_F(MixedTextLayoutTest, AnEmojiIsDrawnInColourAtTheTextSize) {
  auto layout = makeLayout(kDrum);
  ASSERT_EQ(layout->glyphs().size(), 1U);
  const TextLayout::Glyph glyph = layout->glyphs()[0];
  ASSERT_NE(glyph.font, 0U);
  detail::FontVariation* emoji = layout->slotVariation(glyph.font);
  ASSERT_NE(emoji, nullptr);
  EXPECT_EQ(emoji->atlas().image().format, kPixelFormatRGBA8);
  ASSERT_TRUE(layout->drawVisible({{-200, -200}, {400, 400}}));
  const auto draws = context->takeDraws();
  ASSERT_EQ(draws.size(), 1U);
  EXPECT_EQ(draws[0].texture, emoji->atlas().textureRef());
  // Its image is scaled from the font's bitmap to about the text's size, not the bitmap's own.
  const detail::GlyphInfo& info = emoji->glyph(glyph.glyph);
  const float height = info.quad.bottom - info.quad.top;
  EXPECT_GT(height, kFontSize * 0.7F);
  EXPECT_LT(height, kFontSize * 1.5F);
  // And it keeps its colours: some pixel's channels differ.
  const Image& image = emoji->atlas().image();
  bool coloured = false;
  const auto x0 = static_cast<int>(info.uv.left * 1024.0F);
  const auto y0 = static_cast<int>(info.uv.top * 1024.0F);
  const auto x1 = static_cast<int>(info.uv.right * 1024.0F);
  const auto y1 = static_cast<int>(info.uv.bottom * 1024.0F);
  for (int y = y0; y < y1 && !coloured; ++y) {
    for (int x = x0; x < x1; ++x) {
      const std::uint8_t* p = image.data + (static_cast<std::size_t>(y) * 1024U + static_cast<std::size_t>(x)) * 4U;
      if (p[3] > 128 && (std::abs(p[0] - p[1]) > 40 || std::abs(p[1] - p[2]) > 40)) {
        coloured = true;
        break;
      }
    }
  }
  EXPECT_TRUE(coloured);
}

// The index of the glyph of a cluster.
std::size_t glyphIndexAt(TextLayout& layout, std::size_t cluster) {
  const auto& glyphs = layout.glyphs();
  return static_cast<std::size_t>(
      std::find_if(glyphs.begin(), glyphs.end(), [&](const auto& g) { return g.cluster == cluster; }) - glyphs.begin());
}

// The byte offset where a part of the text starts.
std::size_t at(const std::string& text, const std::string& part) {
  const std::size_t found = text.find(part);
  EXPECT_NE(found, std::string::npos) << part;
  return found;
}

TEST_F(MixedTextLayoutTest, DirectionsRunInVisualOrderAndTheParagraphTakesItsFirstStrongCharacter) {
  const std::string arabic = kArabic;
  const std::string firstWord = arabic.substr(0, arabic.find(' '));
  const std::string secondWord = arabic.substr(arabic.find(' ') + 1);
  const std::string hebrew = kHebrewWithDigits;
  struct Part {
    std::string text;
    bool leftToRight;  // its glyphs stand in logical order from left to right
  };
  struct Case {
    std::string text;
    bool rightToLeft;
    // Parts of the text, from left to right on the screen.
    std::vector<Part> parts;
  };
  const std::vector<Case> cases = {
      // The Arabic name first: a right-to-left line; "Standard" keeps reading left to right.
      {arabic + " - Standard", true, {{"Standard", true}, {secondWord, false}, {firstWord, false}}},
      // Latin first: a left-to-right line with the two Arabic words right to left inside it.
      {"Download " + arabic + " now", false,
       {{"Download", true}, {secondWord, false}, {firstWord, false}, {"now", true}}},
      // Digits inside Hebrew stand left to right at its end.
      {hebrew, true, {{"2024", true}, {hebrew.substr(9, 10), false}, {hebrew.substr(0, 8), false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto layout = makeLayout(c.text);
    ASSERT_EQ(layout->lines().size(), 1U);
    EXPECT_EQ(layout->lines()[0].rightToLeft, c.rightToLeft);
    const auto placed = drawnX(*layout);
    ASSERT_EQ(placed.size(), layout->glyphs().size());
    const auto xsOf = [&](const Part& part) {
      const std::size_t begin = at(c.text, part.text);
      std::vector<float> xs;
      for (const auto& [cluster, x] : placed) {
        if (cluster >= begin && cluster < begin + part.text.size()) {
          xs.push_back(x);
        }
      }
      return xs;
    };
    float previousRight = -1e9F;
    for (const Part& part : c.parts) {
      SCOPED_TRACE(part.text);
      const std::vector<float> xs = xsOf(part);
      ASSERT_GT(xs.size(), 1U);
      EXPECT_GT(*std::min_element(xs.begin(), xs.end()), previousRight);
      previousRight = *std::max_element(xs.begin(), xs.end());
      if (part.leftToRight) {
        EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
      } else {
        EXPECT_TRUE(std::is_sorted(xs.rbegin(), xs.rend()));
      }
    }
  }
}

TEST_F(MixedTextLayoutTest, TheCaretFollowsTheVisualRunsAndAClickLandsOnTheCharacterUnderIt) {
  const std::string arabic = kArabic;
  for (const std::string& text : {arabic + " - Standard", "Download " + arabic + " now", str(kHebrewWithDigits)}) {
    SCOPED_TRACE(text);
    auto layout = makeLayout(text);
    const auto& line = layout->lines()[0];
    for (std::size_t offset = 0; offset <= text.size(); offset = layout->snapToCodePoint(offset + 1)) {
      SCOPED_TRACE(::testing::Message() << "offset " << offset);
      const Rect<float> caret = layout->caretRect(offset, 1.0F);
      EXPECT_GE(caret.xy.x, line.rect.xy.x - 1.0F);
      EXPECT_LE(caret.xy.x, line.rect.xy.x + line.rect.wh.x);
      const Vector2<float> centre{caret.xy.x + caret.wh.x * 0.5F, caret.xy.y + caret.wh.y * 0.5F};
      EXPECT_EQ(layout->indexAtPosition(centre), offset);
      if (offset == text.size()) {
        break;
      }
    }
  }
  // In a right-to-left line, the caret at the start of the left-to-right word stands at its left
  // edge, and the one after its last letter at its right edge, in the middle of the line.
  const std::string text = arabic + " - Standard";
  auto layout = makeLayout(text);
  const auto placed = drawnX(*layout);
  const std::size_t s = at(text, "Standard");
  const float standardS =
      std::find_if(placed.begin(), placed.end(), [&](const auto& p) { return p.first == s; })->second;
  const float sWidth = std::round(static_cast<float>(layout->glyphs()[glyphIndexAt(*layout, s)].xAdvance) / 64.0F);
  EXPECT_NEAR(layout->caretRect(s, 1.0F).xy.x, standardS - sWidth * 0.5F, 1.5F);
  const float standardLeft = standardS - sWidth * 0.5F;
  const Rect<float> end = layout->caretRect(text.size(), 1.0F);
  const auto& line = layout->lines()[0];
  EXPECT_GT(end.xy.x, standardLeft);
  EXPECT_LT(end.xy.x, line.rect.xy.x + line.rect.wh.x * 0.75F);
  // A point right of everything lands at the start, one left of everything before "Standard",
  // whose caret stands at the line's left end.
  EXPECT_EQ(layout->indexAtPosition({line.rect.xy.x + line.rect.wh.x + 30.0F, 5.0F}), 0U);
  EXPECT_EQ(layout->indexAtPosition({line.rect.xy.x - 30.0F, 5.0F}), s);
}

TEST_F(MixedTextLayoutTest, ASelectionAcrossDirectionsHighlightsEachVisualStretch) {
  const std::string arabic = kArabic;
  const std::string text = "Download " + arabic + " now";
  auto layout = makeLayout(text);
  // From inside "Download" into the first Arabic word (its first two letters).
  const std::size_t from = 4;
  const std::size_t to = at(text, arabic) + 4;
  layout->setSelection({from, to});
  const auto placed = drawnX(*layout);
  ASSERT_TRUE(layout->drawVisible({{-2000, -2000}, {4000, 4000}}));
  const auto draws = context->takeDraws();
  ASSERT_FALSE(draws.empty());
  ASSERT_EQ(draws[0].kind, DrawKind::kMesh);
  // "load " on the left, the two letters at the right end of the Arabic words.
  ASSERT_EQ(draws[0].vertexCount, 8U);
  std::vector<std::pair<float, float>> rects;
  for (std::size_t q = 0; q < 2; ++q) {
    const auto& p = draws[0].positions;
    rects.emplace_back(std::min(p[q * 4].x, p[q * 4 + 2].x), std::max(p[q * 4].x, p[q * 4 + 2].x));
  }
  std::sort(rects.begin(), rects.end());
  EXPECT_LT(rects[0].second, rects[1].first);
  // Each selected glyph's middle lies in a rectangle, every other glyph's outside both.
  for (const auto& [cluster, x] : placed) {
    const bool selected = cluster >= from && cluster < to;
    const bool inside =
        std::any_of(rects.begin(), rects.end(), [x = x](const auto& r) { return x >= r.first && x < r.second; });
    EXPECT_EQ(inside, selected) << "cluster " << cluster << " x " << x;
  }
}

TEST_F(MixedTextLayoutTest, AShortenedLineKeepsItsBoxWithTheEllipsisAtTheEndOfItsDirection) {
  const std::string arabic = kArabic;
  struct Case {
    std::string text;
    HorizontalAlign align;
  };
  const std::vector<Case> cases = {
      {arabic + " - Standard", HorizontalAlign::kLeft},
      {arabic + " - Standard", HorizontalAlign::kRight},
      {"Download " + arabic + " now", HorizontalAlign::kLeft},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.text << " align " << static_cast<int>(c.align));
    auto layout = makeLayout(c.text);
    layout->setAlign(c.align);
    layout->setOverflow(TextOverflow::kEllipsis);
    const float full = layout->lines()[0].rect.wh.x;
    const float maxWidth = std::round(full * 0.55F);
    layout->setMaxWidth(maxWidth);
    const bool rtl = layout->lines()[0].rightToLeft;
    const float box = c.align == HorizontalAlign::kLeft ? 0.0F : -maxWidth;
    ASSERT_TRUE(layout->drawVisible({{-2000, -2000}, {4000, 4000}}));
    const auto draws = context->takeDraws();
    std::vector<float> lefts;
    std::vector<float> rights;
    for (const auto& draw : draws) {
      for (Vector2<float> p : draw.positions) {
        EXPECT_GE(p.x, box - 0.01F);
        EXPECT_LE(p.x, box + maxWidth + 0.01F);
      }
    }
    // The ellipsis: the quad of the draw in the font that has "…" (Inter), after its glyphs.
    const auto& ellipsisDraw = *std::find_if(draws.rbegin(), draws.rend(), [&](const auto& d) {
      return d.texture == layout->slotVariation(0)->atlas().textureRef();
    });
    const std::vector<Vector2<float>> last(ellipsisDraw.positions.end() - 4, ellipsisDraw.positions.end());
    const float ellipsisLeft = std::min({last[0].x, last[2].x});
    const float ellipsisRight = std::max({last[0].x, last[2].x});
    float low = 1e9F;
    float high = -1e9F;
    for (const auto& draw : draws) {
      for (Vector2<float> p : draw.positions) {
        low = std::min(low, p.x);
        high = std::max(high, p.x);
      }
    }
    if (rtl) {
      EXPECT_LE(ellipsisLeft - low, 1.0F);
    } else {
      EXPECT_LE(high - ellipsisRight, 1.0F);
    }
  }
}

TEST_F(MixedTextLayoutTest, TheEllipsisCutsBetweenUserPerceivedCharacters) {
  // A drum and a skin-tone modifier: one character to the reader, two glyphs in the emoji font.
  const std::string sequence = str(kDrum) + "\xF0\x9F\x8F\xBD";
  auto layout = makeLayout(sequence + sequence + sequence);
  const auto& glyphs = layout->glyphs();
  ASSERT_EQ(glyphs.size(), 6U);
  const float drum = std::round(static_cast<float>(glyphs[0].xAdvance) / 64.0F);
  const float modifier = std::round(static_cast<float>(glyphs[1].xAdvance) / 64.0F);
  ASSERT_GT(modifier, 0.0F);
  layout->setOverflow(TextOverflow::kEllipsis);
  const auto quadsAt = [&](float maxWidth) {
    layout->setMaxWidth(maxWidth);
    EXPECT_TRUE(layout->drawVisible({{-2000, -2000}, {4000, 4000}}));
    std::size_t quads = 0;
    for (const auto& draw : context->takeDraws()) {
      quads += draw.vertexCount / 4;
    }
    return quads;
  };
  layout->setMaxWidth(1000.0F);
  const float ellipsis = 20.0F;  // wider than Inter's "…" at this size
  // Room for the drum but not its modifier: the whole character goes, the ellipsis stays.
  EXPECT_EQ(quadsAt(drum + modifier * 0.5F + ellipsis), 1U);
  // Room for both: one character and the ellipsis.
  EXPECT_EQ(quadsAt(drum + modifier + ellipsis + 0.5F), 3U);
}

}  // namespace
}  // namespace fyrne::gfx::testing
