// The product list's card grid over 10,000 cards against the same grid over 100, side by side in
// every iteration: a layout pass after a width change, then a scroll of one screen. The grid lays
// out and displays only the rows in view, so the ratio should stay near 1; above 2 points at
// work that grows with the number of cards.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <memory>

#include "Ratio.h"
#include "app/gui/CardGridElement.h"
#include "fyrne/StringId.h"
#include "fyrne/System.h"
#include "fyrne/gfx/Vector2.h"
#include "fyrne/gui/Element.h"
#include "fyrne/gui/GuiEnums.h"
#include "fyrne/gui/Length.h"
#include "dom/Dom.h"
#include "fyrne/gui/PropNames.h"
#include "support/AppTestHost.h"
#include "support/TestRenderContext.h"

namespace {

using fyrne::Any;
using fyrne::gui::Element;
using fyrne::gui::Length;
using fyrne::gui::detail::kProp;

constexpr float kScreenHeight = 600;

// The application's types, bound once by a host that the benchmarks leave alive at exit.
void bindAppTypes() {
  static fyrne::testing::TestHost* host = [] {
    auto* made = new fyrne::testing::TestHost();
    (void)qeth::app::testing::GuiTestHooks::load(made->system());
    (void)made->system().loadModule<qeth::app::testing::AppTestModule>();
    return made;
  }();
  benchmark::DoNotOptimize(host);
}

// A DOM whose body holds an 800 x 600 card grid (200 x 100 cells, gap 10: 3 per row) of
// `count` cards, laid out once.
struct CardGrid {
  explicit CardGrid(int count) : dom(fyrne::SystemContext{}, &gfx) {
    dom.setViewport({800, kScreenHeight}, 1.0f);
    grid = dom.root().children().create(static_cast<fyrne::gui::TagId>(fyrne::StringId{"qeth.cardGrid"}.value));
    grid.setWidth({800, Length::Unit::kPoints});
    grid.setHeight({kScreenHeight, Length::Unit::kPoints});
    grid.setProp(kProp<"overflow">, Any(fyrne::gui::Overflow::kScroll));
    grid.setProp(kProp<"flexWrap">, Any(fyrne::gui::FlexWrap::kWrap));
    grid.setProp(kProp<"qeth.cardGrid.itemSize">, Any(fyrne::gfx::Vector2<int>{200, 100}));
    grid.setProp(kProp<"gap">, Any(Length{10, Length::Unit::kPoints}));
    for (int i = 0; i < count; ++i) {
      Element card = grid.children().create(static_cast<fyrne::gui::TagId>(fyrne::StringId{"container"}.value));
      card.setProp(kProp<"fillColor">, Any(fyrne::gfx::Color4<float>{0.2f, 0.3f, 0.4f, 1.0f}));
    }
    dom.update();
  }

  // A layout pass after a width change, then a scroll by one screen (back to the top at the end).
  void step(int frame) {
    grid.setWidth({frame % 2 == 0 ? 790.0f : 800.0f, Length::Unit::kPoints});
    dom.update();
    const float end = grid.getOverflowRect().wh.y - kScreenHeight;
    offset = offset + kScreenHeight > end ? 0.0f : offset + kScreenHeight;
    grid.setScrollOffset({0, offset}, true);
    dom.update();
  }

  fyrne::gui::testing::TestRenderContext gfx;
  fyrne::gui::detail::Dom dom;
  Element grid;
  float offset = 0;
};

void BM_CardGridLayoutAndScroll(benchmark::State& state) {
  bindAppTypes();
  CardGrid large(static_cast<int>(state.range(0)));
  CardGrid small(100);
  int frame = 0;
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    ++frame;
    timer.run([&] { large.step(frame); }, [&] { small.step(frame); });
  }
  const auto shown = qeth::app::gui::CardGridElement::shownChildren(large.grid).size();
  if (shown == 0 || shown > 3 * 8) {
    state.SkipWithError(fmt::format("{} cards displayed", shown).c_str());
  }
  state.counters["shown"] = static_cast<double>(shown);
}
BENCHMARK(BM_CardGridLayoutAndScroll)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
