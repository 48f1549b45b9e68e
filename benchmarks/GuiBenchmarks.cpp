// The GUI's element tree against bare Yoga calls building the same shape, the DOM's update
// against a bare Yoga layout and its idle frame against a small tree's, its event dispatch
// against the core's event dispatcher, a frame of prop animations against writing the same
// values directly, the recording of a long clipped list against a short one, and a frame of
// rows attached to storage entities against a hand-written update loop, a frame of 500 SVG
// icons against 500 PNG images, and a keystroke and a caret move in 100 KB of edited text
// against shaping that text, in the same run (counter "ratio" = ours / baseline).

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <yoga/Yoga.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Ratio.h"
#include "SmokeRun.h"
#include "Target.h"
#include "fyrne/EventDispatcher.h"
#include "fyrne/EventListener.h"
#include "fyrne/gui/GuiEventInfo.h"
#include "fyrne/gui/detail/ElementImpl.h"
#include "fyrne/gui/EventSignals.h"
#include "fyrne/gui/events/MouseClickEvent.h"
#include "support/AllocationCounter.h"
#include "support/AnimationFrame.h"
#include "fyrne/CoreTypes.h"
#include "fyrne/StringId.h"
#include "fyrne/TypeDb.h"
#include "fyrne/gui/Document.h"
#include "fyrne/gui/DocumentLoading.h"
#include "fyrne/gui/Element.h"
#include "fyrne/gui/GuiTypes.h"
#include "fyrne/gfx/Color4.h"
#include "fyrne/gui/ElementPrototype.h"
#include "fyrne/gui/GuiDb.h"
#include "fyrne/gui/StyleNameSet.h"
#include "fyrne/gui/RecordRegistration.h"
#include "fyrne/gui/Angle.h"
#include "fyrne/gui/Length.h"
#include "registry/AnimationRunner.h"
#include "registry/DomNodeState.h"
#include "dom/Dom.h"
#include "fyrne/gui/FrameworkRecords.h"
#include "registry/ElementSequence.h"
#include "fyrne/gui/PropNames.h"
#include "registry/YogaNodeState.h"
#include "registry/Tags.h"
#include "fyrne/gui/TransformState.h"
#include "fyrne/gfx/DummyRenderBackend.h"
#include "fyrne/gfx/Mesh.h"
#include "support/RecordingRenderContext.h"
#include "fyrne/gui/MultiAttachment.h"
#include "fyrne/gui/ObserverCallbacks.h"
#include "elements/ListElement.h"
#include "elements/ObserverElement.h"
#include "fyrne/TypeSet.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/gui/detail/ElementImpl.h"
#include "fyrne/TypeBuilder.h"
#include "fyrne/debug/ProfilerUtil.h"
#include "fyrne/detail/BasicStorage.h"
#include "tinyxml2.h"
#include "fyrne/System.h"
#include "fyrne/gui/GuiModule.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "fyrne/vfs/VfsModule.h"
#include "fyrne/vfs/VirtualFileSystem.h"
#include "support/PictureFiles.h"
#include "support/RecordingGuiBackend.h"
#include "fyrne/core/CoreModule.h"
#include "fyrne/gfx/detail/FontVariation.h"
#include "text/TextEditor.h"
#include "elements/TextEditorState.h"
#include "fyrne/gui/events/KeyDownEvent.h"
#include "fyrne/gui/events/TextInputEvent.h"
#include "fyrne/gui/ScriptElementContext.h"
#include "script/GuiScriptConversions.h"
#include "script/RunScriptChunk.h"
#include "fyrne/script/Script.h"
#include "fyrne/script/ScriptState.h"

#include <hb.h>
#include <lua.hpp>

#include <filesystem>
#include <fstream>

namespace {

using fyrne::gui::Element;
using fyrne::gui::detail::GuiEntity;

void setUpItem(const fyrne::gui::ElementPrototype&, GuiEntity) {}

// A flex container, as its layouter makes it.
void setUpRow(const fyrne::gui::ElementPrototype& prototype, GuiEntity) {
  const Element& element = prototype.element();
  element.registry()->get_or_emplace<fyrne::gui::detail::YogaNodeState>(element.entity()).isFlexContainer = true;
}

// A DOM's root needs the framework's tags ("#root" and its layer "#modal").
void registerFrameworkRecords() {
  fyrne::gui::registerFrameworkProps();
  fyrne::gui::registerFrameworkTags();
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

// At most 3 wanted. The baseline's YGNodeFreeRecursive takes the children from the front of the
// list (quadratic); against freeing the container's node first and then each child's, ours takes
// about 1.5 times as long.
void BM_CreateAppendDestroyElements(benchmark::State& state) {
  constexpr fyrne::bench::Target kTarget = fyrne::bench::atMost("ratio", 3.0);
  const int count = static_cast<int>(state.range(0));
  registerFrameworkRecords();
  fyrne::gui::detail::Dom dom(nullptr);
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    timer.run([&] { buildAndDestroy(dom.registry(), count); }, [&] { bareYoga(count); });
  }
  state.SetItemsProcessed(state.iterations() * count);
  fyrne::bench::checkTarget(state, kTarget, timer.ratio());
}
BENCHMARK(BM_CreateAppendDestroyElements)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A product grid: a column of `rows` row containers with 9 children of 20 x 10 points each,
// in a DOM of a 800 x 600 window (not yet updated).
struct Grid {
  std::unique_ptr<fyrne::gui::detail::Dom> dom;
};

constexpr int kGridColumns = 9;

YGNodeRef nodeOf(const Element& element) {
  return element.registry()->get<fyrne::gui::detail::YogaNodeState>(element.entity()).node();
}

Grid makeGrid(int rows) {
  Grid grid{std::make_unique<fyrne::gui::detail::Dom>(nullptr)};
  auto& dom = *grid.dom;
  const Element column = dom.root().children().create(rowType().id);
  for (int r = 0; r < rows; ++r) {
    const Element row = column.children().create(rowType().id);
    YGNodeStyleSetFlexDirection(nodeOf(row), YGFlexDirectionRow);
    for (int c = 0; c < kGridColumns; ++c) {
      const Element item = row.children().create(itemType().id);
      YGNodeStyleSetWidth(nodeOf(item), 20);
      YGNodeStyleSetHeight(nodeOf(item), 10);
    }
  }
  dom.setViewport({800, 600}, 1.0f);
  return grid;
}

// The same tree of bare Yoga nodes.
YGNodeRef makeYogaGrid(int rows) {
  YGNodeRef column = YGNodeNew();
  for (int r = 0; r < rows; ++r) {
    YGNodeRef row = YGNodeNew();
    YGNodeStyleSetFlexDirection(row, YGFlexDirectionRow);
    for (int c = 0; c < kGridColumns; ++c) {
      YGNodeRef item = YGNodeNew();
      YGNodeStyleSetWidth(item, 20);
      YGNodeStyleSetHeight(item, 10);
      YGNodeInsertChild(row, item, YGNodeGetChildCount(row));
    }
    YGNodeInsertChild(column, row, YGNodeGetChildCount(column));
  }
  return column;
}

// Reads every node's layout once, as the DOM's layout pass does.
float readLayouts(YGNodeConstRef node) {
  float sum = YGNodeLayoutGetLeft(node) + YGNodeLayoutGetTop(node) + YGNodeLayoutGetWidth(node) +
              YGNodeLayoutGetHeight(node);
  const std::size_t count = YGNodeGetChildCount(node);
  for (std::size_t i = 0; i < count; ++i) {
    sum += readLayouts(YGNodeGetChild(const_cast<YGNodeRef>(node), i));
  }
  return sum;
}

// The first update of a 10,000-element grid (every element laid out, level by level) against
// a bare Yoga calculation of the same tree that reads every node's layout once. Building and
// destroying both trees is not timed.
void BM_DomFirstUpdateOfAGrid(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  registerFrameworkRecords();
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    Grid grid = makeGrid(rows);
    YGNodeRef yoga = makeYogaGrid(rows);
    timer.run([&] { grid.dom->update(); },
              [&] {
                YGNodeCalculateLayout(yoga, 800, 600, YGDirectionLTR);
                benchmark::DoNotOptimize(readLayouts(yoga));
              });
    YGNodeFreeRecursive(yoga);
  }
  state.SetItemsProcessed(state.iterations() * rows * (kGridColumns + 1));
}
BENCHMARK(BM_DomFirstUpdateOfAGrid)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

// An idle update of the 10,000-element grid against one of a 10-element grid: per-frame work
// follows the tags, so the ratio stays near 1.
void BM_DomIdleUpdate(benchmark::State& state) {
  registerFrameworkRecords();
  Grid large = makeGrid(static_cast<int>(state.range(0)));
  Grid small = makeGrid(1);
  large.dom->update();
  small.dom->update();
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    timer.run([&] { large.dom->update(); }, [&] { small.dom->update(); });
  }
}
BENCHMARK(BM_DomIdleUpdate)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

struct CoreModuleTag {};

constexpr auto kNameProp = static_cast<fyrne::gui::PropId>(fyrne::StringId{"benchName"}.value);
constexpr auto kSortByProp = static_cast<fyrne::gui::PropId>(fyrne::StringId{"sortBy"}.value);

// Sorting a product grid by name: a flex container of `count` children whose text prop
// "benchName" is written anew in a random order before every run (untimed), then sorted by it
// through "sortBy", against std::sort of the same (name, entity) pairs in DOM order. At most 4
// wanted.
void BM_SortChildrenByTextProp(benchmark::State& state) {
  constexpr fyrne::bench::Target kTarget = fyrne::bench::atMost("ratio", 4.0);
  const int count = static_cast<int>(state.range(0));
  fyrne::TypeDb::resetForTesting();
  fyrne::TypeDb::instance().bindModule<CoreModuleTag>(
      "core", [](fyrne::TypeDb& typeDb) { fyrne::core::registerValueTypes(typeDb); });
  static fyrne::gui::PropType name;
  fyrne::gui::registerPropType<std::string>(name, "benchName");

  registerFrameworkRecords();
  fyrne::gui::detail::Dom dom(nullptr);
  auto& registry = dom.registry();
  Element row = Element::create(&registry, rowType().id);
  const auto slot = row.children();
  for (int i = 0; i < count; ++i) {
    slot.create(itemType().id);
  }
  row.setProp(kSortByProp, fyrne::Any(kNameProp));

  std::vector<std::string> names(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "Product %05d", i);
    names[static_cast<std::size_t>(i)] = text;
  }
  std::mt19937 random(73);
  std::vector<std::pair<std::string, GuiEntity>> pairs;
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    std::shuffle(names.begin(), names.end(), random);
    pairs.clear();
    std::size_t next = 0;
    for (Element child : slot) {
      child.setProp(kNameProp, fyrne::Any(names[next]));
      pairs.emplace_back(names[next++], child.entity());
    }
    timer.run([&] { slot.sort(); },
              [&] {
                std::sort(pairs.begin(), pairs.end());
                benchmark::DoNotOptimize(pairs.data());
              });
  }
  if (slot.front().getProp(kNameProp).tryGet<std::string>() == nullptr ||
      *slot.front().getProp(kNameProp).tryGet<std::string>() != pairs.front().first) {
    state.SkipWithError("the children are not sorted by name");
  }
  state.SetItemsProcessed(state.iterations() * count);
  fyrne::bench::checkTarget(state, kTarget, timer.ratio());
}
BENCHMARK(BM_SortChildrenByTextProp)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr auto kFillProp = static_cast<fyrne::gui::PropId>(fyrne::StringId{"fillColor"}.value);

std::size_t fillReports = 0;
void countFill(Element, fyrne::gui::PropId, const fyrne::Any&) { ++fillReports; }

// `count` elements under a new container, each with a prop handler on "fillColor".
std::vector<Element> cardsWithFillHandler(fyrne::gui::detail::GuiRegistry& registry, int count) {
  const Element row = Element::create(&registry, rowType().id);
  const auto& type = fyrne::gui::GuiDb::instance().getElementType(itemType().id);
  std::vector<Element> cards;
  for (int i = 0; i < count; ++i) {
    cards.push_back(row.children().create(itemType().id));
    fyrne::gui::ElementPrototype{cards.back(), type}.propSetHandlers(kFillProp).connect<&countFill>();
  }
  return cards;
}

// A hover colour reaching every card of a large grid: "fillColor" changed on the style that
// `count` cards use, against writing the same value with setProp on each of `count` other cards.
// At most 1.5 wanted.
void BM_StyleValueChangeReachesUsers(benchmark::State& state) {
  constexpr fyrne::bench::Target kTarget = fyrne::bench::atMost("ratio", 1.5);
  const int count = static_cast<int>(state.range(0));
  fillReports = 0;
  registerFrameworkRecords();
  fyrne::gui::detail::Dom dom(nullptr);
  auto& registry = dom.registry();
  Element style = dom.getStyle("card");
  fyrne::gui::StyleNameSet names;
  names.add("card");
  std::vector<Element> styled = cardsWithFillHandler(registry, count);
  for (Element& card : styled) {
    card.setStyleNames(names);
  }
  std::vector<Element> plain = cardsWithFillHandler(registry, count);

  const fyrne::gfx::Color4<float> colors[] = {{0.2f, 0.4f, 0.6f, 1.0f}, {0.3f, 0.5f, 0.7f, 1.0f}};
  std::size_t round = 0;
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    const fyrne::Any color(colors[round++ % 2]);
    timer.run([&] { style.setProp(kFillProp, color); },
              [&] {
                for (Element& card : plain) {
                  card.setProp(kFillProp, color);
                }
              });
  }
  if (fillReports != 2 * round * static_cast<std::size_t>(count)) {
    state.SkipWithError("not every card heard of the change");
  }
  state.SetItemsProcessed(state.iterations() * count);
  fyrne::bench::checkTarget(state, kTarget, timer.ratio());
}
BENCHMARK(BM_StyleValueChangeReachesUsers)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

struct GuiModuleTag {};

// A fresh type database with the core's types and the GUI's values, handles, events and
// framework records.
void bindGuiEventTypes() {
  fyrne::TypeDb::resetForTesting();
  fyrne::TypeDb::instance().bindModule<CoreModuleTag>(
      "core", [](fyrne::TypeDb& typeDb) { fyrne::core::registerValueTypes(typeDb); });
  fyrne::TypeDb::instance().bindModule<GuiModuleTag>("gui", [](fyrne::TypeDb& typeDb) {
    fyrne::gui::registerGuiValueTypes(typeDb);
    fyrne::gui::registerGuiEnums(typeDb);
    fyrne::gui::registerGuiHandleTypes(typeDb);
    fyrne::gui::registerGuiEvents(typeDb);
    registerFrameworkRecords();
  });
}

// A click dispatched at the deepest element of a chain of `depth` elements below the root, of
// which `listening` ancestors, evenly spread, and the target carry one bubble listener each,
// against the core's dispatcher delivering the same boxed event to as many listeners on one
// list. Counter "allocations": heap allocations of one dispatch once the event type has a box.
void BM_DispatchClickThroughTheTree(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  const int listening = static_cast<int>(state.range(1));
  constexpr int kBatch = 1000;  // dispatches per timed run: one alone is below the clock's grain
  using fyrne::gui::events::MouseClickEvent;
  bindGuiEventTypes();
  fyrne::gui::detail::Dom dom(nullptr);
  auto& registry = dom.registry();
  std::vector<Element> chain;
  Element tip = dom.root();
  for (int level = 0; level < depth; ++level) {
    tip = tip.children().create(itemType().id);
    chain.push_back(tip);
  }
  for (GuiEntity up = tip.entity(); up != fyrne::gui::detail::kNullEntity;
       up = registry.get<fyrne::gui::detail::DomNodeState>(up).parent) {
    registry.remove<fyrne::gui::detail::EventSignals>(up);
  }

  std::size_t heard = 0;
  const auto count = [&heard](const MouseClickEvent&) { ++heard; };
  std::vector<std::unique_ptr<fyrne::EventHandler<MouseClickEvent>>> handlers;
  const auto listenAt = [&](const Element& element) {
    handlers.push_back(std::make_unique<fyrne::EventHandler<MouseClickEvent>>(count));
    fyrne::gui::detail::ElementImpl::ensureListenerList(element, false)->connect<MouseClickEvent>(handlers.back().get());
  };
  for (int i = 0; i < listening; ++i) {
    listenAt(chain[static_cast<std::size_t>(i * (depth - 1) / listening)]);
  }
  listenAt(tip);
  fyrne::EventDispatcher flat;
  std::vector<std::unique_ptr<fyrne::EventHandler<MouseClickEvent>>> flatHandlers;
  for (int i = 0; i <= listening; ++i) {
    flatHandlers.push_back(std::make_unique<fyrne::EventHandler<MouseClickEvent>>(count));
    flat.connect<MouseClickEvent>(flatHandlers.back().get());
  }
  const fyrne::Any boxed{MouseClickEvent{}};

  tip.dispatchEvent(MouseClickEvent{});
  std::size_t allocations = 0;
  {
    const fyrne::testing::AllocationCounter counter;
    tip.dispatchEvent(MouseClickEvent{});
    allocations = counter.count();
  }
  heard = 0;
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    timer.run(
        [&] {
          for (int i = 0; i < kBatch; ++i) {
            benchmark::DoNotOptimize(tip.dispatchEvent(MouseClickEvent{}));
          }
        },
        [&] {
          for (int i = 0; i < kBatch; ++i) {
            flat.dispatch(boxed);
          }
        });
  }
  if (heard != 2 * static_cast<std::size_t>(kBatch) * static_cast<std::size_t>(listening + 1) * state.iterations()) {
    state.SkipWithError("a listener was missed");
  }
  state.counters["allocations"] = static_cast<double>(allocations);
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_DispatchClickThroughTheTree)->Args({64, 8})->Args({300, 200})->UseManualTime()->Unit(benchmark::kMicrosecond);

// A document of `count` elements nested three deep (each top element holds four of the middle
// level, each of those 30 leaves), every element with five attributes: a Length, a colour, an
// enumeration, a text and a style name; with a StyleSet of 50 styles.
std::string generatedDocument(int count) {
  constexpr int kStyles = 50;
  std::string text = "<GuiDocument fyrne=\"0.2.5\">\n<StyleSet>\n";
  for (int i = 0; i < kStyles; ++i) {
    text += fmt::format("<style id=\"s{}\" fillColor=\"#{:02x}8040\" borderRadius=\"{}\" flexDirection=\"row\"/>\n", i,
                        i * 5, i % 8);
  }
  text += "</StyleSet>\n<ElementTree>\n";
  int made = 0;
  const auto element = [&](bool close) {
    text += fmt::format("<element width=\"{}%\" fillColor=\"#{:06x}\" flexDirection=\"{}\" title=\"Item {}\" style=\"s{}\"{}>\n",
                        made % 100, made * 97 % 0xffffff, made % 2 == 0 ? "row" : "kColumn", made, made % kStyles,
                        close ? "/" : "");
    ++made;
  };
  while (made < count) {
    element(false);
    for (int middle = 0; middle < 4 && made < count; ++middle) {
      element(false);
      for (int leaf = 0; leaf < 30 && made < count; ++leaf) {
        element(true);
      }
      text += "</element>\n";
    }
    text += "</element>\n";
  }
  text += "</ElementTree>\n</GuiDocument>\n";
  return text;
}

// The same text parsed by tinyxml2, every element and attribute visited and each value
// converted to its prop's type with the same Any::fromString.
std::size_t parseAndConvert(const std::string& text) {
  tinyxml2::XMLDocument xml;
  xml.Parse(text.data(), text.size());
  const fyrne::gui::GuiDb& db = fyrne::gui::GuiDb::instance();
  std::size_t converted = 0;
  const auto visit = [&](const auto& self, const tinyxml2::XMLElement* element) -> void {
    for (; element != nullptr; element = element->NextSiblingElement()) {
      for (const auto* attribute = element->FirstAttribute(); attribute != nullptr; attribute = attribute->Next()) {
        const auto& prop = db.getPropType(static_cast<fyrne::gui::PropId>(fyrne::gui::detail::textId(attribute->Name())));
        fyrne::Any value;
        if (prop.valueType != nullptr && value.fromString(attribute->Value(), *prop.valueType)) {
          ++converted;
        }
      }
      self(self, element->FirstChildElement());
    }
  };
  visit(visit, xml.FirstChildElement());
  return converted;
}

// loadDocument of a generated document into a fresh window-less DOM, against tinyxml2 parsing
// the same text and converting every attribute (parseAndConvert). At most 4 wanted.
void BM_LoadDocument(benchmark::State& state) {
  constexpr fyrne::bench::Target kTarget = fyrne::bench::atMost("ratio", 4.0);
  const int count = static_cast<int>(state.range(0));
  bindGuiEventTypes();
  const std::string text = generatedDocument(count);
  fyrne::bench::RatioTimer timer(state);
  std::size_t converted = 0;
  bool loaded = true;
  for (auto _ : state) {
    auto dom = std::make_unique<fyrne::gui::detail::Dom>(nullptr);
    const fyrne::gui::Document document(*dom);
    timer.run([&] { loaded = loaded && fyrne::gui::loadDocument(document, text, fyrne::Path(), nullptr).hasValue(); },
              [&] { converted = parseAndConvert(text); });
    benchmark::DoNotOptimize(converted);
  }
  if (!loaded || converted != static_cast<std::size_t>(count) * 5 + 50 * 4) {
    state.SkipWithError("the document did not load or convert whole");
  }
  state.SetItemsProcessed(state.iterations() * count);
  fyrne::bench::checkTarget(state, kTarget, timer.ratio());
}
BENCHMARK(BM_LoadDocument)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr auto kOpacityProp = static_cast<fyrne::gui::PropId>(fyrne::StringId{"opacity"}.value);
constexpr auto kWidthProp = static_cast<fyrne::gui::PropId>(fyrne::StringId{"width"}.value);
constexpr auto kRotateProp = static_cast<fyrne::gui::PropId>(fyrne::StringId{"rotateZ"}.value);

// `count` elements in the document, each with its own opacity, fill colour, width and rotation.
std::vector<Element> animatedCards(fyrne::gui::detail::Dom& dom, int count) {
  const Element row = dom.root().children().create(rowType().id);
  std::vector<Element> cards;
  for (int i = 0; i < count; ++i) {
    Element card = row.children().create(itemType().id);
    card.setProp(kOpacityProp, fyrne::Any(0.0f));
    card.setProp(kFillProp, fyrne::Any(fyrne::gfx::Color4<float>{0, 0, 0, 0}));
    card.setProp(kWidthProp, fyrne::Any(fyrne::gui::Length{10, fyrne::gui::Length::Unit::kPoints}));
    card.setProp(kRotateProp, fyrne::Any(fyrne::gui::Angle{0, fyrne::gui::Angle::Unit::kRadians}));
    cards.push_back(card);
  }
  return cards;
}

// One frame (the DOM's whole update) of `count` elements that each run four prop animations
// (opacity, "fillColor", "width" in points, "rotateZ"; long enough never to end here), against
// the same frame of a second DOM in which the benchmark writes 4 x `count` values of the same
// types with setProp itself before the update.
void BM_AnimationFrame(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  constexpr float kFrame = 1.0f / 60;
  bindGuiEventTypes();
  fyrne::gui::testing::TestRenderContext gfx;
  fyrne::gui::detail::Dom dom(fyrne::SystemContext{}, &gfx);
  fyrne::gui::detail::Dom writtenDom(fyrne::SystemContext{}, &gfx);
  std::vector<Element> animated = animatedCards(dom, count);
  std::vector<Element> written = animatedCards(writtenDom, count);
  using fyrne::gui::Tween;
  for (Element& card : animated) {
    card.sequence()
        .animate(kOpacityProp, fyrne::Any(1.0f), 1e4f, Tween::kLin)
        .animate(kFillProp, fyrne::Any(fyrne::gfx::Color4<float>{1, 0.5f, 0.25f, 1}), 1e4f, Tween::kLin)
        .animate(kWidthProp, fyrne::Any(fyrne::gui::Length{400, fyrne::gui::Length::Unit::kPoints}), 1e4f,
                 Tween::kQuad)
        .animate(kRotateProp, fyrne::Any(fyrne::gui::Angle{6.2831855f, fyrne::gui::Angle::Unit::kRadians}), 1e4f,
                 Tween::kSine);
  }
  fyrne::gui::testing::stepFrame(dom, kFrame);  // starts them
  fyrne::gui::testing::stepFrame(writtenDom, kFrame);

  float value = 0;
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    value += 1e-4f;
    timer.run([&] { fyrne::gui::testing::stepFrame(dom, kFrame); },
              [&] {
                for (Element& card : written) {
                  card.setProp(kOpacityProp, fyrne::Any(value));
                  card.setProp(kFillProp, fyrne::Any(fyrne::gfx::Color4<float>{value, value, value, value}));
                  card.setProp(kWidthProp, fyrne::Any(fyrne::gui::Length{10 + value, fyrne::gui::Length::Unit::kPoints}));
                  card.setProp(kRotateProp, fyrne::Any(fyrne::gui::Angle{value, fyrne::gui::Angle::Unit::kRadians}));
                }
                fyrne::gui::testing::stepFrame(writtenDom, kFrame);
              });
  }
  const auto* opacity = animated.front().getProp(kOpacityProp).tryGet<float>();
  if (opacity == nullptr || !(*opacity > 0) || !dom.registry().any_of<fyrne::gui::detail::AnimationRunner>(animated.front().entity())) {
    state.SkipWithError("the animations did not run");
  }
  state.SetItemsProcessed(state.iterations() * count * 4);
}
BENCHMARK(BM_AnimationFrame)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A list of `rows` rows of 800 x 20 points in a clipping list of 390 points: 20 rows show,
// the last in part.
// Each row fills its box (one mesh); the render context records the draws, nothing reaches a
// GPU.
constexpr float kListRowHeight = 20;

void fillRow(Element, fyrne::gfx::Vector2<float> size, fyrne::gfx::Rect<float>, fyrne::gfx::RenderContext* context) {
  fyrne::gfx::Mesh2D mesh;
  mesh.addQuad({{0, 0}, {0, 0}, {255, 255, 255, 255}}, {{size.x, size.y}, {1, 1}, {255, 255, 255, 255}});
  context->setColor({0.2f, 0.4f, 0.6f, 1});
  benchmark::DoNotOptimize(context->drawMesh(mesh, fyrne::gfx::TextureRef{}));
}

void setUpFilledRow(const fyrne::gui::ElementPrototype& prototype, GuiEntity) {
  fyrne::gui::ElementPrototype::Renderer renderer;
  renderer.draw = &fillRow;
  prototype.setRenderer(renderer);
}

const fyrne::gui::ElementType& filledRowType() {
  static fyrne::gui::ElementType row;
  fyrne::gui::registerElementType(row, "benchFilledRow", {.setUp = &setUpFilledRow});
  return row;
}

// The draws of a recorded frame that are not stencil clips (which the context logs as well).
std::size_t drawsBesideClips(const std::vector<fyrne::gfx::testing::RecordingRenderContext::Draw>& draws) {
  return static_cast<std::size_t>(std::count_if(draws.begin(), draws.end(), [](const auto& draw) {
    return draw.kind != fyrne::gfx::testing::RecordingRenderContext::DrawKind::kStencilClip;
  }));
}

struct List {
  std::unique_ptr<fyrne::gfx::RenderBackend> backend = std::make_unique<fyrne::gfx::DummyRenderBackend>();
  std::unique_ptr<fyrne::gfx::testing::RecordingRenderContext> context =
      std::make_unique<fyrne::gfx::testing::RecordingRenderContext>(*backend);
  std::unique_ptr<fyrne::gui::detail::Dom> dom = std::make_unique<fyrne::gui::detail::Dom>(fyrne::SystemContext{}, context.get());
  std::vector<Element> rows;
  Element list;

  explicit List(int count) {
    list = dom->root().children().create(rowType().id);
    // The document's layer lays nothing out yet: the list is a layout root of its own.
    fyrne::gui::detail::ensureTag<fyrne::gui::detail::Tags::LayoutInvalidated>(dom->registry(), list.entity());
    YGNodeStyleSetWidth(nodeOf(list), 800);
    YGNodeStyleSetHeight(nodeOf(list), 390);
    YGNodeStyleSetOverflow(nodeOf(list), YGOverflowScroll);
    for (int i = 0; i < count; ++i) {
      const Element row = list.children().create(filledRowType().id);
      YGNodeStyleSetHeight(nodeOf(row), kListRowHeight);
      YGNodeStyleSetFlexShrink(nodeOf(row), 0);
      rows.push_back(row);
    }
    dom->setViewport({800, 600}, 1.0f);
    dom->update();
  }

  // What the window does to record a frame, without presenting it; the number of draws beside
  // the list's stencil clip.
  std::size_t render() {
    dom->registry().clear<fyrne::gui::detail::Tags::Rendered>();
    dom->render(dom->root().entity(), {0, 0}, {0, 0, 800, 600});
    return drawsBesideClips(context->takeDraws());
  }
};

// Recording a frame of the 10,000-row list against the list of 20 rows: off-screen rows are
// skipped after one clip test each.
void BM_DomRenderLongClippedList(benchmark::State& state) {
  registerFrameworkRecords();
  List large(static_cast<int>(state.range(0)));
  List small(20);
  if (large.render() != 20) {
    state.SkipWithError("the long list drew another number of rows than the 20 visible");
    return;
  }
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    timer.run([&] { benchmark::DoNotOptimize(large.render()); }, [&] { benchmark::DoNotOptimize(small.render()); });
  }
}
BENCHMARK(BM_DomRenderLongClippedList)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One frame after a row of the 10,000-row list changed its height (its layout node's style,
// the list marked for layout): the update with its layout, then the recording, against bare Yoga laying out a node tree of the
// same shape and styles after the same change and reading every node's layout once.
void BM_DomFrameAfterARowResized(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  registerFrameworkRecords();
  List list(count);
  YGNodeRef yoga = YGNodeNew();
  YGNodeRef yogaList = YGNodeNew();
  YGNodeStyleSetWidth(yogaList, 800);
  YGNodeStyleSetHeight(yogaList, 390);
  YGNodeStyleSetOverflow(yogaList, YGOverflowScroll);
  YGNodeInsertChild(yoga, yogaList, 0);
  for (int i = 0; i < count; ++i) {
    YGNodeRef row = YGNodeNew();
    YGNodeStyleSetHeight(row, kListRowHeight);
    YGNodeStyleSetFlexShrink(row, 0);
    YGNodeInsertChild(yogaList, row, YGNodeGetChildCount(yogaList));
  }
  YGNodeCalculateLayout(yoga, 800, 600, YGDirectionLTR);
  const Element changed = list.rows[static_cast<std::size_t>(count / 2)];
  YGNodeRef yogaChanged = YGNodeGetChild(yogaList, static_cast<std::size_t>(count / 2));
  float next = kListRowHeight;
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    next = next == kListRowHeight + 5 ? kListRowHeight + 10 : kListRowHeight + 5;
    timer.run(
        [&] {
          YGNodeStyleSetHeight(nodeOf(changed), next);
          fyrne::gui::detail::ensureTag<fyrne::gui::detail::Tags::LayoutInvalidated>(list.dom->registry(),
                                                                                     list.list.entity());
          list.dom->update();
          benchmark::DoNotOptimize(list.render());
        },
        [&] {
          YGNodeStyleSetHeight(yogaChanged, next);
          YGNodeCalculateLayout(yoga, 800, 600, YGDirectionLTR);
          benchmark::DoNotOptimize(readLayouts(yoga));
        });
  }
  if (list.dom->registry().get<fyrne::gui::detail::TransformState>(changed.entity()).size.y != next) {
    state.SkipWithError("the row's height did not reach its layout");
  }
  YGNodeFreeRecursive(yoga);
}
BENCHMARK(BM_DomFrameAfterARowResized)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
// The record behind a task row.
struct BenchTask {
  int count = 0;
  float share = 0;
  std::string title;
};
struct AttachBenchModule {};

// `count` task rows, each an element whose attachment follows its own entity and links the
// three fields to props "benchCount", "benchShare" and "benchTitle", with a change handler. One
// frame in which every entity changes "count" (`count` setField calls, then the DOM's update
// with its state pass) against the same setField calls on entities nobody follows, followed by
// the `count` setProp calls of a hand-written update loop.
void BM_AttachedRowsFrame(benchmark::State& state) {
  using fyrne::Any;
  using fyrne::EntityId;
  using fyrne::gui::PropId;
  using fyrne::gui::detail::MultiAttachment;
  const int count = static_cast<int>(state.range(0));
  bindGuiEventTypes();
  fyrne::TypeDb::instance().bindModule<AttachBenchModule>("attachbench", [](fyrne::TypeDb& typeDb) {
    typeDb.registerModel<BenchTask>("BenchTask", [](fyrne::TypeBuilder<BenchTask>& t) {
      t.bindField<&BenchTask::count>("count");
      t.bindField<&BenchTask::share>("share");
      t.bindField<&BenchTask::title>("title");
    });
  });
  static fyrne::gui::PropType countProp, shareProp, titleProp;
  fyrne::gui::registerPropType<int>(countProp, "benchCount");
  fyrne::gui::registerPropType<float>(shareProp, "benchShare");
  fyrne::gui::registerPropType<std::string>(titleProp, "benchTitle");
  fyrne::debug::ProfilerUtil::setMainThread();

  const fyrne::TypeInfo& type = fyrne::typeInfo<BenchTask>();
  const fyrne::FieldInfo& countField = type.getField("count");
  fyrne::EntityIdCounter counter{1};  // id 0 stays the root, which an attachment never follows
  fyrne::detail::BasicStorage<fyrne::detail::StorageSignalProvider, fyrne::CriticalSection> storage(&counter);
  fyrne::gui::testing::TestRenderContext gfx;
  fyrne::gui::detail::Dom dom(fyrne::SystemContext{.storage = &storage}, &gfx);
  const Element list = dom.root().children().create(rowType().id);
  std::vector<EntityId> followed;
  std::vector<EntityId> plain;
  std::vector<Element> written;
  int changes = 0;
  const auto makeTask = [&] {
    const EntityId entity = storage.create();
    (void)storage.assign(entity, fyrne::ComponentData<BenchTask>(BenchTask{0, 0.5f, "task"}));
    return entity;
  };
  for (int i = 0; i < count; ++i) {
    followed.push_back(makeTask());
    Element row = list.children().create(itemType().id);
    row.setProp(fyrne::gui::detail::kProp<"entity">, Any(followed.back()));
    auto& attachment = fyrne::gui::detail::ElementImpl::getOrCreateState<MultiAttachment>(row);
    attachment.connect(type.id, fyrne::gui::detail::kProp<"entity">);
    attachment.setOnChange(type.id, [&](Element, const fyrne::EntityHandle&) { ++changes; });
    for (auto [field, prop] : {std::pair{"count", countProp.id}, {"share", shareProp.id}, {"title", titleProp.id}}) {
      const fyrne::Result<fyrne::Nothing> linked =
          attachment.internalLink(type.getField(field), row, prop, fyrne::gui::AttachmentUndoPolicy::kDirect);
      if (!linked) {
        state.SkipWithError(std::string(linked.error().message()).c_str());
        return;
      }
    }
    plain.push_back(makeTask());
    Element hand = list.children().create(itemType().id);
    hand.setProp(countProp.id, Any(0));
    hand.setProp(shareProp.id, Any(0.5f));
    hand.setProp(titleProp.id, Any(std::string("task")));
    written.push_back(hand);
  }
  dom.update();

  int value = 0;
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    ++value;
    timer.run(
        [&] {
          for (EntityId entity : followed) {
            (void)storage.setField(entity, countField, Any(value));
          }
          dom.update();
        },
        [&] {
          for (EntityId entity : plain) {
            (void)storage.setField(entity, countField, Any(value));
          }
          for (Element& row : written) {
            row.setProp(countProp.id, Any(value));
          }
        });
  }
  const Element first = list.children().front();
  if (first.getProp(countProp.id) != Any(value) || changes < count) {
    const auto* shown = first.getProp(countProp.id).tryGet<int>();
    state.SkipWithError(fmt::format("the rows did not follow their entities ({} changes, {} shown, {} written)", changes,
                                    shown != nullptr ? *shown : -1, value)
                            .c_str());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AttachedRowsFrame)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

template <fyrne::StringId Name>
constexpr auto benchTag = static_cast<fyrne::gui::TagId>(Name.value);

// The record behind a row of the long views.
struct BenchRow {
  int value = 0;
};
struct ViewBenchModule {};

// Appends a filled row for each entity to the observing list (the observer's own slot).
Element makeBenchRow(Element observer, Element recycled, const fyrne::BasicEntityHandle<0>& entity) {
  namespace gui = fyrne::gui;
  Element row = recycled.isValid() ? recycled : Element::create(observer.registry(), benchTag<"container">);
  row.setProp(gui::detail::kProp<"fillColor">, fyrne::Any(fyrne::gfx::Color4<float>{0.2f, 0.3f, 0.4f, 1.0f}));
  row.setProp(gui::detail::kProp<"entity">, fyrne::Any(entity.entity()));
  observer.children().append(row);
  return row;
}

// A 800 x 600 scrolling list of 20-point rows in a scroll box of that size under the DOM's body.
Element makeViewList(fyrne::gui::detail::Dom& dom) {
  namespace gui = fyrne::gui;
  dom.setViewport({800, 600}, 1.0f);
  Element box = dom.root().children().target().children().create(benchTag<"scrollbox">);
  box.setWidth({800, gui::Length::Unit::kPoints});
  box.setHeight({600, gui::Length::Unit::kPoints});
  Element list = box.children().create(benchTag<"list">);
  list.setWidth({800, gui::Length::Unit::kPoints});
  list.setHeight({600, gui::Length::Unit::kPoints});
  list.setProp(gui::detail::kProp<"overflow">, fyrne::Any(gui::Overflow::kScroll));
  list.setProp(gui::detail::kProp<"list.itemSize">, fyrne::Any(20.0f));
  return list;
}

// A DOM over `storage` with a 800 x 600 list of 20-point rows under its body that observes
// the storage's BenchRow entities; the rows come at the first update.
struct ObservedList {
  explicit ObservedList(fyrne::Storage& storage) : dom(fyrne::SystemContext{.storage = &storage}, &gfx) {
    namespace gui = fyrne::gui;
    list = makeViewList(dom);
    gui::ObserverElement::bindProps(gui::ElementPrototype(list, gui::GuiDb::instance().getElementType(benchTag<"list">)));
    list.setProp(gui::detail::kProp<"observer.requiredTypes">, fyrne::Any(fyrne::TypeSet{fyrne::typeInfo<BenchRow>().id}));
    list.setProp(gui::detail::kProp<"observer.factory">, fyrne::Any(gui::ObserverFactory{&makeBenchRow}));
  }
  fyrne::gui::testing::TestRenderContext gfx;
  fyrne::gui::detail::Dom dom;
  Element list;
};

// A storage of `count` BenchRow entities, with ids from 1 (0 is the root).
struct BenchRows {
  explicit BenchRows(int count) : storage(&counter) {
    for (int i = 0; i < count; ++i) {
      (void)storage.assign(storage.create(), fyrne::ComponentData<BenchRow>(BenchRow{i}));
    }
  }
  fyrne::EntityIdCounter counter{1};
  fyrne::detail::BasicStorage<fyrne::detail::StorageSignalProvider, fyrne::CriticalSection> storage{&counter};
};

void bindViewBenchTypes() {
  bindGuiEventTypes();
  fyrne::TypeDb::instance().bindModule<ViewBenchModule>("viewbench", [](fyrne::TypeDb& typeDb) {
    typeDb.registerModel<BenchRow>("BenchRow", [](fyrne::TypeBuilder<BenchRow>& t) { t.bindField<&BenchRow::value>("value"); });
  });
}

// One page down per frame (update and drawing) through a list of `count` rows that an observer
// made from storage entities, against a frame of a plain column holding only the rows in view
// (the window's 30 and one on each side), laid out again each frame. The ratio should not grow
// with the row count.
void BM_ObservedListPageDownFrame(benchmark::State& state) {
  namespace gui = fyrne::gui;
  const int count = static_cast<int>(state.range(0));
  bindViewBenchTypes();
  fyrne::debug::ProfilerUtil::setMainThread();
  BenchRows rows(count);
  ObservedList observed(rows.storage);
  observed.dom.update();
  observed.dom.update();
  if (observed.list.children().size() != count) {
    state.SkipWithError(fmt::format("the observer made {} rows of {}", observed.list.children().size(), count).c_str());
    return;
  }

  gui::testing::TestRenderContext baselineGfx;
  gui::detail::Dom baseline(fyrne::SystemContext{.storage = &rows.storage}, &baselineGfx);
  baseline.setViewport({800, 600}, 1.0f);
  Element column = baseline.root().children().create(rowType().id);
  column.setWidth({800, gui::Length::Unit::kPoints});
  column.setHeight({600, gui::Length::Unit::kPoints});
  for (int i = 0; i < 32; ++i) {
    Element row = column.children().create(benchTag<"container">);
    row.setHeight({20, gui::Length::Unit::kPoints});
    row.setProp(gui::detail::kProp<"fillColor">, fyrne::Any(fyrne::gfx::Color4<float>{0.2f, 0.3f, 0.4f, 1.0f}));
  }
  baseline.update();

  const float end = 20.0f * static_cast<float>(count) - 600.0f;
  float offset = 0;
  int frame = 0;
  std::size_t shown = 0;
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    offset = offset + 600.0f > end ? 0.0f : offset + 600.0f;
    ++frame;
    timer.run(
        [&] {
          observed.list.setScrollOffset({0, offset}, true);
          observed.dom.update();
          observed.dom.render(observed.dom.root().entity(), {0, 0}, {0, 0, 800, 600});
          shown = gui::ListElement::shownChildren(observed.list).size();
        },
        [&] {
          column.setProp(gui::detail::kProp<"paddingTop">, fyrne::Any(gui::Length{static_cast<float>(frame % 2), gui::Length::Unit::kPoints}));
          baseline.update();
          baseline.render(baseline.root().entity(), {0, 0}, {0, 0, 800, 600});
        });
  }
  if (shown > 33) {
    state.SkipWithError(fmt::format("{} rows displayed", shown).c_str());
  }
  state.counters["shown"] = static_cast<double>(shown);
}
BENCHMARK(BM_ObservedListPageDownFrame)->Arg(5000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The observer's first sync of `count` entities into rows of a list, against creating and
// appending the same rows directly.
void BM_ObserverFirstFill(benchmark::State& state) {
  namespace gui = fyrne::gui;
  const int count = static_cast<int>(state.range(0));
  bindViewBenchTypes();
  fyrne::debug::ProfilerUtil::setMainThread();
  BenchRows rows(count);
  fyrne::bench::RatioTimer timer(state);
  int made = 0;
  for (auto _ : state) {
    auto observed = std::make_unique<ObservedList>(rows.storage);
    gui::testing::TestRenderContext directGfx;
    auto direct = std::make_unique<gui::detail::Dom>(fyrne::SystemContext{.storage = &rows.storage}, &directGfx);
    const Element directList = makeViewList(*direct);
    timer.run([&] { observed->dom.update(); },
              [&] {
                fyrne::BasicEntityHandle<0> handle(fyrne::EntityId{1}, &rows.storage);
                for (int i = 0; i < count; ++i) {
                  (void)makeBenchRow(directList, Element{}, handle);
                }
              });
    made = observed->list.children().size();
    state.PauseTiming();
    observed.reset();
    direct.reset();
    state.ResumeTiming();
  }
  if (made != count) {
    state.SkipWithError(fmt::format("the observer made {} rows of {}", made, count).c_str());
  }
}
BENCHMARK(BM_ObserverFirstFill)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(fyrne::bench::iterations(3));

}  // namespace

// 500 identical 16 x 16 SVG icons drawn in one frame against 500 images showing one 16 x 16
// PNG, each set in rows in a DOM of its own over the GUI module's recording back end (textures in
// memory, draws recorded): the icons share one parsed file and one raster, so a frame of them
// should cost about what the images' frame costs. Registered last: its System freezes the type
// database.
void BM_SvgIconsAgainstImagesFrame(benchmark::State& state) {
  namespace gui = fyrne::gui;
  const int count = static_cast<int>(state.range(0));
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "fyrne-bench-icons";
  std::filesystem::create_directories(folder);
  const std::string svgPath = (folder / "icon.svg").string();
  const std::string pngPath = (folder / "icon.png").string();
  std::ofstream(svgPath) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                            "<circle cx=\"8\" cy=\"8\" r=\"7\" fill=\"#fff\"/></svg>";
  std::ofstream(pngPath, std::ios::binary) << gui::testing::solidPng(16, 16, 0xFFFFFFFF);

  // The modules bind their own types: the database starts without the earlier benchmarks' ones.
  fyrne::TypeDb::resetForTesting();
  gui::testing::RecordingGuiBackend backend;
  fyrne::System system("fyrne", true);
  fyrne::debug::ProfilerUtil::setMainThread();
  if (!system.loadModule<fyrne::core::CoreModule>()) {
    state.SkipWithError("no core module");
    return;
  }
  auto files = system.loadModule<fyrne::vfs::VfsModule>();
  if (!files) {
    state.SkipWithError("no vfs module");
    return;
  }
  (*files)->getVirtualFileSystem()->mount(fyrne::vfs::NativeFileSystem::instance());
  if (!system.loadModule<gui::GuiModule>(&backend) || !system.start()) {
    state.SkipWithError("the GUI module did not start");
    return;
  }
  fyrne::gfx::testing::RecordingRenderContext iconsContext{*backend.render};
  fyrne::gfx::testing::RecordingRenderContext imagesContext{*backend.render};
  gui::detail::Dom icons(system.context(), &iconsContext);
  gui::detail::Dom images(system.context(), &imagesContext);
  // The body wraps its rows, so that all of them are in view (50 a row, ten rows) and drawn:
  // in a column, only the first 38 would be.
  const auto fill = [&](gui::detail::Dom& dom, gui::TagId tag, const std::string& path) {
    dom.setViewport({800, 600}, 1.0f);
    Element body = dom.root().children().target();
    body.setProp(fyrne::gui::detail::kProp<"flexDirection">, fyrne::Any(gui::FlexDirection::kRow));
    body.setProp(fyrne::gui::detail::kProp<"flexWrap">, fyrne::Any(gui::FlexWrap::kWrap));
    for (int i = 0; i < count; ++i) {
      Element element = Element::create(&dom.registry(), tag);
      element.setWidth({16, gui::Length::Unit::kPoints});
      element.setHeight({16, gui::Length::Unit::kPoints});
      element.setProp(fyrne::gui::detail::kProp<"path">, fyrne::Any(fyrne::Path(path)));
      body.children().append(element);
    }
  };
  fill(icons, static_cast<gui::TagId>(fyrne::StringId{"svg"}.value), svgPath);
  fill(images, static_cast<gui::TagId>(fyrne::StringId{"img"}.value), pngPath);
  const auto frame = [](gui::detail::Dom& dom, fyrne::gfx::testing::RecordingRenderContext& context) {
    dom.update();
    dom.registry().clear<fyrne::gui::detail::Tags::Rendered>();
    dom.render(dom.root().entity(), {0, 0}, {0, 0, 800, 600});
    return context.takeDraws().size();
  };
  bool loaded = false;
  std::size_t iconDraws = 0;
  std::size_t imageDraws = 0;
  for (int tick = 0; tick < 100000 && !loaded; ++tick) {
    system.tick();
    iconDraws = frame(icons, iconsContext);
    imageDraws = frame(images, imagesContext);
    loaded = iconDraws == static_cast<std::size_t>(count) && imageDraws == static_cast<std::size_t>(count);
  }
  if (!loaded) {
    state.SkipWithError(
        fmt::format("the pictures did not load ({} icon and {} image draws of {})", iconDraws, imageDraws, count).c_str());
    return;
  }
  std::size_t textures = 0;
  for (const auto& call : backend.render->takeCalls()) {
    textures += call.kind == fyrne::gfx::testing::RecordingRenderBackend::CallKind::kCreate ? 1 : 0;
  }
  if (textures != 2) {
    state.SkipWithError("the icons or the images did not share one texture");
    return;
  }
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    timer.run([&] { benchmark::DoNotOptimize(frame(icons, iconsContext)); },
              [&] { benchmark::DoNotOptimize(frame(images, imagesContext)); });
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SvgIconsAgainstImagesFrame)->Arg(500)->UseManualTime()->Unit(benchmark::kMicrosecond);

namespace {

// Loads the core, file-system and GUI modules over the recording back end and starts the
// System; false, with the benchmark skipped, when that fails.
bool startGuiSystem(fyrne::System& system, fyrne::gui::testing::RecordingGuiBackend& backend,
                    benchmark::State& state) {
  fyrne::debug::ProfilerUtil::setMainThread();
  if (!system.loadModule<fyrne::core::CoreModule>() || !system.loadModule<fyrne::vfs::VfsModule>() ||
      !system.loadModule<fyrne::gui::GuiModule>(&backend) || !system.start()) {
    state.SkipWithError("the GUI module did not start");
    return false;
  }
  return true;
}

}  // namespace

// A keystroke in the middle of 100 KB of text in a focused multiline "textedit" (history
// recording on), with the frame that lays the text out again and draws the visible lines, and a
// Down key with its frame, each against bare hb_shape of the same text in the same font. The
// field is an element of a DOM in the started GUI module on the recording back end; the keys and
// the text arrive as the events its window hands to the focus.
void editingFrameAgainstShaping(benchmark::State& state, bool typing) {
  namespace gui = fyrne::gui;
  using gui::detail::kProp;
  std::ifstream in(FYRNE_BENCH_FONT_DEJAVU_SANS, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  fyrne::TypeDb::resetForTesting();
  gui::testing::RecordingGuiBackend backend;
  if (!backend.render->loadFont(bytes)) {
    state.SkipWithError("font not loaded");
    return;
  }
  fyrne::System system("fyrne", true);
  if (!startGuiSystem(system, backend, state)) {
    return;
  }
  fyrne::gfx::testing::RecordingRenderContext context{*backend.render};
  gui::detail::Dom dom(system.context(), &context);
  dom.setViewport({800, 600}, 1.0f);
  std::string text;
  const std::string line = "The quick brown fox jumps over the lazy dog, then naps under the old oak tree.\n";
  while (text.size() < 100 * 1024) {
    text += line;
  }
  Element field = Element::create(&dom.registry(), static_cast<gui::TagId>(fyrne::StringId{"textedit"}.value));
  field.setWidth({800, gui::Length::Unit::kPoints});
  field.setHeight({600, gui::Length::Unit::kPoints});
  field.setProp(kProp<"multiline">, fyrne::Any(true));
  field.setProp(kProp<"fontSize">, fyrne::Any(14.0F));
  field.setProp(kProp<"text">, fyrne::Any(text));
  dom.root().children().target().children().append(field);
  const auto frame = [&] {
    dom.update();
    dom.registry().clear<fyrne::gui::detail::Tags::Rendered>();
    dom.render(dom.root().entity(), {0, 0}, {0, 0, 800, 600});
    benchmark::DoNotOptimize(context.takeDraws().size());
  };
  frame();
  field.focus(false);
  const auto middle = static_cast<std::int32_t>(text.size() / 2);
  for (const auto id : {kProp<"caretPosition">, kProp<"selectionStart">, kProp<"selectionEnd">}) {
    field.setProp(id, fyrne::Any(middle));
  }
  frame();
  auto* fieldState = gui::detail::ElementImpl::getState<gui::TextEditorState>(field);
  if (fieldState == nullptr || fieldState->editor.layout().fontVariation() == nullptr ||
      !fieldState->editor.m_history.m_recording) {
    state.SkipWithError("the field has no font or no history");
    return;
  }
  hb_font_t* hbFont = fieldState->editor.layout().fontVariation()->hbFont();
  hb_buffer_t* buffer = hb_buffer_create();
  bool down = true;
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    timer.run(
        [&] {
          if (typing) {
            gui::events::TextInputEvent input;
            input.text = "x";
            field.dispatchEvent(input);
          } else {
            gui::events::KeyDownEvent key;
            key.keyCode = down ? gui::KeyCode::kDown : gui::KeyCode::kUp;
            field.dispatchEvent(key);
            down = !down;
          }
          frame();
        },
        [&] {
          hb_buffer_clear_contents(buffer);
          hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, -1);
          hb_buffer_guess_segment_properties(buffer);
          hb_shape(hbFont, buffer, nullptr, 0);
          benchmark::DoNotOptimize(hb_buffer_get_length(buffer));
        });
  }
  hb_buffer_destroy(buffer);
}

void BM_TextEditKeystrokeAgainstShaping(benchmark::State& state) { editingFrameAgainstShaping(state, true); }
BENCHMARK(BM_TextEditKeystrokeAgainstShaping)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TextEditCaretDownAgainstShaping(benchmark::State& state) { editingFrameAgainstShaping(state, false); }
BENCHMARK(BM_TextEditCaretDownAgainstShaping)->UseManualTime()->Unit(benchmark::kMillisecond);

// A list of `count` elements of a script-defined type built by a document script (each create
// function makes three children and sets four props from a table), against the same tree of
// 4 x `count` elements built with the GUI's C++ calls (Element::create, append, setProp). Both
// lists are removed and collected outside the timing.
void BM_ScriptDefinedListBuild(benchmark::State& state) {
  namespace gui = fyrne::gui;
  const int count = static_cast<int>(state.range(0));
  fyrne::TypeDb::resetForTesting();
  gui::testing::RecordingGuiBackend backend;
  fyrne::System system("fyrne", true);
  if (!startGuiSystem(system, backend, state)) {
    return;
  }
  fyrne::gfx::testing::RecordingRenderContext context{*backend.render};
  gui::detail::Dom dom(system.context(), &context);
  const auto tag = [](std::string_view name) { return static_cast<gui::TagId>(gui::detail::textId(name)); };
  const Element body = dom.root().children().target();
  const Element owner = body.children().create(tag("container"));
  auto made = Element::createScriptContext(owner);
  if (!made) {
    state.SkipWithError("no script context");
    return;
  }
  const gui::ScriptElementContext& script = (*made)->value;
  lua_State* L = script.state->L();
  const std::string setUp = R"(
P = Gui.Props
local Card = gui.bindElement("BenchCard", function(p)
  p.props = {[P.Width] = 120, [P.Height] = 40, [P.FillColor] = Color(0.2, 0.4, 0.6, 1), [P.Opacity] = 0.5}
  p.children:create("container")
  p.children:create("container")
  p.children:create("container")
end)
function buildList(owner, count)
  local list = owner.children:create("container")
  local items = list.children
  for i = 1, count do items:create(Card) end
  return list
end
)";
  if (!gui::detail::runScriptChunk(script, setUp, "bench")) {
    state.SkipWithError("the set-up script failed");
    return;
  }
  gui::detail::makeElementRef(L, owner).push(L);
  lua_setglobal(L, "benchOwner");
  const std::string build = "return buildList(benchOwner, " + std::to_string(count) + ")";

  const gui::TagId container = tag("container");
  const gui::TagId box = tag("container");
  const auto buildNative = [&] {
    const Element list = owner.children().create(container);
    const auto items = list.children();
    for (int i = 0; i < count; ++i) {
      Element card = items.create(container);
      card.setProp(gui::detail::kProp<"width">, fyrne::Any(gui::Length{120, gui::Length::Unit::kPoints}));
      card.setProp(gui::detail::kProp<"height">, fyrne::Any(gui::Length{40, gui::Length::Unit::kPoints}));
      card.setProp(gui::detail::kProp<"fillColor">, fyrne::Any(fyrne::gfx::Color4<float>{0.2f, 0.4f, 0.6f, 1}));
      card.setProp(gui::detail::kProp<"opacity">, fyrne::Any(0.5f));
      const auto parts = card.children();
      parts.create(box);
      parts.create(box);
      parts.create(box);
    }
  };
  bool complete = true;
  std::string failure;
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    timer.run(
        [&] {
          fyrne::Result<fyrne::script::ScriptRef> list = fyrne::script::runScript(L, build, "bench");
          if (!list) {
            failure = list.error().message();
          }
          complete = complete && list.hasValue();
        },
        buildNative);
    const auto lists = owner.children();
    complete = complete && lists.back().children().front().children().size() == 3;
    complete = complete && lists.size() == 2 && lists.front().children().size() == count &&
               lists.front().children().front().children().size() == 3;
    lists.clear();
    dom.update();
    dom.update();
    dom.update();
  }
  if (!complete) {
    failure += " lists " + std::to_string(owner.children().size());
    state.SkipWithError(("the lists were not built whole: " + failure).c_str());
  }
  state.SetItemsProcessed(state.iterations() * count * 4);
}
BENCHMARK(BM_ScriptDefinedListBuild)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
