/*
 * Places children one after another along a main axis and displays just those near the scrolled
 * window. Handlers for props, children and scrolling update one state per element; whatever spoils
 * the summed offsets lowers m_validCount and invalidates the layout. The next measure or layout
 * sums again, then layoutChanged picks the window and childLayout gives each shown child its
 * place. Sizes the children end up with come back through childLayoutChanged, which may ask for
 * another layout until the sums agree. With a fixed item size, offsets are plain products and the
 * sums are not used.
 */
#include "elements/ListElement.h"

#include <fyrne/Assert.h>
#include <fyrne/DenseMap.h>
#include <fyrne/Logger.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/GuiValueText.h>
#include <fyrne/gui/Length.h>
#include <fyrne/gui/detail/ElementImpl.h>
#include <fyrne/gui/events/ElementScrollEvent.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "registry/DomNodeState.h"
#include "fyrne/gui/EventSignals.h"
#include "fyrne/gui/PropChangedConnection.h"
#include "fyrne/gui/PropNames.h"
#include "fyrne/gui/PropOrDefault.h"
#include "registry/Tags.h"
#include "fyrne/gui/TransformState.h"

namespace fyrne::gui {

namespace {

using detail::ElementImpl;
using detail::kProp;
using detail::TransformState;

constexpr std::uint32_t kWidthChanged = TransformState::kWidthChanged;
constexpr std::uint32_t kHeightChanged = TransformState::kHeightChanged;
constexpr std::uint32_t kXChanged = TransformState::kXChanged;
constexpr std::uint32_t kYChanged = TransformState::kYChanged;

std::uint32_t keyOf(const Element& child) { return static_cast<std::uint32_t>(child.entity()); }

// The list hides every child outside its window with "display" none.
bool hidden(const Element& child) {
  return child.isValid() && child.registry()->any_of<detail::Tags::Undisplayed>(child.entity());
}

}  // namespace

// The per-element state of a list, made on first use and gone with the element.
struct ListElementState {
  explicit ListElementState(const Element& element) : m_element(element) {}

  Element m_element;
  // When set, each child gets this main size and offsets are products. When empty, the sizes in
  // m_itemMainSizes are summed.
  std::optional<float> m_itemSize;
  // Counts only while m_crossFromContent is true; it then replaces the search for the largest
  // child.
  std::optional<float> m_itemCrossSize;
  float m_gap = 0;
  FlexDirection m_direction = FlexDirection::kColumn;
  // True for any alignment but stretch: the cross size then comes from the items, and childLayout
  // leaves the children's cross size open.
  bool m_crossFromContent = false;
  // Few entries (the rows in view), so a vector searched by element does.
  std::vector<Element> m_shownChildren;
  // The child index each shown child had when it was last shown: the placement and change
  // callbacks check it with one lookup instead of a search through all children.
  DenseMap<std::uint32_t, int> m_shownIndices{8};
  // The child that gave m_crossSize. While it remains a child, updateCrossSize does not search
  // again; clearing it forces a search.
  Element m_maxCrossChild;
  float m_crossSize = 0;
  // Last known main size of each child, by the child's entity.
  DenseMap<std::uint32_t, float> m_itemMainSizes{8};
  // Entry i: where child i + 1 starts (the sizes and gaps of children 0..i).
  std::vector<float> m_bottomEdgeCache;
  // How many leading entries of m_bottomEdgeCache can be relied on. A change at child i lowers it
  // to at most i, since entry i and all later ones contain that child's size.
  int m_validCount = 0;
  std::shared_ptr<spdlog::logger> m_logger = getLogger("gui.elements.list");

  bool horizontal() const { return m_direction == FlexDirection::kRow; }
  float mainOf(gfx::Vector2<float> v) const { return horizontal() ? v.x : v.y; }
  float crossOf(gfx::Vector2<float> v) const { return horizontal() ? v.y : v.x; }
  Element::Slot slot() const { return m_element.children(); }
  int childCount() const { return slot().size(); }
  gfx::Vector2<float> ownSize() const { return m_element.isValid() ? m_element.getRect().wh : gfx::Vector2<float>{}; }

  // Where item i starts. An index of 0 or less, including the -1 of indexOf, gives 0, and one past
  // the end gives the end of the last item with its gap. With items of 20 and a gap of 4, item 3
  // starts at 72.
  float itemOffset(int i) const {
    const int idx = std::min(i, childCount());
    if (idx <= 0) {
      return 0;
    }
    if (m_itemSize) {
      return (m_gap + *m_itemSize) * static_cast<float>(idx);
    }
    // The sums do not reach this item yet; it gets 0 rather than an outdated entry until
    // updateEdgeCache has run.
    if (m_validCount < idx) {
      return 0;
    }
    FYRNE_ASSERT(static_cast<int>(m_bottomEdgeCache.size()) >= idx,
                 "static_cast<int>(m_bottomEdgeCache.size()) >= idx");
    return m_bottomEdgeCache[static_cast<std::size_t>(idx - 1)];
  }

  // A fixed item size needs no sums: every offset is a product.
  void updateEdgeCache() {
    if (m_itemSize) {
      return;
    }
    const Element::Slot children = slot();
    const int n = children.size();
    if (static_cast<int>(m_bottomEdgeCache.size()) < n) {
      m_bottomEdgeCache.resize(static_cast<std::size_t>(n));
    }
    if (m_validCount < 0 || m_validCount >= n) {
      return;
    }
    float sum = m_validCount < 1 ? 0.0f : m_bottomEdgeCache[static_cast<std::size_t>(m_validCount - 1)];
    for (int i = m_validCount; i < n; ++i) {
      sum += m_gap + m_itemMainSizes[keyOf(children.at(i))];
      m_bottomEdgeCache[static_cast<std::size_t>(i)] = sum;
    }
    m_validCount = n;
  }

  // Between fixed-size items only the gap's whole points count, in integers (the item offsets
  // use the exact gap); measured items count the gap after the last one too.
  float contentLength() const {
    const int n = childCount();
    if (n == 0) {
      return 0;
    }
    if (m_itemSize) {
      const long long wholeGap = static_cast<long long>(m_gap);
      return static_cast<float>(wholeGap * std::max(n - 1, 0)) + static_cast<float>(n) * *m_itemSize;
    }
    const int m = std::min(m_validCount, n);
    if (m < 1) {
      return 1;
    }
    return std::max(m_bottomEdgeCache[static_cast<std::size_t>(m - 1)], 1.0f);
  }

  // Whether the cross size changed.
  bool recomputeCrossSize() {
    if (!m_crossFromContent || m_itemCrossSize) {
      const float c = !m_crossFromContent ? crossOf(ownSize()) : *m_itemCrossSize;
      if (!(c == m_crossSize)) {
        m_crossSize = c;
        return true;
      }
      return false;
    }
    // Looks at all children. The first of several equally large ones is kept, and if none is
    // larger than 0 no child is remembered, so updateCrossSize searches again next time.
    float best = 0;
    Element bestChild;
    for (const Element& child : slot()) {
      const float d = child.isValid() ? crossOf(child.getLayoutRect().wh) : 0.0f;
      if (d > best) {
        best = d;
        bestChild = child;
      }
    }
    if (bestChild.entity() == m_maxCrossChild.entity() && best == m_crossSize) {
      return false;
    }
    m_maxCrossChild = bestChild;
    m_crossSize = best;
    return true;
  }

  // Avoids the search through all children as long as the largest one is still in the list;
  // childLayoutChanged tracks growing and shrinking in the meantime.
  void updateCrossSize() {
    if (m_crossFromContent && isChild(m_maxCrossChild)) {
      return;
    }
    (void)recomputeCrossSize();
  }

  // Child indices from the first up to, but not including, the second. They may be negative or lie
  // past the last child, so callers have to check them; {-1, -1} means none. Fixed steps of 24
  // with a window from 100 to 160 give {3, 7}: items 3 to 6, where item 3 is a spare before the
  // window.
  std::pair<int, int> visibleRange(gfx::Vector2<float> scrollOffset) const {
    const float start = mainOf(scrollOffset);
    const float stop = start + mainOf(ownSize());
    const int n = childCount();
    if (m_itemSize) {
      const float s = m_gap + *m_itemSize;
      // A step of 0 or less (or a NaN) has no item anywhere; the quotients are clamped to the
      // children before they become integers.
      if (!(s > 0.0f) || !std::isfinite(start) || !std::isfinite(stop)) {
        return {-1, -1};
      }
      const auto clampIndex = [n](double v) { return static_cast<int>(std::clamp(v, -1.0, static_cast<double>(n) + 1.0)); };
      return {clampIndex(std::trunc(static_cast<double>(start) / s - 1.0)),
              clampIndex(std::trunc(static_cast<double>(stop) / s + 1.0))};
    }
    const int m = std::min(m_validCount, n);
    if (m <= 0) {
      return {-1, -1};
    }
    int first = -1;
    int end = -1;
    // The first item in the window opens the range with one spare on either side, and each further
    // one extends it. With sums 15, 40, 75 and a window from 20 to 50, item 1 gives {0, 3} and
    // item 2 makes it {0, 4}; index 3 has no child and is skipped by showItem.
    for (int i = 0; i < m; ++i) {
      const float childStart = i == 0 ? 0.0f : m_bottomEdgeCache[static_cast<std::size_t>(i - 1)];
      // Starts grow with the index, so once an item starts at or after the window's end the rest
      // need no look.
      if (!(stop > childStart)) {
        break;
      }
      if (m_bottomEdgeCache[static_cast<std::size_t>(i)] >= start) {
        if (first == -1 && end == -1) {
          first = i - 1;
          end = i + 2;
        } else {
          ++end;
        }
      }
    }
    return {first, end};
  }

  // Whether the element is one of the list's children. The DOM parent counts: children appended
  // through an owner's slot (a table's rows) have the owner as their logical parent.
  bool isChild(const Element& child) const {
    return child.isValid() && detail::domParentOf(*child.registry(), child.entity()) == m_element.entity();
  }

  // The child's index among the list's children; -1 when it is not a child.
  int indexOf(const Element& child) const {
    // The remembered index holds only if that child still sits there; inserting or removing an
    // earlier child shifts it, and then the parent is asked.
    if (auto it = m_shownIndices.find(keyOf(child)); it != m_shownIndices.end() && slot().at(it->second) == child) {
      return it->second;
    }
    return isChild(child) ? child.indexInParent() : -1;
  }

  // Writes only on a difference, so a child that stays in view gets no property change with each
  // scroll. A child without a readable value counts as different.
  void setDisplay(Element child, Display display) {
    const std::optional<Display> current = child.getProp(kProp<"display">).tryConvert<Display>();
    if (current != display) {
      child.setProp(kProp<"display">, Any(display));
    }
  }

  void showItem(int i) {
    const Element::Slot children = slot();
    // visibleRange reaches past both ends on purpose, so indices without a child are normal here.
    if (i < 0 || !children.valid() || i >= children.size()) {
      return;
    }
    Element child = children.at(i);
    FYRNE_ASSERT(child.isValid(), "child");
    setDisplay(child, Display::kFlex);
    if (std::find(m_shownChildren.begin(), m_shownChildren.end(), child) == m_shownChildren.end()) {
      m_shownChildren.push_back(child);
    }
    // Renewed for children already shown too, as their index may have shifted since.
    m_shownIndices[keyOf(child)] = i;
    // Also needed for a child that was already in view: its offset may have changed, and
    // childLayout hands out the new one.
    child.invalidateLayout();
  }

  void updateVisibleChildren(gfx::Vector2<float> scrollOffset) {
    const auto [first, end] = visibleRange(scrollOffset);
    // Collected first, because erasing from m_shownChildren while looping over it would invalidate
    // the loop. With the range {-1, -1} every shown child leaves.
    std::vector<Element> leaving;
    for (const Element& shown : m_shownChildren) {
      const int index = indexOf(shown);
      if (index < 0 || index < first || index >= end) {
        leaving.push_back(shown);
      }
    }
    for (const Element& gone : leaving) {
      // A child that has been removed or moved to another parent is merely forgotten; its display
      // is no longer the list's to set.
      if (isChild(gone)) {
        setDisplay(gone, Display::kNone);
      }
      std::erase(m_shownChildren, gone);
      m_shownIndices.erase(keyOf(gone));
    }
    for (int i = first; i < end; ++i) {
      showItem(i);
    }
  }
};

namespace {

ListElementState& stateOf(const Element& element) { return ElementImpl::getOrCreateState<ListElementState>(element); }

gfx::Vector2<float> scrollOffsetOf(const Element& element) {
  return element.isValid() ? element.getScrollOffset() : gfx::Vector2<float>{};
}

void onDirectionChanged(Element element, PropId) {
  auto& state = stateOf(element);
  state.m_direction = detail::propOrDefault(element, kProp<"flexDirection">)
                          .tryConvert<FlexDirection>()
                          .value_or(FlexDirection::kColumn);
  // The entries were summed along the former axis, so none of them can be kept.
  state.m_validCount = 0;
  element.invalidateLayout();
}

void onAlignItemsChanged(Element element, PropId) {
  auto& state = stateOf(element);
  const FlexAlign align =
      detail::propOrDefault(element, kProp<"alignItems">).tryConvert<FlexAlign>().value_or(FlexAlign::kStretch);
  state.m_crossFromContent = align != FlexAlign::kStretch;
  // The remembered child belongs to the former alignment; without it the next updateCrossSize
  // searches again if the items decide the cross size.
  state.m_maxCrossChild = {};
  state.m_validCount = 0;
  element.invalidateLayout();
}

void onItemSizeChanged(Element element, PropId) {
  auto& state = stateOf(element);
  // No default is taken: a missing or unconvertible value leaves the size empty and puts the list
  // into measured mode.
  state.m_itemSize = element.getProp(kProp<"list.itemSize">).tryConvert<float>();
  state.m_validCount = 0;
  element.invalidateLayout();
}

void onItemCrossSizeChanged(Element element, PropId) {
  auto& state = stateOf(element);
  state.m_itemCrossSize = element.getProp(kProp<"list.itemCrossSize">).tryConvert<float>();
  // m_validCount stays as it is, since the sums along the main axis do not depend on the cross
  // size.
  state.m_maxCrossChild = {};
  element.invalidateLayout();
}

// The gap is a distance in points; a length in another unit (a percentage, say) has nothing to
// refer to along a virtual axis, so it counts as no gap.
void onGapChanged(Element element, PropId) {
  auto& state = stateOf(element);
  const Length gap = detail::propOrDefault(element, kProp<"gap">).tryConvert<Length>().value_or(Length{0, Length::Unit::kPoints});
  if (gap.unit == Length::Unit::kPoints) {
    state.m_gap = gap.value;
  } else {
    state.m_logger->warn("the gap \"{}\" of list \"{}\" is not in points; it counts as 0", toString(gap), element.id());
    state.m_gap = 0;
  }
  state.m_validCount = 0;
  element.invalidateLayout();
}

void onChildInserted(Element self, Element child, int index) {
  auto& state = stateOf(self);
  // New children start hidden and appear only when updateVisibleChildren finds them in the window,
  // which keeps a long list from displaying everything at once.
  state.setDisplay(child, Display::kNone);
  // The child's own layout is needed only if the list takes a size from it; with both sizes given
  // it is not requested here.
  if (!state.m_itemSize || (state.m_crossFromContent && !state.m_itemCrossSize)) {
    child.invalidateLayout();
  }
  state.m_itemMainSizes[keyOf(child)] = child.isValid() ? state.mainOf(child.getLayoutRect().wh) : 0.0f;
  // Inserting at 2 with 5 valid sums keeps the first 2; the later entries now belong to shifted
  // children.
  state.m_validCount = std::min(state.m_validCount, index);
  self.invalidateLayout();
}

// m_shownChildren is left alone: the next updateVisibleChildren drops the child because indexOf no
// longer finds it, and drawnChildren skips it until then. If it was the largest child,
// updateCrossSize notices that it is gone.
void onChildRemoved(Element self, Element child, int index) {
  auto& state = stateOf(self);
  state.m_itemMainSizes.erase(keyOf(child));
  state.m_validCount = std::min(state.m_validCount, index);
  self.invalidateLayout();
}

// Scrolling changes neither the sums nor the list's size, so only the window moves and the list's
// own layout is not invalidated here.
void onScroll(const Element& element, const events::ElementScrollEvent&) {
  stateOf(element).updateVisibleChildren(scrollOffsetOf(element));
}

}  // namespace

void ListElement::create(const ElementPrototype& prototype, detail::GuiEntity) {
  ElementPrototype::Layouter layouter;
  layouter.measure = &ListElement::measure;
  layouter.overflowRect = &ListElement::contentBounds;
  layouter.layoutChildren = &ListElement::layoutChanged;
  layouter.placeChild = &ListElement::childLayout;
  layouter.childLayoutChanged = &ListElement::childLayoutChanged;
  layouter.childAt = &ListElement::childAt;
  layouter.drawnChildren = &ListElement::drawnChildren;
  prototype.setLayouter(layouter);

  detail::connectPropChanged<&onDirectionChanged>(prototype, kProp<"flexDirection">);
  detail::connectPropChanged<&onAlignItemsChanged>(prototype, kProp<"alignItems">);
  detail::connectPropChanged<&onItemSizeChanged>(prototype, kProp<"list.itemSize">);
  detail::connectPropChanged<&onItemCrossSizeChanged>(prototype, kProp<"list.itemCrossSize">);
  detail::connectPropChanged<&onGapChanged>(prototype, kProp<"gap">);

  // Disconnecting first keeps a repeated set-up of the same prototype from calling the handler
  // twice per child.
  auto appended = prototype.onChildAppended();
  appended.disconnect<&onChildInserted>();
  appended.connect<&onChildInserted>();
  auto removed = prototype.onChildRemoved();
  removed.disconnect<&onChildRemoved>();
  removed.connect<&onChildRemoved>();

  detail::EventSignals::connectHandler<events::ElementScrollEvent>(prototype.element(), &onScroll);
}

// Refers to the live vector in the order the children came into view. Showing or hiding items
// changes it, so take a copy before anything that scrolls or lays out the list.
const std::vector<Element>& ListElement::shownChildren(const Element& element) {
  static const std::vector<Element> kNone;
  const auto* state = ElementImpl::getState<ListElementState>(element);
  return state != nullptr ? state->m_shownChildren : kNone;
}

std::optional<gfx::Vector2<float>> ListElement::measure(Element element, std::optional<float> width, bool widthExact,
                                                        std::optional<float> height, bool heightExact) {
  auto& state = stateOf(element);
  state.updateEdgeCache();
  state.updateCrossSize();
  const float mainLength = state.contentLength();
  // Only an exact bound replaces the content's size. A bound of 200 that is not exact, with
  // content 300 long, still gives 300.
  const auto pick = [](std::optional<float> bound, bool exact, float fallback) {
    return bound && exact ? *bound : fallback;
  };
  if (state.horizontal()) {
    return gfx::Vector2<float>{pick(width, widthExact, mainLength), pick(height, heightExact, state.m_crossSize)};
  }
  return gfx::Vector2<float>{pick(width, widthExact, state.m_crossSize), pick(height, heightExact, mainLength)};
}

gfx::Rect<float> ListElement::contentBounds(Element element, gfx::Vector2<float>) {
  auto& state = stateOf(element);
  state.updateCrossSize();
  const float mainLength = state.contentLength();
  if (state.horizontal()) {
    return {{0, 0}, {mainLength, state.m_crossSize}};
  }
  return {{0, 0}, {state.m_crossSize, mainLength}};
}

// The sums have to be current before the window is chosen, because visibleRange searches them;
// with outdated sums it would see only the leading items.
void ListElement::layoutChanged(Element element, std::uint32_t) {
  auto& state = stateOf(element);
  state.updateEdgeCache();
  state.updateCrossSize();
  state.updateVisibleChildren(scrollOffsetOf(element));
}

ElementPrototype::Layouter::ChildPlacement ListElement::childLayout(Element list, Element child) {
  // A hidden child is laid out once more as it goes; it needs no place (and finding its index
  // would search all the children).
  if (hidden(child)) {
    return {};
  }
  auto& state = stateOf(list);
  const float offset = state.itemOffset(state.indexOf(child));
  const gfx::Vector2<float> own = state.ownSize();
  ElementPrototype::Layouter::ChildPlacement placement;
  if (state.horizontal()) {
    placement.position = {offset, 0};
    // An empty size leaves the child to find its own, which then returns through
    // childLayoutChanged. Along the cross axis, stretching imposes the list's own size instead.
    placement.width = state.m_itemSize;
    if (!state.m_crossFromContent) {
      placement.height = own.y;
    }
  } else {
    placement.position = {0, offset};
    placement.height = state.m_itemSize;
    if (!state.m_crossFromContent) {
      placement.width = own.x;
    }
  }
  return placement;
}

void ListElement::childLayoutChanged(Element list, Element child, std::uint32_t changes) {
  // A child the list has just hidden reports its collapse: its last shown size stays.
  if (hidden(child)) {
    return;
  }
  auto& state = stateOf(list);
  const bool row = state.m_direction == FlexDirection::kRow;
  const bool column = state.m_direction == FlexDirection::kColumn;
  const std::uint32_t mainSizeFlag = row ? kWidthChanged : column ? kHeightChanged : 0u;
  const std::uint32_t mainPositionFlag = row ? kXChanged : column ? kYChanged : 0u;
  const std::uint32_t crossSizeFlag = state.horizontal() ? kHeightChanged : kWidthChanged;
  const gfx::Rect<float> rect = child.getLayoutRect();
  // A child whose index is not found counts as the first, so the sums are rebuilt from the start
  // rather than from a wrong place.
  const int index = std::max(state.indexOf(child), 0);
  if ((changes & mainSizeFlag) != 0) {
    state.m_itemMainSizes[keyOf(child)] = state.mainOf(rect.wh);
    state.m_validCount = std::min(state.m_validCount, index);
    list.invalidateLayout();
  }
  // Compares where the placed child really ends with the stored sum. With a gap of 5, child 1 at
  // 15 and 20 long ends at 40; if entry 1 is 40 too, nothing is invalidated, and so the exchange
  // of layouts comes to rest. Fixed item sizes keep m_validCount at 0 and skip this.
  if ((changes & mainPositionFlag) != 0 && index < state.m_validCount) {
    const float end = state.mainOf(rect.xy) + state.mainOf(rect.wh) + state.m_gap;
    if (end != state.itemOffset(index + 1)) {
      state.m_validCount = std::min(state.m_validCount, index);
      list.invalidateLayout();
    }
  }
  // Growth beyond the current size is taken over directly. Shrinking matters only for the largest
  // child: if children are 80 and 120 wide and the second drops to 60, the search finds 80.
  if (state.m_crossFromContent && !state.m_itemCrossSize && (changes & crossSizeFlag) != 0) {
    const float d = state.crossOf(rect.wh);
    if (d > state.m_crossSize) {
      state.m_maxCrossChild = child;
      state.m_crossSize = d;
      list.invalidateLayout();
    } else if (d < state.m_crossSize && child.entity() == state.m_maxCrossChild.entity()) {
      if (state.recomputeCrossSize()) {
        list.invalidateLayout();
      }
    }
  }
}

void ListElement::drawnChildren(Element list, std::vector<detail::GuiEntity>& children) {
  const auto* state = ElementImpl::getState<ListElementState>(list);
  if (state == nullptr) {
    return;
  }
  std::vector<std::pair<int, detail::GuiEntity>> shown;
  shown.reserve(state->m_shownChildren.size());
  for (const Element& child : state->m_shownChildren) {
    if (const int index = state->indexOf(child); index >= 0) {
      shown.emplace_back(index, child.entity());
    }
  }
  // m_shownChildren is in order of appearance, so after scrolling back earlier items stand last.
  // Sorting by index restores the child order for drawing.
  std::ranges::sort(shown);
  for (const auto& [index, entity] : shown) {
    children.push_back(entity);
  }
}

Element ListElement::childAt(Element list, gfx::Vector2<float> point) {
  auto& state = stateOf(list);
  const float p = state.mainOf(point);
  const Element::Slot children = state.slot();
  const int n = children.size();
  if (state.m_itemSize) {
    const float s = state.m_gap + *state.m_itemSize;
    if (!(s > 0.0f) || !std::isfinite(p)) {
      return {};
    }
    // With items of 20 and a gap of 4, point 60 falls into item 2, 12 past its start at 48. Point
    // 70 is 22 past that start, so it lies in the gap and hits no child.
    const double c = std::floor(static_cast<double>(p) / s);
    if (c < 0.0 || c >= static_cast<double>(n)) {
      return {};
    }
    const int index = static_cast<int>(c);
    return p - static_cast<float>(index) * s < *state.m_itemSize ? children.at(index) : Element{};
  }
  const int m = std::min(n, state.m_validCount);
  // The first sum at or beyond the point decides. Sums include the gap, so unlike with fixed sizes
  // a point in a gap hits the item before it, and a negative point hits the first child.
  for (int i = 0; i < m; ++i) {
    if (state.m_bottomEdgeCache[static_cast<std::size_t>(i)] >= p) {
      return children.at(i);
    }
  }
  return {};
}

// These three answer from the current state and do not rebuild the sums; for measured items the
// result is only as complete as the last measure or layout left it.
float ListElement::itemOffset(const Element& list, int index) { return stateOf(list).itemOffset(index); }

float ListElement::contentLength(const Element& list) { return stateOf(list).contentLength(); }

std::pair<int, int> ListElement::visibleRange(const Element& list, gfx::Vector2<float> scrollOffset) {
  return stateOf(list).visibleRange(scrollOffset);
}

}  // namespace fyrne::gui
