// Shaping a text and fetching every glyph's atlas entry, and laying out a text the user
// interface's font covers, each against bare shaping with the same HarfBuzz font: with a warm
// atlas the entries cost hash lookups only, and the layout's runs little more than one run did.

#include <benchmark/benchmark.h>
#include <hb.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Ratio.h"
#include "Target.h"
#include "fyrne/gfx/TextLayout.h"
#include "fyrne/gfx/detail/FontVariation.h"
#include "support/RecordingRenderBackend.h"
#include "support/RecordingRenderContext.h"

namespace {

using namespace fyrne::gfx;

// Running Latin text of about 5,000 glyphs (ligatures take two letters into one glyph).
std::string sampleText() {
  const std::string sentence = "The quick brown fox jumps over the lazy dog, 0123456789 times; AVATAR office. ";
  std::string text;
  while (text.size() < 5200) {
    text += sentence;
  }
  return text.substr(0, 5140);
}

unsigned shape(hb_font_t* font, hb_buffer_t* buffer, const std::string& text) {
  hb_buffer_clear_contents(buffer);
  hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, -1);
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(font, buffer, nullptr, 0);
  return hb_buffer_get_length(buffer);
}

void ShapeAndFetchGlyphs(benchmark::State& state) {
  std::ifstream in(FYRNE_BENCH_FONT_DEJAVU_SANS, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto backend = std::make_shared<testing::RecordingRenderBackend>();
  auto font = backend->loadFont(bytes);
  if (!font) {
    state.SkipWithError("font not loaded");
    return;
  }
  FontRef ref = *font;
  detail::FontVariationKey key;
  key.size = 14.0F;
  key.scale = 1.5F;
  detail::FontVariation* sized = backend->resolveFont(ref)->variation(key);
  const std::string text = sampleText();
  hb_buffer_t* buffer = hb_buffer_create();
  hb_font_t* hbFont = sized->hbFont();

  const auto shapeAndFetch = [&] {
    const unsigned count = shape(hbFont, buffer, text);
    const hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(buffer, nullptr);
    float sum = 0.0F;
    for (unsigned i = 0; i < count; ++i) {
      sum += sized->glyph(glyphs[i].codepoint).uv.right;
    }
    benchmark::DoNotOptimize(sum);
  };
  shapeAndFetch();  // warms the atlas: every glyph is packed from here on
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    timer.run(shapeAndFetch, [&] { benchmark::DoNotOptimize(shape(hbFont, buffer, text)); });
  }
  state.counters["glyphs"] = static_cast<double>(hb_buffer_get_length(buffer));
  hb_buffer_destroy(buffer);
  backend->shutdown();
}
BENCHMARK(ShapeAndFetchGlyphs)->UseManualTime();

// Inter, the user interface's font, covers every character of this text: paragraphs of running
// Latin text with accents, dashes and quotation marks.
std::string coveredText() {
  const std::string sentence =
      "The quick brown fox jumps over the lazy dog, 0123456789 times; \xC3\x89" "b\xC3\xA8ne & \xC3\x9C" "ber "
      "\xE2\x80\x94 \xE2\x80\x9CStandard\xE2\x80\x9D office. ";
  std::string text;
  while (text.size() < 5200) {
    for (int i = 0; i < 4; ++i) {
      text += sentence;
    }
    text += '\n';
  }
  return text;
}

// A text layout in Inter laying the covered text out again (a new maximum width under word
// wrapping) and building the meshes of all its lines, against bare shaping of the same text with
// the same HarfBuzz font.
//
// Target: splitting texts into runs by direction, script and font may cost text Inter covers at
// most 1.1 times what laying it out cost before, when the whole text was shaped as one run. That
// layout measured 1.14 times the baseline here (1.13 to 1.15 over seven runs, alternated with the
// new layout on the same machine), so the ratio may reach 1.1 x 1.14.
constexpr double kOneRunRatio = 1.14;
constexpr double kTargetRatio = 1.1 * kOneRunRatio;

void LayOutCoveredText(benchmark::State& state) {
  std::ifstream in(FYRNE_BENCH_FONT_INTER, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto backend = std::make_shared<testing::RecordingRenderBackend>();
  if (!backend->loadFont(bytes)) {
    state.SkipWithError("font not loaded");
    return;
  }
  testing::RecordingRenderContext context(*backend);
  const std::string text = coveredText();
  TextLayout layout(&context);
  layout.setFontSize(14.0F);
  layout.setWrap(TextWrap::kBreakWord);
  TextRange all{0, 0};
  layout.replace(text, all);
  detail::FontVariation* sized = layout.fontVariation();
  if (sized == nullptr) {
    state.SkipWithError("the layout has no font");
    return;
  }
  hb_font_t* hbFont = sized->hbFont();
  hb_buffer_t* buffer = hb_buffer_create();
  const Rect<float> everything{{-10000.0F, -10000.0F}, {20000.0F, 20000.0F}};
  float width = 400.0F;
  const auto layOut = [&] {
    width = width == 400.0F ? 401.0F : 400.0F;
    layout.setMaxWidth(width);
    benchmark::DoNotOptimize(layout.drawVisible(everything));
    benchmark::DoNotOptimize(context.takeDraws().size());
  };
  layOut();  // warms the atlas
  double ours = 0.0;
  double baseline = 0.0;
  {
    fyrne::bench::RatioTimer timer(state);
    for (auto _ : state) {
      const double oursTime = fyrne::bench::RatioTimer::time(layOut);
      const double baselineTime =
          fyrne::bench::RatioTimer::time([&] { benchmark::DoNotOptimize(shape(hbFont, buffer, text)); });
      timer.record(oursTime, baselineTime);
      ours += oursTime;
      baseline += baselineTime;
    }
  }
  state.counters["lines"] = static_cast<double>(layout.lines().size());
  hb_buffer_destroy(buffer);
  backend->shutdown();
  if (baseline > 0.0) {
    fyrne::bench::checkTarget(state, fyrne::bench::atMost("ratio", kTargetRatio), ours / baseline);
  }
}
BENCHMARK(LayOutCoveredText)->UseManualTime();

}  // namespace
