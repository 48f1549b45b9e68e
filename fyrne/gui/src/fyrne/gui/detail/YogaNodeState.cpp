#include "fyrne/gui/detail/YogaNodeState.h"

#include <fyrne/Assert.h>
#include <fyrne/StringId.h>
#include <fyrne/gui/Length.h>

#include <fyrne/gui/ElementPrototype.h>

#include "fyrne/gui/detail/Tags.h"

#include <optional>
#include <utility>

namespace fyrne::gui::detail {

namespace {

void onNodeDirtied(YGNodeConstRef node) {
  const Element* handle = YogaNodeState::elementOf(node);
  FYRNE_ASSERT(handle != nullptr);
  if (handle->isValid()) {
    handle->registry()->emplace<Tags::LayoutInvalidated>(handle->entity());
  }
}

const ElementPrototype::Layouter& layouterOf(YGNodeConstRef node) {
  const Element* handle = YogaNodeState::elementOf(node);
  FYRNE_ASSERT(handle != nullptr);
  const auto* layouter = handle->registry()->try_get<ElementPrototype::Layouter>(handle->entity());
  FYRNE_ASSERT(layouter != nullptr);
  return *layouter;
}

YGSize measureNode(YGNodeConstRef node, float width, YGMeasureMode widthMode, float height, YGMeasureMode heightMode) {
  const auto& layouter = layouterOf(node);
  FYRNE_ASSERT(layouter.measure != nullptr);
  const auto constraint = [](float value, YGMeasureMode mode) {
    return mode == YGMeasureModeUndefined ? std::nullopt : std::optional<float>(value);
  };
  const auto size = layouter.measure(*YogaNodeState::elementOf(node), constraint(width, widthMode),
                                     widthMode == YGMeasureModeExactly, constraint(height, heightMode),
                                     heightMode == YGMeasureModeExactly);
  return size.has_value() ? YGSize{size->x, size->y} : YGSize{0, 0};
}

float nodeBaseline(YGNodeConstRef node, float width, float height) {
  return layouterOf(node).baseline(*YogaNodeState::elementOf(node), width, height);
}

}  // namespace

YogaNodeState::YogaNodeState(YGConfigConstRef config)
    : m_node(config != nullptr ? YGNodeNewWithConfig(config) : YGNodeNew()) {}

YogaNodeState::YogaNodeState(YogaNodeState&& other) noexcept
    : isFlexChild(other.isFlexChild),
      isFlexContainer(other.isFlexContainer),
      m_node(std::exchange(other.m_node, nullptr)),
      m_context(std::move(other.m_context)) {}

YogaNodeState& YogaNodeState::operator=(YogaNodeState&& other) noexcept {
  if (this != &other) {
    if (m_node != nullptr) {
      YGNodeFree(m_node);
    }
    isFlexChild = other.isFlexChild;
    isFlexContainer = other.isFlexContainer;
    m_node = std::exchange(other.m_node, nullptr);
    m_context = std::move(other.m_context);
  }
  return *this;
}

// Freeing takes the node out of its parent's node and releases its children's nodes.
YogaNodeState::~YogaNodeState() { release(); }

void YogaNodeState::release() noexcept {
  if (m_node != nullptr) {
    YGNodeFree(std::exchange(m_node, nullptr));
  }
}

const Element* YogaNodeState::elementOf(YGNodeConstRef node) noexcept {
  return static_cast<const Element*>(YGNodeGetContext(node));
}

void YogaNodeState::ensureContext(const Element& element) {
  if (m_context == nullptr) {
    m_context = std::make_unique<Element>(element);
    YGNodeSetContext(m_node, m_context.get());
  }
}

void YogaNodeState::insertChild(const YogaNodeState& child, int index) {
  YGNodeInsertChild(m_node, child.m_node, static_cast<std::size_t>(index));
}

void YogaNodeState::removeChild(const YogaNodeState& child) { YGNodeRemoveChild(m_node, child.m_node); }

// YGNodeSetChildren looks every old child up in the new list, which is quadratic in the count
// (most of the time of sorting thousands of children). The same children are swapped into place
// instead; then the last is taken out and put back, Yoga's way of marking a node with children
// dirty (YGNodeMarkDirty takes only measured leaves), which drops that one child's results.
void YogaNodeState::reorderChildren(const std::vector<YGNodeRef>& children) {
  FYRNE_ASSERT(children.size() == YGNodeGetChildCount(m_node));
  if (children.empty()) {
    return;
  }
  for (std::size_t i = 0; i < children.size(); ++i) {
    YGNodeSwapChild(m_node, children[i], i);
  }
  YGNodeRemoveChild(m_node, children.back());
  YGNodeInsertChild(m_node, children.back(), children.size() - 1);
}

void YogaNodeState::installLayouterCallbacks(bool measure, bool baseline) {
  if (baseline) {
    YGNodeSetBaselineFunc(m_node, &nodeBaseline);
  }
  YGNodeSetNodeType(m_node, baseline ? YGNodeTypeText : YGNodeTypeDefault);
  if (measure) {
    YGNodeSetMeasureFunc(m_node, &measureNode);
    // Yoga takes a dirty mark only on a leaf with a measure function, which this node now is.
    YGNodeMarkDirty(m_node);
  }
}

bool YogaNodeState::needsLayout() const { return YGNodeIsDirty(m_node) || YGNodeGetHasNewLayout(m_node); }

namespace {

using SizeSetter = void (*)(YGNodeRef node, float points);
using KeywordSetter = void (*)(YGNodeRef node);

// The Yoga setters of one size prop. This Yoga has no stretch, fit-content or max-content
// sizes: those units, and auto where Yoga has no auto (the limits), give undefined.
struct SizeStyle {
  PropId id;
  SizeSetter points;
  SizeSetter percent;
  KeywordSetter autoSize;  // null for the limits
};

template <StringId Name>
constexpr auto kSizeProp = static_cast<PropId>(Name.value);

const SizeStyle kSizeStyles[] = {
    {kSizeProp<"width">, &YGNodeStyleSetWidth, &YGNodeStyleSetWidthPercent, &YGNodeStyleSetWidthAuto},
    {kSizeProp<"height">, &YGNodeStyleSetHeight, &YGNodeStyleSetHeightPercent, &YGNodeStyleSetHeightAuto},
    {kSizeProp<"minWidth">, &YGNodeStyleSetMinWidth, &YGNodeStyleSetMinWidthPercent, nullptr},
    {kSizeProp<"minHeight">, &YGNodeStyleSetMinHeight, &YGNodeStyleSetMinHeightPercent, nullptr},
    {kSizeProp<"maxWidth">, &YGNodeStyleSetMaxWidth, &YGNodeStyleSetMaxWidthPercent, nullptr},
    {kSizeProp<"maxHeight">, &YGNodeStyleSetMaxHeight, &YGNodeStyleSetMaxHeightPercent, nullptr},
};

const SizeStyle* findSizeStyle(PropId id) {
  for (const SizeStyle& style : kSizeStyles) {
    if (style.id == id) {
      return &style;
    }
  }
  return nullptr;
}

void applySize(const SizeStyle& style, YGNodeRef node, Length length) {
  if (length.unit == Length::Unit::kPoints) {
    style.points(node, length.value);
  } else if (length.unit == Length::Unit::kPercentage) {
    style.percent(node, length.value);
  } else if (length.unit == Length::Unit::kAuto && style.autoSize != nullptr) {
    style.autoSize(node);
  } else {
    style.points(node, YGUndefined);  // Yoga stores a NaN as undefined
  }
}

}  // namespace

// The size props reach the node here; the other layout props come with the layout code and
// are left to Yoga's defaults until then.
void YogaNodeState::applyProp(const Element& element, PropId id, const Any& value) {
  const SizeStyle* style = findSizeStyle(id);
  if (style == nullptr || !element.isValid()) {
    return;
  }
  const Length length = value.tryConvert<Length>().value_or(Length{});
  applySize(*style, element.registry()->get_or_emplace<YogaNodeState>(element.entity()).node(), length);
}

void YogaNodeState::resetProp(const Element& element, PropId id) {
  const SizeStyle* style = findSizeStyle(id);
  if (style == nullptr || !element.isValid()) {
    return;
  }
  const Length reset{0.0f, style->autoSize != nullptr ? Length::Unit::kAuto : Length::Unit::kUndefined};
  applySize(*style, element.registry()->get_or_emplace<YogaNodeState>(element.entity()).node(), reset);
}

void YogaNodeState::installDirtiedCallback() { YGNodeSetDirtiedFunc(m_node, &onNodeDirtied); }

void YogaNodeState::clearDirtiedCallback() { YGNodeSetDirtiedFunc(m_node, nullptr); }

}  // namespace fyrne::gui::detail
