/*
 * Builds text elements in a live DOM, draws frames on a recording context and checks what comes
 * out: measured sizes, the state of an element's text layout, and the recorded glyph draws. Tests
 * set props, draw, and then read the layout, since a frame is what carries the props there. The
 * fixture supplies the steps in between: it adds elements under the root, reaches the layout and
 * the measuring component behind an element, and filters the draws.
 */
#include <fyrne/StringId.h>
#include <fyrne/System.h>
#include <fyrne/gfx/TextLayout.h>
#include <fyrne/gfx/detail/FontVariation.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/Length.h>
#include <fyrne/gui/detail/ElementImpl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dom/Dom.h"
#include "registry/Tags.h"
#include "elements/TextElement.h"
#include "support/ElementIds.h"
#include "support/FileBytes.h"
#include "support/RecordingDomFixture.h"

namespace fyrne::gui {
namespace {

using testing::readFileBytes;
using testing::kProp;
using testing::kTag;
using Draw = gfx::testing::RecordingRenderContext::Draw;
using DrawKind = gfx::testing::RecordingRenderContext::DrawKind;
using Vec = gfx::Vector2<float>;
// Text elements in a DOM of the started GUI module on the recording back end with DejaVu Sans as
// its default font, drawn on the recording context.
class TextElementTest : public testing::RecordingDomTest {
protected:
  void prepareBackend() override {
    dejaVu = readFileBytes(FYRNE_GUI_TEST_FONT);
    ASSERT_TRUE(backend.render->loadFont(dejaVu));
  }

  // The props are set before the element joins the tree, in the order given. Elements are
  // appended, so tests that index the draws count on the order of their add() calls.
  Element add(const std::vector<std::pair<PropId, Any>>& props) {
    Element element = Element::create(&dom->registry(), kTag<"text">);
    for (const auto& [prop, value] : props) {
      element.setProp(prop, value);
    }
    dom->root().children().target().children().append(element);
    return element;
  }
  std::vector<Draw> frame() { return drawFrame(); }
  // The reference is to the element's own live state, so a later frame shows through it. A missing
  // layout throws, which fails the one test instead of dereferencing null.
  static gfx::TextLayout& layoutOf(const Element& element) {
    gfx::TextLayout* layout = detail::ElementImpl::getState<gfx::TextLayout>(element);
    if (layout == nullptr) {
      throw std::runtime_error("no text layout");
    }
    return *layout;
  }
  // Asks the element's Layouter component directly, with both optional arguments empty. An empty
  // result means that the element has nothing to measure.
  std::optional<Vec> measure(const Element& element) {
    return dom->registry().get<ElementPrototype::Layouter>(element.entity()).measure(element, std::nullopt, false,
                                                                                      std::nullopt, false);
  }
  // Keeps the draw order, so that index 0 is the first glyph mesh drawn; draws of other kinds
  // would shift the indices.
  static std::vector<Draw> glyphs(const std::vector<Draw>& draws) {
    std::vector<Draw> kept;
    for (const Draw& draw : draws) {
      if (draw.kind == DrawKind::kGlyphMesh) {
        kept.push_back(draw);
      }
    }
    return kept;
  }
  static std::pair<PropId, Any> width(float points) { return {kProp<"width">, Any(Length{points, Length::Unit::kPoints})}; }
  static std::pair<PropId, Any> text(const char* value) { return {kProp<"text">, Any(std::string(value))}; }

  std::vector<std::uint8_t> dejaVu;
};

TEST_F(TextElementTest, OnlyATextSuppliedByAnElementIsMeasured) {
  const Element none = add({});
  const Element given = add({text("Hello")});
  (void)frame();
  EXPECT_EQ(measure(none), std::nullopt);
  const std::optional<Vec> size = measure(given);
  ASSERT_TRUE(size);
  EXPECT_GT(size->x, 0.0f);
  EXPECT_GT(size->y, 0.0f);
}

TEST_F(TextElementTest, FontSizeAndLineHeightReachTheLayout) {
  // A string that is no number leaves the size at the default, which the comparison with the 14
  // point element below pins down.
  const Element fallback = add({text("Hg"), {kProp<"fontSize">, Any(std::string("abc"))}});
  const Element fourteen = add({text("Hg"), {kProp<"fontSize">, Any(14.0f)}});
  const Element thirty = add({text("Hg"), {kProp<"fontSize">, Any(30.0f)}});
  (void)frame();
  EXPECT_EQ(measure(fallback), measure(fourteen));
  // Without this check the equality above would also hold if the font size were ignored
  // altogether.
  EXPECT_NE(measure(thirty), measure(fourteen));

  Element element = add({text("Hg")});
  (void)frame();
  // Taken before any "lineHeight" is set; the auto case and the removed prop must both come back
  // to it.
  const float natural = layoutOf(element).lineHeight();
  ASSERT_NE(layoutOf(element).fontVariation(), nullptr);
  // A factor multiplies the font's own line height before the rounding to device pixels.
  const float onePointFive = std::round(layoutOf(element).fontVariation()->lineHeight() * 1.5f);
  struct Case {
    Length length;
    float expected;
  };
  // The cases run on one element, so the order counts: auto has to undo the percentage before it,
  // and the repeated percentage must not build on an earlier result. As an example of the
  // rounding, a font height of 16.4 gives 24.6 and so 25, where rounding to 16 first would give
  // 24.
  const Case cases[] = {
      {{24, Length::Unit::kPoints}, 24.0f},
      {{150, Length::Unit::kPercentage}, onePointFive},
      {{0, Length::Unit::kAuto}, natural},
      {{150, Length::Unit::kPercentage}, onePointFive},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    element.setProp(kProp<"lineHeight">, Any(c.length));
    (void)frame();
    EXPECT_EQ(layoutOf(element).lineHeight(), c.expected);
  }
  element.removeProp(kProp<"lineHeight">);
  (void)frame();
  EXPECT_EQ(layoutOf(element).lineHeight(), natural);
}

TEST_F(TextElementTest, CentredTextIsTranslatedToTheMiddleSnappedToDevicePixels) {
  for (float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    recording.setContentScale(scale);
    // The DOM and the recording context have to agree on the scale, so both are set in each round.
    dom->setViewport({400, 300}, scale);
    Element left = add({text("A"), width(101)});
    Element centred = add({text("A"), width(101), {kProp<"textAlign">, Any(gfx::HorizontalAlign::kCenter)}});
    const auto drawn = glyphs(frame());
    ASSERT_EQ(drawn.size(), 2u);
    // Element 12 is the x translation of the matrix. Subtracting the left-aligned element's value
    // cancels the offset both share.
    const float shift = drawn[1].transform.elements[12] - drawn[0].transform.elements[12];
    // Half of 101 is 50.5. At scale 1 that lies between two pixels and snaps to 51; at scale 2 it
    // is 101 whole device pixels and stays.
    EXPECT_FLOAT_EQ(shift, scale == 1.0f ? 51.0f : 50.5f);
    // Both elements go before the next round, which would otherwise find four glyph draws instead
    // of two.
    left.removeFromParent();
    centred.removeFromParent();
    (void)frame();
  }
}

TEST_F(TextElementTest, TheTextColourBecomesBytesTruncated) {
  add({text("A"), {kProp<"textColor">, Any(gfx::Color4<float>{0.5f, 0.5f, 0.5f, 1.0f})}});
  const auto drawn = glyphs(frame());
  ASSERT_EQ(drawn.size(), 1u);
  // 0.5 * 255 is 127.5, which truncates to 127; rounding would give 128.
  EXPECT_FLOAT_EQ(drawn[0].color.r, 127.0f / 255.0f);
  EXPECT_FLOAT_EQ(drawn[0].color.a, 1.0f);
}

TEST_F(TextElementTest, OverflowFollowsTheWidthAndNeverWithWidthZero) {
  // The test reads the bounds of the last layout, which a frame's drawing may make: a change
  // shows within two frames.
  Element element = add({text("A rather long line of text"), width(30)});
  // The prop converts to an optional, so a value that is missing or no bool fails both
  // comparisons, with true and with false.
  const auto overflowAfterFrames = [&] {
    for (int i = 0; i < 2; ++i) {
      (void)frame();
    }
    return element.getProp(kProp<"textHasOverflow">).tryConvert<bool>();
  };
  EXPECT_EQ(overflowAfterFrames(), true);
  element.setProp(kProp<"width">, Any(Length{390, Length::Unit::kPoints}));
  EXPECT_EQ(overflowAfterFrames(), false);
  // The text is wider than zero, yet a zero width reports no overflow. The return to 30 afterwards
  // shows that the answer isn't stuck.
  element.setProp(kProp<"width">, Any(Length{0, Length::Unit::kPoints}));
  EXPECT_EQ(overflowAfterFrames(), false);
  element.setProp(kProp<"width">, Any(Length{30, Length::Unit::kPoints}));
  EXPECT_EQ(overflowAfterFrames(), true);

  // Computing it lays nothing out: a narrower maximum width alone keeps the last bounds.
  gfx::TextLayout& layout = layoutOf(element);
  const float laidOut = layout.lastBounds().wh.x;
  // Set on the layout itself, past the prop and without a frame, so nothing but hasOverflow()
  // could cause a new layout here.
  layout.setMaxWidth(10.0f);
  EXPECT_TRUE(TextElement::hasOverflow(layout));
  EXPECT_EQ(layout.lastBounds().wh.x, laidOut);
}

// A line limit shows a longer text up to its last line, cut at the width the element has and
// ended by "…", while "text" keeps the whole; within the limit the text shows as it is.
TEST_F(TextElementTest, ALineLimitEndsTheLastLineWithAnEllipsis) {
  constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
  std::string words;
  // The phrase has 25 bytes, so six rounds reach 150; dropping the last blank leaves 149.
  while (words.size() < 150) {
    words += "Cathedral drums recorded ";
  }
  words.pop_back();
  // Decomposed "é" only: a cut never parts a letter from its accent.
  std::string accents;
  for (int i = 0; i < 60; ++i) {
    // One byte for the letter and two for the combining accent: 60 letters make 180 bytes.
    accents += "e\xCC\x81";
  }
  Element element = add({text(words.c_str()), width(200), {kProp<"textWrap">, Any(gfx::TextWrap::kBreakWord)}});
  struct Step {
    const char* name;
    std::vector<std::pair<PropId, Any>> props;
    std::size_t lines;  // 0: more than two
    bool cut;
  };
  // Steps add up on the same element: "one line" still has the width of 120, and the accents keep
  // that width and the limit of two lines from the steps before.
  const Step steps[] = {
      {"no limit", {}, 0, false},
      {"two lines", {{kProp<"text.maxLines">, Any(std::int32_t{2})}}, 2, true},
      {"narrower, still two", {width(120)}, 2, true},
      {"one line", {{kProp<"text.maxLines">, Any(std::int32_t{1})}}, 1, true},
      {"a short text within the limit", {text("Drums"), {kProp<"text.maxLines">, Any(std::int32_t{2})}}, 1, false},
      {"accents cut between letters", {text(accents.c_str()), {kProp<"textWrap">, Any(gfx::TextWrap::kBreakAll)}}, 2, true},
  };
  std::string lastCut;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    for (const auto& [prop, value] : step.props) {
      element.setProp(prop, value);
    }
    (void)frame();
    (void)frame();
    const std::string source = element.getProp(kProp<"text">).tryConvert<std::string>().value_or("");
    gfx::TextLayout& layout = layoutOf(element);
    const std::string shown = layout.text();
    const std::size_t lines = layout.lines().size();
    if (step.lines == 0) {
      EXPECT_GT(lines, 2u);
    } else {
      EXPECT_EQ(lines, step.lines) << shown;
    }
    // The element's height must follow the lines shown after the cut, not those of the whole text.
    EXPECT_NEAR(element.getLayoutRect().wh.y, static_cast<float>(lines) * layout.lineHeight(), 1.0f);
    if (!step.cut) {
      EXPECT_EQ(shown, source);
      continue;
    }
    // This has to stop the test on failure: a text shorter than the ellipsis would make the
    // unsigned subtraction below wrap around.
    ASSERT_TRUE(shown.ends_with(kEllipsis)) << shown;
    const std::string kept = shown.substr(0, shown.size() - kEllipsis.size());
    EXPECT_TRUE(source.starts_with(kept)) << shown;
    EXPECT_LT(kept.size(), source.size());
    EXPECT_NE(kept.back(), ' ') << "no blank before the ellipsis";
    if (source == accents) {
      // A cut after a bare "e" would leave the accent's two bytes behind and fail here.
      EXPECT_TRUE(kept.ends_with("\xCC\x81")) << "a letter without its accent: " << shown;
    } else if (!lastCut.empty()) {
      EXPECT_NE(kept, lastCut) << "the cut follows the width";
    }
    lastCut = kept;
  }
  // The last step is a cut one, so a text shortened by the line limit doesn't count as
  // overflowing.
  EXPECT_EQ(element.getProp(kProp<"textHasOverflow">).tryConvert<bool>(), false);
}

TEST_F(TextElementTest, AnUnknownFamilyDrawsInTheDefaultFont) {
  add({text("Abc"), {kProp<"fontFamily">, Any(std::string("No Such Family"))}});
  add({text("Abc")});
  const auto drawn = glyphs(frame());
  ASSERT_EQ(drawn.size(), 2u);
  // The same texture and vertex count stand for the same glyphs, as both elements hold the same
  // text.
  EXPECT_EQ(drawn[0].texture, drawn[1].texture);
  EXPECT_EQ(drawn[0].vertexCount, drawn[1].vertexCount);
}

TEST_F(TextElementTest, ColourAndTextChangedBetweenTwoPassesGiveOneUpdateWithBothFlags) {
  Element element = add({text("a")});
  (void)frame();
  // The first frame has used up the tag left by creation, so the flags read below come from the
  // two changes alone.
  EXPECT_FALSE(dom->registry().any_of<detail::Tags::RendererStateInvalidated>(element.entity()));
  element.setProp(kProp<"textColor">, Any(gfx::Color4<float>{1, 0, 0, 1}));
  element.setProp(kProp<"text">, Any(std::string("b")));
  // Read before the next frame, which consumes the tag. The second change must add its flag to the
  // first one's, not replace it.
  EXPECT_EQ(dom->registry().get<detail::Tags::RendererStateInvalidated>(element.entity()).flags,
            TextElement::kLayoutChanged | TextElement::kColorChanged);
  (void)frame();
  EXPECT_EQ(layoutOf(element).text(), "b");
}

}  // namespace
}  // namespace fyrne::gui
