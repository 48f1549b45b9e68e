/*
 * Tests the text layout by working out the expected numbers a second way: the helpers shape the
 * text with HarfBuzz themselves, and the tests compare the sums with the layout's lines, carets
 * and recorded draws. Setters and replace only change the state; the tests then query or draw, and
 * that must reflect the change. The helpers read the context's content scale when called, so a
 * test sets the scale before it computes what it expects. Recorded draws are taken after each
 * drawing, so a count covers one call.
 */
#include "fyrne/gfx/TextLayout.h"

#include <gtest/gtest.h>

#include <hb.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "fyrne/Unicode.h"
#include "fyrne/gfx/detail/FontVariation.h"
#include "support/TextLayoutFixture.h"

namespace fyrne::gfx::testing {
namespace {

constexpr float kFontSize = 16.0F;
// "שלום עולם": Hebrew letters without marks.
constexpr const char* kHebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D";

using DrawKind = RecordingRenderContext::DrawKind;

// A text layout in DejaVu Sans on a recording context.
class TextLayoutTest : public TextLayoutFixture {
protected:
  TextLayoutTest() : TextLayoutFixture(Font::kDejaVuSans, kFontSize) {}

  // Looks the variation up for the scale in force at the call, so the result differs before and
  // after setContentScale.
  detail::FontVariation& sized() { return variation(font, sizedKey(kFontSize, context->contentScale())); }

  // The advances of the shaped text in logical units (round(x-advance / 64) / scale), in
  // logical order, shaped as the layout does (contextual alternates off).
  std::vector<float> advances(std::string_view text) {
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
    // Takes direction, script and language from the text, which makes Hebrew right-to-left. The
    // whole string is shaped as one run, so it should not mix directions.
    hb_buffer_guess_segment_properties(buffer);
    // A value of 0 turns the feature off, here from the first to the last character.
    hb_feature_t calt{HB_TAG('c', 'a', 'l', 't'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
    hb_shape(sized().hbFont(), buffer, &calt, 1);
    // HarfBuzz returns right-to-left glyphs in visual order, from the left. Reversing them puts
    // the first letter's advance at index 0.
    if (HB_DIRECTION_IS_BACKWARD(hb_buffer_get_direction(buffer))) {
      hb_buffer_reverse(buffer);
    }
    unsigned count = 0;
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    std::vector<float> result;
    for (unsigned i = 0; i < count; ++i) {
      // Rounds in device pixels before going back to logical units: an advance of 650 at scale
      // 1.25 is 10.16 pixels, rounded to 10, which gives 8 units.
      result.push_back(std::round(static_cast<float>(positions[i].x_advance) / 64.0F) / context->contentScale());
    }
    // The positions belong to the buffer, so it can go only after they have been copied out.
    hb_buffer_destroy(buffer);
    return result;
  }
  // Adds the rounded advances, as opposed to rounding one sum. The text is shaped on its own,
  // without the neighbours it may have in a longer string.
  float width(std::string_view text) {
    const std::vector<float> a = advances(text);
    return std::accumulate(a.begin(), a.end(), 0.0F);
  }
  // A line's width as laid out from its glyphs' width w.
  float lineWidth(float w) const {
    const float scale = context->contentScale();
    // The half unit is added before rounding to device pixels. For w = 8 at scale 1.25, 8.5 * 1.25
    // = 10.625 rounds to 11 pixels, or 8.8 units. At scale 1 a whole width grows by one, since
    // 37.5 rounds to 38.
    return std::round((w + 0.5F) * scale) / scale;
  }

};

// The smallest and largest x of a draw's vertices.
std::pair<float, float> xExtent(const RecordingRenderContext::Draw& draw) {
  // Needs a draw with at least one vertex; for an empty one the iterators could not be
  // dereferenced.
  const auto [low, high] = std::minmax_element(draw.positions.begin(), draw.positions.end(),
                                               [](Vector2<float> a, Vector2<float> b) { return a.x < b.x; });
  return {low->x, high->x};
}

// Scales the tint from 0..255 to 0..1 and multiplies by channel, alpha included: a tint alpha of
// 128 on an opaque colour gives about 0.502.
Color4<float> times(Color4<float> c, Color4<unsigned char> tint) {
  return {c.r * static_cast<float>(tint.r) / 255.0F, c.g * static_cast<float>(tint.g) / 255.0F,
          c.b * static_cast<float>(tint.b) / 255.0F, c.a * static_cast<float>(tint.a) / 255.0F};
}

// Bytes that the old and new text share at the ends of the range are left alone, and just the
// differing middle is exchanged. Replacing "hello" by "hi" keeps the h, removes "ello" and inserts
// one byte. The trimming stops at character boundaries: two Hebrew letters with the same first
// byte are exchanged whole.
TEST_F(TextLayoutTest, ReplaceChangesOnlyTheDifferingBytes) {
  struct Case {
    const char* name;
    std::string text;
    TextRange range;
    std::string insert;
    // Counted in characters, not bytes: with a limit of 4, "abc" takes just the d of the longer
    // insertion, while a two-byte letter fits a limit of 1.
    std::uint32_t maxLength;
    std::string expected;
    // Bytes actually inserted, after the shared bytes and the limit have been taken off.
    std::size_t inserted;
    // The range as replace leaves it: ordered, clamped to the text, moved to character boundaries
    // and trimmed of shared bytes. Its end still refers to the old text, hence {1, 5} for "hello"
    // turned into "hi".
    TextRange rangeAfter;
  };
  const Case cases[] = {
      {"same byte", "abc", {1, 2}, "b", 100, "abc", 0, {2, 2}},
      {"one byte replaced", "abc", {1, 2}, "x", 100, "axc", 1, {1, 2}},
      {"reversed range", "abc", {2, 1}, "x", 100, "axc", 1, {1, 2}},
      {"limit counts the text after removal", "hello", {0, 5}, "hi", 5, "hi", 1, {1, 5}},
      {"full text takes nothing more", "hello", {5, 5}, "!", 5, "hello", 0, {5, 5}},
      {"insertion cut at the limit", "abc", {3, 3}, "d\xC3\xA9" "fg", 4, "abcd", 1, {3, 3}},
      {"inside a two-byte character", "a\xC3\xA9" "b", {2, 2}, "x", 100, "a\xC3\xA9x" "b", 1, {3, 3}},
      {"a shared first byte stays with its character", "\xD7\xA9", {0, 2}, "\xD7\x9C", 1, "\xD7\x9C", 2, {0, 2}},
      {"a shared last byte stays with its character", "\xC3\xA9", {0, 2}, "\xC2\xA9", 1, "\xC2\xA9", 2, {0, 2}},
      {"beyond the text", "abc", {10, 7}, "x", 100, "abcx", 1, {3, 3}},
      {"empty range, empty text", "abc", {1, 1}, "", 100, "abc", 0, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto layout = makeLayout(c.text);
    layout->setMaxLength(c.maxLength);
    // A copy, because replace writes the adjusted range back into its argument.
    TextRange range = c.range;
    EXPECT_EQ(layout->replace(c.insert, range), c.inserted);
    EXPECT_EQ(layout->text(), c.expected);
    EXPECT_EQ(range, c.rangeAfter);
    EXPECT_EQ(layout->length(), unicode::utf8ToUtf32(c.expected).size());
  }
}

TEST_F(TextLayoutTest, ReplacingTextLaysItOutAgain) {
  auto layout = makeLayout("ab");
  // Reading the lines first makes the layout exist, so the check after replace shows that the old
  // one was dropped.
  ASSERT_EQ(layout->lines().size(), 1U);
  TextRange end{2, 2};
  layout->replace("\ncd", end);
  ASSERT_EQ(layout->lines().size(), 2U);
  // The line feed is byte 2 and lies in neither range, so the second line starts at 3.
  EXPECT_EQ(layout->lines()[1].range, (TextRange{3, 5}));
}

TEST_F(TextLayoutTest, LastBoundsKeepTheLastLayoutUntilTheTextIsLaidOutAgain) {
  auto layout = makeLayout("ab");
  // Asking for the last bounds lays nothing out, so the width is 0 until bounds() has run once.
  // After an edit it likewise keeps the old value until the next bounds().
  EXPECT_EQ(layout->lastBounds().wh.x, 0.0F);
  const float shortWidth = layout->bounds().wh.x;
  EXPECT_GT(shortWidth, 0.0F);
  TextRange end{2, 2};
  layout->replace("cdefgh", end);
  EXPECT_EQ(layout->lastBounds().wh.x, shortWidth);
  const float longWidth = layout->bounds().wh.x;
  EXPECT_GT(longWidth, shortWidth);
  EXPECT_EQ(layout->lastBounds().wh.x, longWidth);
}

TEST_F(TextLayoutTest, ALineFeedEndsALineAndBelongsToNone) {
  auto layout = makeLayout("\n");
  const float height = layout->lineHeight();
  EXPECT_GT(height, 0.0F);
  const auto& lines = layout->lines();
  // A feed at the very end still opens another line, so this text has two empty ones, the second a
  // line height further down.
  ASSERT_EQ(lines.size(), 2U);
  for (const auto& line : lines) {
    EXPECT_EQ(line.glyphStartIdx, line.glyphEndIdx);
    EXPECT_EQ(line.range.begin, line.range.end);
  }
  EXPECT_EQ(lines[0].rect.xy.y, 0.0F);
  EXPECT_EQ(lines[1].rect.xy.y, height);
  EXPECT_EQ(lines[0].rect.wh.y, height);
}

TEST_F(TextLayoutTest, BreakWordBreaksAtTheBlankAndKeepsLongWordsWhole) {
  auto layout = makeLayout("Hello world");
  layout->setWrap(TextWrap::kBreakWord);
  // One unit less than the whole text needs, which forces a single break.
  layout->setMaxWidth(width("Hello world") - 1.0F);
  const auto& lines = layout->lines();
  ASSERT_EQ(lines.size(), 2U);
  // The blank at byte 5 falls between the ranges, and its advance counts towards neither line's
  // width.
  EXPECT_EQ(lines[0].range, (TextRange{0, 5}));
  EXPECT_EQ(lines[1].range, (TextRange{6, 11}));
  EXPECT_FLOAT_EQ(lines[0].rect.wh.x, lineWidth(width("Hello")));
  EXPECT_FLOAT_EQ(lines[1].rect.wh.x, lineWidth(width("world")));
  EXPECT_EQ(lines[1].rect.xy.y, layout->lineHeight());

  auto word = makeLayout("Extraordinarily");
  word->setWrap(TextWrap::kBreakWord);
  word->setMaxWidth(width("Extra"));
  ASSERT_EQ(word->lines().size(), 1U);
  // A word without a blank to break at runs over the maximum width instead of being split.
  EXPECT_GT(word->lines()[0].rect.wh.x, word->maxWidth());
}

TEST_F(TextLayoutTest, BreakAllFillsEachLineGreedilyWithAtLeastOneGlyph) {
  const std::string text = "Extraordinarily";
  const std::vector<float> a = advances(text);
  // The second width is narrower than a glyph, which brings out the rule that a line takes at
  // least one.
  for (float maxWidth : {width("Extra"), 3.0F}) {
    SCOPED_TRACE(::testing::Message() << "max width " << maxWidth);
    auto layout = makeLayout(text);
    layout->setWrap(TextWrap::kBreakAll);
    layout->setMaxWidth(maxWidth);
    const auto& lines = layout->lines();
    ASSERT_GT(lines.size(), 1U);
    std::uint32_t next = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const auto& line = lines[i];
      // Lines must follow each other without a gap or overlap in the glyphs; together with the
      // final check on next, no glyph is lost or laid out twice.
      ASSERT_EQ(line.glyphStartIdx, next);
      ASSERT_GT(line.glyphEndIdx, line.glyphStartIdx);
      const float w = std::accumulate(a.begin() + line.glyphStartIdx, a.begin() + line.glyphEndIdx, 0.0F);
      EXPECT_FLOAT_EQ(line.rect.wh.x, lineWidth(w));
      // A lone glyph may be wider than the maximum; two or more must fit.
      if (line.glyphEndIdx - line.glyphStartIdx > 1) {
        EXPECT_LE(w, layout->maxWidth());
      }
      if (i + 1 < lines.size()) {
        // Shows that the line was filled greedily: the first glyph of the next line would not have
        // fitted here.
        EXPECT_GT(w + a[line.glyphEndIdx], layout->maxWidth());
      }
      next = line.glyphEndIdx;
    }
    EXPECT_EQ(next, a.size());
  }
}

TEST_F(TextLayoutTest, LinesAreRoundedToDevicePixelsAndAligned) {
  for (float scale : {1.0F, 1.25F}) {
    for (HorizontalAlign align : {HorizontalAlign::kLeft, HorizontalAlign::kCenter, HorizontalAlign::kRight}) {
      SCOPED_TRACE(::testing::Message() << "scale " << scale << " align " << static_cast<int>(align));
      context->setContentScale(scale);
      auto layout = makeLayout("Hello");
      layout->setAlign(align);
      const float w = lineWidth(width("Hello"));
      // The alignment places the line relative to x = 0: it starts there, is centred on it or ends
      // there. The centred start is rounded down, so a width of 37 starts at -19.
      const float x = align == HorizontalAlign::kLeft ? 0.0F : align == HorizontalAlign::kCenter ? std::floor(-w * 0.5F) : -w;
      ASSERT_EQ(layout->lines().size(), 1U);
      EXPECT_FLOAT_EQ(layout->lines()[0].rect.wh.x, w);
      EXPECT_FLOAT_EQ(layout->lines()[0].rect.xy.x, x);
      // At scale 1.25 the width itself need not be whole, but its size in device pixels is: 8.8 *
      // 1.25 = 11.
      EXPECT_FLOAT_EQ(std::round(w * scale), w * scale);
    }
  }
}

TEST_F(TextLayoutTest, ANewContentScaleLaysTheTextOutAgain) {
  auto layout = makeLayout("Hello");
  const float atOne = layout->lines()[0].rect.wh.x;
  context->setContentScale(1.25F);
  // Nothing was called on the layout since the scale changed, so lines() has to notice the new
  // scale by itself.
  EXPECT_FLOAT_EQ(layout->lines()[0].rect.wh.x, lineWidth(width("Hello")));
  EXPECT_NE(layout->lines()[0].rect.wh.x, atOne);
}

TEST_F(TextLayoutTest, WhiteSpaceModeOneGivesLeadingBlanksNoWidth) {
  auto layout = makeLayout("   abc");
  EXPECT_FLOAT_EQ(layout->lines()[0].rect.wh.x, lineWidth(width("   abc")));
  // Set after the lines have been read, so the mode also has to discard the finished layout.
  layout->setWhiteSpaceMode(1);
  EXPECT_FLOAT_EQ(layout->lines()[0].rect.wh.x, lineWidth(width("abc")));
  // A run of blanks inside the line takes the room of its first blank.
  auto inner = makeLayout("a   b");
  inner->setWhiteSpaceMode(1);
  EXPECT_FLOAT_EQ(inner->lines()[0].rect.wh.x, lineWidth(width("a b")));
}

// Goes from offset to caret and back for both directions of writing, so the two conversions must
// agree at each character boundary.
TEST_F(TextLayoutTest, TheOffsetUnderTheCaretIsTheCaretsOffset) {
  for (const char* text : {"Hello, world", kHebrew}) {
    SCOPED_TRACE(text);
    auto layout = makeLayout(text);
    const std::string& str = layout->text();
    // Steps by characters: in the Hebrew text, offset 0 goes to 1, which snaps forward to 2.
    for (std::size_t offset = 0; offset <= str.size(); offset = layout->snapToCodePoint(offset + 1)) {
      SCOPED_TRACE(::testing::Message() << "offset " << offset);
      const Rect<float> caret = layout->caretRect(offset, 1.0F);
      // Uses the caret's middle, as a point on its edge could be decided either way by rounding.
      const Vector2<float> centre{caret.xy.x + caret.wh.x * 0.5F, caret.xy.y + caret.wh.y * 0.5F};
      EXPECT_EQ(layout->indexAtPosition(centre), offset);
      // Leaves the loop at the end of the text, so that the step never has to move beyond it.
      if (offset == str.size()) {
        break;
      }
    }
  }
}

TEST_F(TextLayoutTest, RightToLeftTextStartsAtTheRightEdge) {
  auto layout = makeLayout(kHebrew);
  const auto& line = layout->lines()[0];
  const float right = line.rect.xy.x + line.rect.wh.x;
  // The caret is drawn to the left of its position in right-to-left text, so its x is the right
  // edge less its width of 1.
  EXPECT_FLOAT_EQ(layout->caretRect(0, 1.0F).xy.x, right - 1.0F);
  // The first letter's width lies left of the right edge.
  const float first = advances(kHebrew)[0];
  // Offset 2 is the second letter, since the first takes two bytes.
  EXPECT_FLOAT_EQ(layout->caretRect(2, 1.0F).xy.x, right - first - 1.0F);
  // At the end of the text the caret stands just outside the line's left edge.
  EXPECT_FLOAT_EQ(layout->caretRect(layout->text().size(), 1.0F).xy.x, line.rect.xy.x - 1.0F);
  // Points beside the text.
  EXPECT_EQ(layout->indexAtPosition({right + 50.0F, 1.0F}), 0U);
  EXPECT_EQ(layout->indexAtPosition({line.rect.xy.x - 50.0F, 1.0F}), layout->text().size());
}

TEST_F(TextLayoutTest, PointsAboveAndBelowTheLines) {
  auto layout = makeLayout("ab\ncd");
  EXPECT_EQ(layout->indexAtPosition({5.0F, -3.0F}), 0U);
  // Below the last line the answer is the end of the text, although x = 5 lies within the line.
  EXPECT_EQ(layout->indexAtPosition({5.0F, layout->lineHeight() * 2.0F + 3.0F}), 5U);
  // Left of a line, the point takes that line's start, which is 3 for "cd", and not the start of
  // the text.
  EXPECT_EQ(layout->indexAtPosition({-20.0F, layout->lineHeight() * 1.5F}), 3U);
  EXPECT_EQ(layout->lineRange(4), (TextRange{3, 5}));
  EXPECT_EQ(layout->lineRange(1), (TextRange{0, 2}));
}

TEST_F(TextLayoutTest, BoundaryRanges) {
  struct Case {
    std::size_t offset;
    // As the cases show, mode 0 runs from one word start to the next or to the line end, mode 1
    // ends with the word itself, and mode 2 covers just the word or blank at the offset.
    int mode;
    TextRange expected;
  };
  // "foo, bar": f0 o1 o2 ,3 space4 b5 a6 r7
  const Case cases[] = {
      {5, 2, {5, 8}},  // at the b: the word bar
      {6, 0, {5, 8}},  // at the a of bar: from the b to the line end
      {1, 1, {0, 3}},  // within foo: up to its end
      {4, 2, {4, 5}},  // the blank alone
      {3, 0, {0, 5}},  // at the comma: between the word starts
  };
  auto layout = makeLayout("foo, bar");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "offset " << c.offset << " mode " << c.mode);
    EXPECT_EQ(layout->boundaryRange(c.offset, c.mode), c.expected);
  }
  auto twoLines = makeLayout("foo\nbar baz");
  EXPECT_EQ(twoLines->boundaryRange(9, 2), (TextRange{8, 11}));
  // The word start is looked for within the line: offset 5 gives 4, right after the feed, not the
  // start of "foo".
  EXPECT_EQ(twoLines->boundaryRange(5, 0), (TextRange{4, 8}));
}

TEST_F(TextLayoutTest, AnEmptyTextHasOneLineOfOneUnit) {
  auto layout = makeLayout("");
  const auto& lines = layout->lines();
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_EQ(lines[0].rect.wh.x, 1.0F);
  EXPECT_EQ(layout->indexAtPosition({0.0F, 0.0F}), 0U);
  EXPECT_EQ(layout->measure(std::nullopt, false, std::nullopt, false), (Vector2<float>{1.0F, layout->lineHeight()}));
  // The caret stands at the right edge of the one-unit line, so x is 1 whatever its own width.
  EXPECT_EQ(layout->caretRect(0, 2.0F), (Rect<float>{{1.0F, 0.0F}, {2.0F, layout->lineHeight()}}));
}

// Without a font the text can still be edited and the queries return zeros, but drawing reports an
// error and records nothing.
TEST_F(TextLayoutTest, WithoutAFontThereAreNoLines) {
  // Declared before the context and the layout, so it is destroyed after both.
  auto empty = std::make_shared<RecordingRenderBackend>();
  RecordingRenderContext bare(*empty);
  TextLayout layout(&bare);
  layout.setFontSize(kFontSize);
  TextRange all{0, 0};
  layout.replace("Hello", all);
  EXPECT_TRUE(layout.lines().empty());
  EXPECT_EQ(layout.measure(std::nullopt, false, std::nullopt, false), (Vector2<float>{0.0F, 0.0F}));
  EXPECT_EQ(layout.caretRect(2, 1.0F), Rect<float>{});
  EXPECT_EQ(layout.indexAtPosition({10.0F, 5.0F}), 0U);
  const auto drawn = layout.drawVisible({{0, 0}, {100, 100}});
  ASSERT_FALSE(drawn);
  EXPECT_EQ(drawn.error().message(), "Failed to get Font Variation");
  EXPECT_TRUE(bare.takeDraws().empty());
  empty->shutdown();
}

TEST_F(TextLayoutTest, MeasureLeavesWrapAndMaximumWidthAsTheyWere) {
  auto layout = makeLayout("Hello wide world");
  layout->setWrap(TextWrap::kBreakWord);
  layout->setMaxWidth(width("Hello"));
  const float maxWidth = layout->maxWidth();
  // Fixes the wrapped state, one word to a line, that the measurements below must leave in place.
  ASSERT_EQ(layout->lines().size(), 3U);
  const float height = layout->lineHeight();

  const float full = lineWidth(width("Hello wide world"));
  // Without a width the text is measured unwrapped, as one line, whatever maximum the layout has.
  EXPECT_EQ(layout->measure(std::nullopt, false, std::nullopt, false), (Vector2<float>{std::round(full), height}));
  EXPECT_EQ(layout->wrap(), TextWrap::kBreakWord);
  EXPECT_EQ(layout->maxWidth(), maxWidth);
  EXPECT_EQ(layout->lines().size(), 3U);

  struct Case {
    float width;
    bool exact;
    std::optional<float> height;
    Vector2<float> expected;
  };
  // With half a unit to spare, "Hello wide" fits on the first line and "world" goes to the second,
  // hence two line heights.
  const float wide = lineWidth(width("Hello wide"));
  const Case cases[] = {
      // min(width, bounds width), rounded halves away from zero
      {full + 30.0F, true, std::nullopt, {std::round(full), height}},
      {wide + 0.5F, false, std::nullopt, {std::round(wide), 2.0F * height}},
      {wide + 0.5F, true, 7.5F, {std::round(wide), 8.0F}},
      {10.5F, true, std::nullopt, {11.0F, 3.0F * height}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "width " << c.width << (c.exact ? " exact" : ""));
    // A height given here is passed as exact, and it then replaces the laid-out height: 7.5 comes
    // back as 8 although there are two lines. A width of 10.5 is narrower than the widest word, so
    // it is itself the minimum and rounds to 11.
    EXPECT_EQ(layout->measure(c.width, c.exact, c.height, c.height.has_value()), c.expected);
    EXPECT_EQ(layout->maxWidth(), maxWidth);
  }
}

TEST_F(TextLayoutTest, DrawVisibleDrawsTheLinesReachingIntoTheClip) {
  auto layout = makeLayout("a\nb\nc\nd");
  const float h = layout->lineHeight();
  struct Case {
    Rect<float> clip;
    std::vector<int> lines;
  };
  const Case cases[] = {
      {{{0, h + 1.0F}, {50, h - 2.0F}}, {1}},
      {{{0, 0}, {50, 4.0F * h}}, {0, 1, 2, 3}},
      {{{0, 2.5F * h}, {50, 10.0F * h}}, {2, 3}},
      {{{0, -5.0F * h}, {50, h}}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "clip y " << c.clip.xy.y << " h " << c.clip.wh.y);
    ASSERT_TRUE(layout->drawVisible(c.clip));
    const auto draws = context->takeDraws();
    ASSERT_EQ(draws.size(), c.lines.size());
    for (std::size_t i = 0; i < draws.size(); ++i) {
      EXPECT_EQ(draws[i].kind, DrawKind::kGlyphMesh);
      EXPECT_EQ(draws[i].vertexCount, 4U);
      EXPECT_EQ(draws[i].indexCount, 6U);
      // Compared with the atlas of the variation for the current size and scale, so glyphs from
      // another size would fail.
      EXPECT_EQ(draws[i].texture, sized().atlas().textureRef());
      // The glyph sits inside its line.
      for (Vector2<float> p : draws[i].positions) {
        EXPECT_GE(p.y, static_cast<float>(c.lines[i]) * h);
        EXPECT_LE(p.y, static_cast<float>(c.lines[i] + 1) * h);
      }
    }
    // Whatever drawing pushes on the context's stack must have been popped again.
    EXPECT_EQ(context->stackDepth(), 0U);
  }
}

TEST_F(TextLayoutTest, ASelectionSplitsTheLineIntoColouredRuns) {
  struct Case {
    const char* text;
    std::int32_t whiteSpaceMode;
    TextRange selection;
    // Glyph quads before, inside and after the selection. For {2, 7} in "Hello world" these are
    // "He", "llo w" and "orld"; the blank inside the line counts as a quad.
    std::size_t quads[3];
  };
  const Case cases[] = {
      {"Hello world", 0, {2, 7}, {2, 5, 4}},
      {"Hello world", 0, {7, 2}, {2, 5, 4}},
      // The leading blanks draw no quads; the runs still take the right glyphs.
      {"  Hello world", 1, {4, 9}, {2, 5, 4}},
  };
  const Color4<unsigned char> textColor{255, 0, 0, 255};
  const Color4<unsigned char> selectedColor{0, 0, 255, 128};
  // Red is not 1, so that the result shows the text colour being multiplied by the context's
  // colour: full red text comes out as 0.5.
  const Color4<float> base{0.5F, 1.0F, 1.0F, 1.0F};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.text << " mode " << c.whiteSpaceMode);
    auto layout = makeLayout(c.text);
    layout->setWhiteSpaceMode(c.whiteSpaceMode);
    layout->setTextColor(textColor);
    layout->setSelectedTextColor(selectedColor);
    layout->setSelection(c.selection);
    layout->setUnderline({0, 5});
    context->setColor(base);
    ASSERT_TRUE(layout->drawVisible({{0, 0}, {500, 100}}));
    // Drawing must put back the context's colour after tinting the runs.
    EXPECT_EQ(context->color(), base);
    const auto draws = context->takeDraws();
    ASSERT_EQ(draws.size(), 5U);
    // Underline, then selection: one quad each, untextured, before any glyph.
    for (int i : {0, 1}) {
      EXPECT_EQ(draws[i].kind, DrawKind::kMesh);
      EXPECT_EQ(draws[i].vertexCount, 4U);
      EXPECT_EQ(draws[i].texture, TextureRef{});
    }
    // caretRect is asked for the left and right edges in turn, so a selection given backwards is
    // put in order first.
    const TextRange selection{std::min(c.selection.begin, c.selection.end), std::max(c.selection.begin, c.selection.end)};
    const auto [selLeft, selRight] = xExtent(draws[1]);
    EXPECT_FLOAT_EQ(selLeft, layout->caretRect(selection.begin, 1.0F).xy.x);
    EXPECT_FLOAT_EQ(selRight, layout->caretRect(selection.end, 1.0F).xy.x);
    const float baseline = sized().ascender();
    for (Vector2<float> p : draws[0].positions) {
      // The first line starts at y = 0, which puts its baseline at the ascender; the underline is
      // one unit thick below that.
      EXPECT_TRUE(p.y == baseline || p.y == baseline + 1.0F) << p.y;
    }
    const Color4<float> colors[] = {times(base, textColor), times(base, selectedColor), times(base, textColor)};
    // Far to the left of the text, so the first run passes the order check.
    float previousRight = -1000.0F;
    for (int run = 0; run < 3; ++run) {
      SCOPED_TRACE(::testing::Message() << "run " << run);
      // Skips the underline and the selection rectangle, which come first.
      const auto& draw = draws[2 + static_cast<std::size_t>(run)];
      EXPECT_EQ(draw.kind, DrawKind::kGlyphMesh);
      EXPECT_EQ(draw.vertexCount, 4 * c.quads[run]);
      EXPECT_EQ(draw.indexCount, 6 * c.quads[run]);
      EXPECT_EQ(draw.color, colors[run]);
      // Runs follow each other from left to right.
      const auto [left, right] = xExtent(draw);
      // Allows a unit of overlap, as a glyph's quad may reach past its advance.
      EXPECT_GE(left + 1.0F, previousRight);
      previousRight = right;
    }
  }
}

TEST_F(TextLayoutTest, TheEllipsisEndsTheLineWithinTheMaximumWidth) {
  struct Case {
    const char* text;
    HorizontalAlign align;
  };
  const Case cases[] = {
      {"Hello wonderful world", HorizontalAlign::kLeft},
      {"Hello wonderful world", HorizontalAlign::kCenter},
      {"Hello wonderful world", HorizontalAlign::kRight},
      {kHebrew, HorizontalAlign::kLeft},
      {kHebrew, HorizontalAlign::kCenter},
      {kHebrew, HorizontalAlign::kRight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.text << " align " << static_cast<int>(c.align));
    auto layout = makeLayout(c.text);
    layout->setAlign(c.align);
    layout->setOverflow(TextOverflow::kEllipsis);
    const std::vector<float> a = advances(c.text);
    // At 60 percent of the full width the text cannot fit, so the line has to be cut.
    const float maxWidth = std::round(width(c.text) * 0.6F);
    layout->setMaxWidth(maxWidth);
    ASSERT_EQ(layout->lines().size(), 1U);
    // Compares addresses, which works because the cases hold the constant's own pointer.
    const bool rtl = c.text == kHebrew;
    // The shortened line keeps to the maximum width placed by the alignment, from the start edge
    // of its direction.
    const float box = c.align == HorizontalAlign::kLeft     ? 0.0F
                      : c.align == HorizontalAlign::kCenter ? std::floor(-maxWidth * 0.5F)
                                                            : -maxWidth;
    // The start edge is the right side of the box for Hebrew and the left side otherwise.
    const float startEdge = rtl ? box + maxWidth : box;

    // The glyphs that fit before the ellipsis, in logical order.
    const float ellipsis = width("\xE2\x80\xA6");
    std::size_t fitting = 0;
    float fitted = 0.0F;
    // Room for the ellipsis is set aside first. With a maximum of 60 and an ellipsis of 16, glyphs
    // are taken while their sum stays within 44. The loop ends inside the text because the maximum
    // is below its full width.
    while (fitted + a[fitting] <= maxWidth - ellipsis) {
      fitted += a[fitting++];
    }
    ASSERT_GT(fitting, 0U);
    ASSERT_LT(fitting, a.size());

    // The clip reaches to x = -500 because centred and right-aligned lines lie partly or wholly at
    // negative x.
    ASSERT_TRUE(layout->drawVisible({{-500, 0}, {1000, 100}}));
    const auto draws = context->takeDraws();
    ASSERT_EQ(draws.size(), 1U);
    // One quad for each fitting glyph and one for the ellipsis.
    ASSERT_EQ(draws[0].vertexCount, 4 * (fitting + 1));
    // Every quad stays between the start edge and the maximum width from it.
    const float low = rtl ? startEdge - maxWidth : startEdge;
    const float high = rtl ? startEdge : startEdge + maxWidth;
    for (Vector2<float> p : draws[0].positions) {
      EXPECT_GE(p.x, low);
      EXPECT_LE(p.x, high);
    }
    // The ellipsis comes last, where the fitted glyphs end.
    const std::vector<Vector2<float>> last(draws[0].positions.end() - 4, draws[0].positions.end());
    // Takes the extremes of the four corners, so the order of the quad's vertices does not matter.
    const float lastLeft = std::min({last[0].x, last[1].x, last[2].x, last[3].x});
    const float lastRight = std::max({last[0].x, last[1].x, last[2].x, last[3].x});
    if (rtl) {
      // For right-to-left text positions are counted down from the start edge. The hundredth of a
      // unit absorbs float error from adding the advances.
      EXPECT_LE(lastRight, startEdge - fitted + 0.01F);
      EXPECT_GE(lastLeft, startEdge - fitted - ellipsis - 0.01F);
    } else {
      EXPECT_GE(lastLeft, startEdge + fitted - 0.01F);
      EXPECT_LE(lastRight, startEdge + fitted + ellipsis + 0.01F);
    }
  }
}

TEST_F(TextLayoutTest, ChangesInvalidateWhatTheyAffect) {
  auto layout = makeLayout("Hello world");
  layout->setOverflow(TextOverflow::kEllipsis);
  layout->setMaxWidth(500.0F);
  ASSERT_TRUE(layout->drawVisible({{0, 0}, {500, 100}}));
  auto draws = context->takeDraws();
  ASSERT_EQ(draws.size(), 1U);
  // The text fits in 500 units, so its 11 glyphs, the blank included, are drawn without an
  // ellipsis.
  EXPECT_EQ(draws[0].vertexCount, 4U * 11U);
  // A narrower maximum width re-cuts the line without wrapping it.
  layout->setMaxWidth(width("Hello"));
  ASSERT_TRUE(layout->drawVisible({{0, 0}, {500, 100}}));
  draws = context->takeDraws();
  ASSERT_EQ(draws.size(), 1U);
  // Fewer quads, even with the one for the ellipsis, show that the line was cut anew and not drawn
  // from the earlier result.
  EXPECT_LT(draws[0].vertexCount, 4U * 11U);
  EXPECT_EQ(layout->lines().size(), 1U);
  // With wrapping, the same width breaks the line.
  layout->setWrap(TextWrap::kBreakWord);
  EXPECT_EQ(layout->lines().size(), 2U);
  // A selection drawn before a new layout follows the new lines.
  layout->setSelection({6, 11});
  // Draws once while "world" is on the second line, so that a selection rectangle exists for the
  // old layout.
  ASSERT_TRUE(layout->drawVisible({{0, 0}, {500, 100}}));
  context->takeDraws();
  layout->setWrap(TextWrap::kNone);
  // With the ellipsis still on, the narrow maximum width would cut the line before offset 6, where
  // the selection starts.
  layout->setOverflow(TextOverflow::kClip);
  ASSERT_TRUE(layout->drawVisible({{0, 0}, {500, 100}}));
  draws = context->takeDraws();
  ASSERT_GE(draws.size(), 1U);
  // The selection is drawn first, and its left edge must now lie at the position of offset 6 in
  // the single line.
  EXPECT_FLOAT_EQ(xExtent(draws[0]).first, layout->caretRect(6, 1.0F).xy.x);
}

TEST_F(TextLayoutTest, LineHeightIsExplicitOrAMultipleOnWholeDevicePixels) {
  auto layout = makeLayout("a\nb");
  // Read while the scale is still 1, as sized() follows the scale.
  const float natural = sized().lineHeight();
  context->setContentScale(1.25F);
  const float scaledNatural = variation(font, sizedKey(kFontSize, 1.25F)).lineHeight();
  layout->setLineHeightFactor(1.5F);
  // The multiple is rounded in device pixels: a natural height of 20 gives 20 * 1.5 * 1.25 = 37.5,
  // which rounds to 38 pixels, or 30.4 units.
  EXPECT_FLOAT_EQ(layout->lineHeight(), std::round(scaledNatural * 1.5F * 1.25F) / 1.25F);
  layout->setLineHeight(10.3F);
  // An explicit height takes the place of the factor and is rounded the same way: 10.3 * 1.25 =
  // 12.875 becomes 13 pixels, or 10.4 units.
  EXPECT_FLOAT_EQ(layout->lineHeight(), std::round(10.3F * 1.25F) / 1.25F);
  EXPECT_FLOAT_EQ(layout->lines()[1].rect.xy.y, layout->lineHeight());
  context->setContentScale(1.0F);
  layout->setLineHeight(std::nullopt);
  // Clearing the explicit height returns to the font's own, rounded; the factor of 1.5 set earlier
  // does not come back.
  EXPECT_FLOAT_EQ(layout->lineHeight(), std::round(natural));
}

}  // namespace
}  // namespace fyrne::gfx::testing
