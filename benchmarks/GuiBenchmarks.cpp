// The GUI's element tree against bare Yoga calls building the same shape, in the same run
// (counter "ratio" = ours / baseline).

#include <benchmark/benchmark.h>
#include <yoga/Yoga.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "Ratio.h"
#include "fyrne/StringId.h"
#include "fyrne/gui/Element.h"
#include "fyrne/gui/ElementPrototype.h"
#include "fyrne/gui/RecordRegistration.h"
#include "fyrne/gui/detail/Dom.h"
#include "fyrne/gui/detail/ElementSequence.h"
#include "fyrne/gui/detail/YogaNodeState.h"

namespace {

using fyrne::gui::Element;
using fyrne::gui::detail::GuiEntity;

void setUpItem(const fyrne::gui::ElementPrototype&, GuiEntity) {}

// A flex container, as its layouter makes it.
void setUpRow(const fyrne::gui::ElementPrototype& prototype, GuiEntity) {
  const Element& element = prototype.element();
  element.registry()->get_or_emplace<fyrne::gui::detail::YogaNodeState>(element.entity()).isFlexContainer = true;
}

const fyrne::gui::ElementType& itemType() {
  static fyrne::gui::ElementType item;
  fyrne::gui::registerElementType(item, "benchItem", {.setUp = &setUpItem});
  return item;
}

const fyrne::gui::ElementType& rowType() {
  static fyrne::gui::ElementType row;
  fyrne::gui::registerElementType(row, "benchRow", {.setUp = &setUpRow});
  return row;
}

// Creates `count` elements, appends each to a new flex container and destroys the container
// with its children (the container first, so its node lets go of its children's nodes at once).
void buildAndDestroy(fyrne::gui::detail::GuiRegistry& registry, int count) {
  const Element row = Element::create(&registry, rowType().id);
  const auto slot = row.children();
  const fyrne::gui::TagId item = itemType().id;
  for (int i = 0; i < count; ++i) {
    slot.create(item);
  }
  benchmark::DoNotOptimize(slot.size());
  std::vector<GuiEntity> children = std::move(registry.get<fyrne::gui::detail::ElementSequence>(row.entity()).ents);
  registry.destroy(row.entity());
  for (GuiEntity child : children) {
    registry.destroy(child);
  }
}

// YGNodeFreeRecursive takes the children from the front of the container's list, which costs
// time quadratic in their number and is most of this baseline at 10,000 children.
void bareYoga(int count) {
  YGNodeRef row = YGNodeNew();
  std::vector<std::uint32_t> children;
  for (int i = 0; i < count; ++i) {
    YGNodeRef node = YGNodeNew();
    YGNodeInsertChild(row, node, YGNodeGetChildCount(row));
    children.push_back(static_cast<std::uint32_t>(i));
  }
  benchmark::DoNotOptimize(children.data());
  YGNodeFreeRecursive(row);
}

void BM_CreateAppendDestroyElements(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  fyrne::gui::detail::Dom dom(nullptr);
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    timer.run([&] { buildAndDestroy(dom.registry(), count); }, [&] { bareYoga(count); });
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CreateAppendDestroyElements)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
