#include "app/gui/CardGridElement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "app/gui/CardGridLayout.h"
#include "fyrne/Any.h"
#include "fyrne/Assert.h"
#include "fyrne/Logger.h"
#include "fyrne/gui/GuiEnums.h"
#include "fyrne/gui/GuiValueText.h"
#include "fyrne/gui/Length.h"
#include "fyrne/gui/NativeElementKind.h"
#include "fyrne/gui/events/ElementScrollEvent.h"

namespace qeth::app::gui {

namespace {

using fyrne::Any;
using fyrne::gui::Display;
using fyrne::gui::Element;
using fyrne::gui::FlexWrap;
using fyrne::gui::Length;
using fyrne::gui::PropId;
using fyrne::gui::detail::kProp;
using Vec2 = fyrne::gfx::Vector2<float>;
using Size = fyrne::gfx::Vector2<int>;

constexpr PropId kItemSizeProp = kProp<"qeth.cardGrid.itemSize">;
constexpr PropId kItemCountProp = kProp<"qeth.itemCount">;
constexpr int kDefaultItemSide = 256;

// Extent of `count` cells of `side` with `gap` between neighbours.
long long extent(long long count, int side, int gap) {
  return count * side + std::max(count - 1, 0LL) * gap;
}

// A float quotient as an index, clamped to [low, high] before it becomes an integer.
int clampedIndex(double value, int low, int high) {
  if (std::isnan(value)) {
    return low;
  }
  return static_cast<int>(std::clamp(value, static_cast<double>(low), static_cast<double>(high)));
}

}  // namespace

// The per-element state of a card grid, made on first use and gone with the element.
struct CardGridElementState {
  // A shown child and its index when it was last shown: the index is checked with one lookup
  // (the slot's child at it) instead of a search through all children.
  struct Shown {
    Element child;
    int index = 0;
  };

  explicit CardGridElementState(const Element& owner) : element(owner) {}

  Element element;
  int m_itemsPerRow = 1;
  int cellWidth = kDefaultItemSide;
  int cellHeight = kDefaultItemSide;
  int itemWidth = kDefaultItemSide;
  int itemHeight = kDefaultItemSide;
  int gap = 0;
  // The left and right paddings the cell width and the count per row were worked out with.
  float paddings = 0;
  // Few entries (the cells in view), so a vector searched by element does.
  std::vector<Shown> shown;
  std::shared_ptr<spdlog::logger> logger = fyrne::getLogger("app.gui.cardgrid");
  bool wrap = false;
  bool needsResize = true;

  Element::Slot slot() const { return element.children(); }
  int itemCount() const {
    const Element::Slot children = slot();
    return children.valid() ? children.size() : 0;
  }
  int rowPitch() const { return cellHeight + gap; }
  int columnPitch() const { return cellWidth + gap; }
  // The grid's paddings: the cells start inside them and the scrollable content ends beyond them,
  // so a scroll box draws its rows up to its own edges while they rest inside the paddings.
  Vec2 paddingStart() const { return element.isValid() ? element.getTransform().paddingRect.xy : Vec2{}; }
  Vec2 paddingExtent() const {
    if (!element.isValid()) {
      return {};
    }
    const auto& state = element.getTransform();
    return {state.size.x - state.paddingRect.wh.x, state.size.y - state.paddingRect.wh.y};
  }

  int itemsPerRowFor(float width) const { return cardGridItemsPerRow(width, cellWidth, gap, wrap); }

  // The child's index in the grid; -1 when it is no longer a child.
  int indexOf(const Shown& entry) const {
    if (!entry.child.isValid() || entry.child.parent() != element) {
      return -1;
    }
    const Element::Slot children = slot();
    return children.at(entry.index) == entry.child ? entry.index : entry.child.indexInParent();
  }
  int indexOf(const Element& child) const {
    const auto it = std::find_if(shown.begin(), shown.end(), [&](const Shown& entry) { return entry.child == child; });
    if (it != shown.end()) {
      return indexOf(*it);
    }
    return child.isValid() && child.parent() == element ? child.indexInParent() : -1;
  }

  static void setDisplay(Element child, Display display) {
    if (child.getProp(kProp<"display">).tryConvert<Display>() != display) {
      child.setProp(kProp<"display">, Any(display));
    }
  }

  void showItem(int index) {
    const Element::Slot children = slot();
    if (index < 0 || !children.valid() || index >= children.size()) {
      return;
    }
    Element child = children.at(index);
    FYRNE_ASSERT(child.isValid(), "child");
    setDisplay(child, Display::kFlex);
    const auto it = std::find_if(shown.begin(), shown.end(), [&](const Shown& entry) { return entry.child == child; });
    if (it == shown.end()) {
      shown.push_back({child, index});
    } else {
      it->index = index;
    }
    child.invalidateLayout();
  }

  void updateVisibleItems(Vec2 scroll) {
    const int count = itemCount();
    const double pitch = rowPitch();
    const double top = static_cast<double>(scroll.y) - paddingStart().y;
    const double height = element.isValid() ? element.getLayoutRect().wh.y : 0.0;
    FYRNE_ASSERT(m_itemsPerRow > 0, "m_itemsPerRow > 0");
    // The row range in view, clamped to the rows that exist so that an odd scroll offset or
    // height walks no more than the children.
    const int rows = (count + m_itemsPerRow - 1) / m_itemsPerRow;
    const int firstRow = clampedIndex(std::floor(top / pitch), 0, rows);
    const int endRow = clampedIndex(std::ceil((height + top) / pitch), firstRow, rows);
    const int first = std::min(firstRow * m_itemsPerRow, count);
    const int last = std::min(endRow * m_itemsPerRow, count);

    // Children that left the view, left the grid or were destroyed go from the list; those
    // still in the grid are hidden.
    std::erase_if(shown, [&](const Shown& entry) {
      if (!entry.child.isValid()) {
        return true;
      }
      const int index = indexOf(entry);
      if (index >= first && index < last) {
        return false;
      }
      if (index >= 0) {
        FYRNE_ASSERT(index < count);
        setDisplay(entry.child, Display::kNone);
      }
      return true;
    });
    for (int index = first; index < last; ++index) {
      showItem(index);
    }
  }

  void warnUnusable(const std::string& what, const std::string& value, const std::string& fallback) const {
    logger->warn("card grid \"{}\": the {} {} is not usable; it counts as {}", element.id(), what, value, fallback);
  }
};

namespace {

using State = CardGridElementState;

State& stateOf(const Element& element) {
  return fyrne::gui::detail::ElementImpl::getOrCreateState<State>(element);
}

Vec2 scrollOf(const Element& element) { return element.isValid() ? element.getScrollOffset() : Vec2{}; }

}  // namespace

void CardGridElement::create(const fyrne::gui::ElementPrototype& prototype, fyrne::gui::detail::GuiEntity) {
  fyrne::gui::ElementPrototype::Layouter layouter;
  layouter.isFlexContainer = false;
  layouter.measure = &CardGridElement::measure;
  layouter.overflowRect = &CardGridElement::contentBounds;
  layouter.layoutChildren = &CardGridElement::layout;
  layouter.placeChild = &CardGridElement::positionChild;
  layouter.childAt = &CardGridElement::childAt;
  prototype.setLayouter(layouter);

  fyrne::gui::detail::connectPropChanged<&CardGridElement::onItemSizeChanged>(prototype, kItemSizeProp);
  fyrne::gui::detail::connectPropChanged<&CardGridElement::onGapChanged>(prototype, kProp<"gap">);
  fyrne::gui::detail::connectPropChanged<&CardGridElement::onFlexWrapChanged>(prototype, kProp<"flexWrap">);

  auto appended = prototype.onChildAppended();
  appended.disconnect<&CardGridElement::onChildAppended>();
  appended.connect<&CardGridElement::onChildAppended>();

  fyrne::gui::detail::EventSignals::connectHandler<fyrne::gui::events::ElementScrollEvent>(prototype.element(),
                                                                                          &CardGridElement::onScroll);
}

std::optional<Vec2> CardGridElement::measure(Element element, std::optional<float> width, bool,
                                             std::optional<float> height, bool heightExact) {
  const State& state = stateOf(element);
  const int count = state.itemCount();
  double w = 0;
  if (width.has_value()) {
    w = state.wrap ? static_cast<double>(extent(state.itemsPerRowFor(*width), state.cellWidth, state.gap)) : *width;
  } else {
    w = state.wrap ? static_cast<double>(extent(count, state.cellWidth, state.gap)) : state.cellWidth;
  }
  double h = 0;
  if (height.has_value() && heightExact) {
    h = *height;
  } else {
    const long long perRow = state.itemsPerRowFor(static_cast<float>(w));
    h = static_cast<double>(extent((count + perRow - 1) / perRow, state.cellHeight, state.gap));
  }
  return Vec2{static_cast<float>(w), static_cast<float>(h)};
}

fyrne::gfx::Rect<float> CardGridElement::contentBounds(Element element, Vec2) {
  const State& state = stateOf(element);
  const int count = state.itemCount();
  if (count == 0) {
    return {};
  }
  FYRNE_ASSERT(state.m_itemsPerRow > 0, "m_itemsPerRow > 0");
  const long long rows = (count + state.m_itemsPerRow - 1) / state.m_itemsPerRow;
  const Vec2 padding = state.paddingExtent();
  return {{0, 0},
          {static_cast<float>(extent(state.m_itemsPerRow, state.cellWidth, state.gap)) + padding.x,
           static_cast<float>(extent(rows, state.cellHeight, state.gap)) + padding.y}};
}

void CardGridElement::layout(Element element, std::uint32_t changes) {
  State& state = stateOf(element);
  const float paddings = state.paddingExtent().x;
  if (state.needsResize || (changes & fyrne::gui::detail::TransformState::kWidthChanged) != 0 ||
      paddings != state.paddings) {
    state.paddings = paddings;
    if (state.wrap) {
      state.cellWidth = state.itemWidth;
    } else {
      const float inner = element.isValid() ? element.getTransform().borderRect.wh.x - paddings : 0.0f;
      // At least one point, so that the column pitch stays positive.
      state.cellWidth = std::max(clampedIndex(std::trunc(inner), 0, std::numeric_limits<int>::max() / 2), 1);
    }
    state.m_itemsPerRow = state.itemsPerRowFor(element.isValid() ? element.getLayoutRect().wh.x - paddings : 0.0f);
    state.needsResize = false;
  }
  state.updateVisibleItems(scrollOf(element));
  element.setProp(kItemCountProp, Any(static_cast<std::int32_t>(state.itemCount())));
}

fyrne::gui::ElementPrototype::Layouter::ChildPlacement CardGridElement::positionChild(Element grid, Element child) {
  const State& state = stateOf(grid);
  const int index = std::min(std::max(state.indexOf(child), 0), state.itemCount());
  FYRNE_ASSERT(state.m_itemsPerRow > 0, "m_itemsPerRow > 0");
  fyrne::gui::ElementPrototype::Layouter::ChildPlacement placement;
  const Vec2 start = state.paddingStart();
  placement.position = {start.x + static_cast<float>((index % state.m_itemsPerRow) * state.columnPitch()),
                        start.y + static_cast<float>((index / state.m_itemsPerRow) * state.rowPitch())};
  placement.width = static_cast<float>(state.cellWidth);
  placement.height = static_cast<float>(state.cellHeight);
  return placement;
}

Element CardGridElement::childAt(Element grid, Vec2 point) {
  const State& state = stateOf(grid);
  const Vec2 start = state.paddingStart();
  point = {point.x - start.x, point.y - start.y};
  if (!std::isfinite(point.x) || !std::isfinite(point.y) || point.x < 0 || point.y < 0) {
    return {};
  }
  const int row = clampedIndex(std::trunc(point.y), 0, std::numeric_limits<int>::max()) / state.rowPitch();
  const int column = clampedIndex(std::trunc(point.x), 0, std::numeric_limits<int>::max()) / state.columnPitch();
  if (column >= state.m_itemsPerRow) {
    return {};
  }
  const long long index = static_cast<long long>(row) * state.m_itemsPerRow + column;
  return index < state.itemCount() ? state.slot().at(static_cast<int>(index)) : Element{};
}

void CardGridElement::onItemSizeChanged(Element element, PropId) {
  State& state = stateOf(element);
  const Any& value = fyrne::gui::detail::propOrDefault(element, kItemSizeProp);
  Size size = value.tryConvert<Size>().value_or(Size{kDefaultItemSide, kDefaultItemSide});
  // A cell below one point would make the pitches 0 with no gap, and the divisions of the
  // visible range and the hit test meaningless.
  if (size.x < 1 || size.y < 1) {
    state.warnUnusable("item size", fmt::format("{} x {}", size.x, size.y), "at least 1 x 1");
    size = {std::max(size.x, 1), std::max(size.y, 1)};
  }
  state.itemWidth = size.x;
  state.itemHeight = size.y;
  state.cellHeight = size.y;
  if (state.wrap) {
    state.cellWidth = size.x;
  }
  // Other cells fit a row now: the count per row is worked out again at the next pass.
  state.needsResize = true;
  element.invalidateLayout();
}

void CardGridElement::onGapChanged(Element element, PropId) {
  State& state = stateOf(element);
  const Length gap = fyrne::gui::detail::propOrDefault(element, kProp<"gap">)
                         .tryConvert<Length>()
                         .value_or(Length{0, Length::Unit::kPoints});
  // A gap comes from documents, styles and scripts: one in another unit, or not a distance,
  // counts as none rather than ending the program.
  if (gap.unit != Length::Unit::kPoints || !std::isfinite(gap.value) || gap.value < 0 ||
      gap.value > static_cast<float>(std::numeric_limits<int>::max() / 4)) {
    state.warnUnusable("gap", fyrne::gui::toString(gap), "0 points");
    state.gap = 0;
  } else {
    state.gap = static_cast<int>(std::round(gap.value));
  }
  state.needsResize = true;
  element.invalidateLayout();
}

void CardGridElement::onFlexWrapChanged(Element element, PropId) {
  State& state = stateOf(element);
  const FlexWrap wrap = fyrne::gui::detail::propOrDefault(element, kProp<"flexWrap">)
                            .tryConvert<FlexWrap>()
                            .value_or(FlexWrap::kNoWrap);
  state.wrap = wrap == FlexWrap::kWrap;
  state.needsResize = true;
  if (state.wrap) {
    state.cellWidth = state.itemWidth;
    state.cellHeight = state.itemHeight;
  }
  element.invalidateLayout();
}

void CardGridElement::onChildAppended(Element grid, Element child, int) {
  State::setDisplay(child, Display::kNone);
  FYRNE_ASSERT(grid.isLayoutDirty(), "self.isLayoutDirty()");
}

void CardGridElement::onScroll(const Element& element, const fyrne::gui::events::ElementScrollEvent&) {
  stateOf(element).updateVisibleItems(scrollOf(element));
}

std::vector<Element> CardGridElement::shownChildren(const Element& element) {
  std::vector<Element> children;
  if (const auto* state = fyrne::gui::detail::ElementImpl::getState<State>(element)) {
    for (const auto& entry : state->shown) {
      children.push_back(entry.child);
    }
  }
  return children;
}

}  // namespace qeth::app::gui
