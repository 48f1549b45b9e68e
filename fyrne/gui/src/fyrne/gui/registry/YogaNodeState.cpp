#include "registry/YogaNodeState.h"

#include <fyrne/Assert.h>
#include <fyrne/StringId.h>
#include <fyrne/gui/Length.h>

#include <fyrne/gui/ElementPrototype.h>

#include <fyrne/gui/GuiEnums.h>

#include "registry/ScrollTags.h"
#include "registry/Tags.h"

#include <array>
#include <cmath>
#include <cstdint>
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
  if (measure) {
    YGNodeSetMeasureFunc(m_node, &measureNode);
    // Yoga takes a dirty mark only on a leaf with a measure function, which this node now is.
    YGNodeMarkDirty(m_node);
  }
  // Set after the measure function, which makes any node a text node. Yoga rounds a text node's
  // far edge up to the next pixel so that no glyph is cut; a measured box (a list, a picture)
  // rounds as its parent does, or it stands a pixel wider than the box that holds it.
  YGNodeSetNodeType(m_node, baseline ? YGNodeTypeText : YGNodeTypeDefault);
}

bool YogaNodeState::needsLayout() const { return YGNodeIsDirty(m_node) || YGNodeGetHasNewLayout(m_node); }

namespace {

using Unit = Length::Unit;

template <StringId Name>
constexpr auto kLayoutProp = static_cast<PropId>(Name.value);

// ---- Sizes -------------------------------------------------------------------------------------

// What a size style becomes. Yoga 3.2.1 has no stretch, fit-content or max-content unit; the
// size table below gives them auto for width, height and flexBasis (an auto cross size
// stretches under alignItems stretch, and the auto size of a measured or flex-container node is
// its content size within the space it has) and undefined for the limits.
enum class SizeStyle : std::uint8_t { kPoint, kPercent, kAuto, kUndefined };

struct SizeSetters {
  void (*points)(YGNodeRef, float);
  void (*percent)(YGNodeRef, float);
  void (*autoSize)(YGNodeRef);  // null for the limits, which have no auto
};

struct SizeProp {
  PropId id;
  SizeSetters setters;
  // Indexed by Length::Unit: kPoints, kPercentage, kStretch, kFitContent, kMaxContent, kAuto,
  // kUndefined.
  std::array<SizeStyle, 7> byUnit;
  SizeStyle reset;
};

constexpr SizeStyle P = SizeStyle::kPoint, C = SizeStyle::kPercent, A = SizeStyle::kAuto, U = SizeStyle::kUndefined;

const SizeProp kSizeProps[] = {
    {kLayoutProp<"width">, {&YGNodeStyleSetWidth, &YGNodeStyleSetWidthPercent, &YGNodeStyleSetWidthAuto}, {P, C, A, A, A, A, U}, A},
    {kLayoutProp<"height">, {&YGNodeStyleSetHeight, &YGNodeStyleSetHeightPercent, &YGNodeStyleSetHeightAuto}, {P, C, A, A, A, A, U}, A},
    {kLayoutProp<"flexBasis">, {&YGNodeStyleSetFlexBasis, &YGNodeStyleSetFlexBasisPercent, &YGNodeStyleSetFlexBasisAuto}, {P, C, A, A, A, A, U}, U},
    {kLayoutProp<"minWidth">, {&YGNodeStyleSetMinWidth, &YGNodeStyleSetMinWidthPercent, nullptr}, {P, C, U, U, U, U, U}, U},
    {kLayoutProp<"minHeight">, {&YGNodeStyleSetMinHeight, &YGNodeStyleSetMinHeightPercent, nullptr}, {P, C, U, U, U, U, U}, U},
    {kLayoutProp<"maxWidth">, {&YGNodeStyleSetMaxWidth, &YGNodeStyleSetMaxWidthPercent, nullptr}, {P, C, U, U, U, U, U}, U},
    {kLayoutProp<"maxHeight">, {&YGNodeStyleSetMaxHeight, &YGNodeStyleSetMaxHeightPercent, nullptr}, {P, C, U, U, U, U, U}, U},
};

void setSize(const SizeSetters& setters, YGNodeRef node, SizeStyle style, float value) {
  switch (style) {
    case SizeStyle::kPoint:
      setters.points(node, value);
      break;
    case SizeStyle::kPercent:
      setters.percent(node, value);
      break;
    case SizeStyle::kAuto:
      FYRNE_ASSERT(setters.autoSize != nullptr);
      setters.autoSize(node);
      break;
    case SizeStyle::kUndefined:
      setters.points(node, YGUndefined);  // Yoga stores a NaN as undefined
      break;
  }
}

void applySize(const SizeProp& prop, YGNodeRef node, const Any& value) {
  const Length length = value.tryConvert<Length>().value_or(Length{});
  const auto unit = static_cast<std::size_t>(length.unit);
  setSize(prop.setters, node, unit < prop.byUnit.size() ? prop.byUnit[unit] : SizeStyle::kUndefined, length.value);
}

// ---- Insets, margins, paddings, gap ------------------------------------------------------------

// Only points and percent pass; any other unit gives `other`.
struct EdgeProp {
  PropId id;
  void (*points)(YGNodeRef, YGEdge, float);
  void (*percent)(YGNodeRef, YGEdge, float);
  YGEdge edge;
  bool otherIsAuto;  // insets: auto; margins and paddings: undefined
};

const EdgeProp kEdgeProps[] = {
    {kLayoutProp<"left">, &YGNodeStyleSetPosition, &YGNodeStyleSetPositionPercent, YGEdgeLeft, true},
    {kLayoutProp<"top">, &YGNodeStyleSetPosition, &YGNodeStyleSetPositionPercent, YGEdgeTop, true},
    {kLayoutProp<"right">, &YGNodeStyleSetPosition, &YGNodeStyleSetPositionPercent, YGEdgeRight, true},
    {kLayoutProp<"bottom">, &YGNodeStyleSetPosition, &YGNodeStyleSetPositionPercent, YGEdgeBottom, true},
    {kLayoutProp<"marginLeft">, &YGNodeStyleSetMargin, &YGNodeStyleSetMarginPercent, YGEdgeLeft, false},
    {kLayoutProp<"marginTop">, &YGNodeStyleSetMargin, &YGNodeStyleSetMarginPercent, YGEdgeTop, false},
    {kLayoutProp<"marginRight">, &YGNodeStyleSetMargin, &YGNodeStyleSetMarginPercent, YGEdgeRight, false},
    {kLayoutProp<"marginBottom">, &YGNodeStyleSetMargin, &YGNodeStyleSetMarginPercent, YGEdgeBottom, false},
    {kLayoutProp<"margin">, &YGNodeStyleSetMargin, &YGNodeStyleSetMarginPercent, YGEdgeAll, false},
    {kLayoutProp<"paddingLeft">, &YGNodeStyleSetPadding, &YGNodeStyleSetPaddingPercent, YGEdgeLeft, false},
    {kLayoutProp<"paddingTop">, &YGNodeStyleSetPadding, &YGNodeStyleSetPaddingPercent, YGEdgeTop, false},
    {kLayoutProp<"paddingRight">, &YGNodeStyleSetPadding, &YGNodeStyleSetPaddingPercent, YGEdgeRight, false},
    {kLayoutProp<"paddingBottom">, &YGNodeStyleSetPadding, &YGNodeStyleSetPaddingPercent, YGEdgeBottom, false},
    {kLayoutProp<"padding">, &YGNodeStyleSetPadding, &YGNodeStyleSetPaddingPercent, YGEdgeAll, false},
};

void applyEdge(const EdgeProp& prop, YGNodeRef node, std::optional<Length> length) {
  if (length.has_value() && length->unit == Unit::kPoints) {
    prop.points(node, prop.edge, length->value);
  } else if (length.has_value() && length->unit == Unit::kPercentage) {
    prop.percent(node, prop.edge, length->value);
  } else if (prop.otherIsAuto) {
    YGNodeStyleSetPositionAuto(node, prop.edge);
  } else {
    prop.points(node, prop.edge, YGUndefined);
  }
}

void applyGap(YGNodeRef node, std::optional<Length> length) {
  if (length.has_value() && length->unit == Unit::kPercentage) {
    YGNodeStyleSetGapPercent(node, YGGutterAll, length->value);
  } else {
    YGNodeStyleSetGap(node, YGGutterAll, length.has_value() && length->unit == Unit::kPoints ? length->value : YGUndefined);
  }
}

// ---- Numbers -----------------------------------------------------------------------------------

struct NumberProp {
  PropId id;
  void (*set)(YGNodeRef, float);
  float fallback;
  float reset;
};

template <YGEdge Edge>
void setBorder(YGNodeRef node, float width) {
  YGNodeStyleSetBorder(node, Edge, width);
}

// Yoga counts an aspect ratio of 0 as undefined; non-finite ratios are made undefined too.
void setAspectRatio(YGNodeRef node, float ratio) {
  YGNodeStyleSetAspectRatio(node, ratio != 0 && std::isfinite(ratio) ? ratio : YGUndefined);
}

const NumberProp kNumberProps[] = {
    {kLayoutProp<"borderWidthLeft">, &setBorder<YGEdgeLeft>, 0, YGUndefined},
    {kLayoutProp<"borderWidthTop">, &setBorder<YGEdgeTop>, 0, YGUndefined},
    {kLayoutProp<"borderWidthRight">, &setBorder<YGEdgeRight>, 0, YGUndefined},
    {kLayoutProp<"borderWidthBottom">, &setBorder<YGEdgeBottom>, 0, YGUndefined},
    {kLayoutProp<"borderWidth">, &setBorder<YGEdgeAll>, 0, YGUndefined},
    {kLayoutProp<"flexGrow">, &YGNodeStyleSetFlexGrow, 0, 0},
    {kLayoutProp<"flexShrink">, &YGNodeStyleSetFlexShrink, 0, 0},
    {kLayoutProp<"aspectRatio">, &setAspectRatio, 1.0f, 0},
};

// ---- Enumerations ------------------------------------------------------------------------------

struct EnumProp {
  PropId id;
  // The prop's value as its enumerator's index; the first enumerator when it does not convert.
  std::uint32_t (*read)(const Any&);
  // Sets the Yoga value of that enumerator; false, changing nothing, for an index outside them.
  bool (*set)(YGNodeRef, std::uint32_t);
  std::uint32_t reset;
};

template <typename E>
std::uint32_t readEnum(const Any& value) {
  return static_cast<std::uint32_t>(value.tryConvert<E>().value_or(E{}));
}

template <auto Setter, auto... Values>
bool setEnum(YGNodeRef node, std::uint32_t index) {
  constexpr std::array values{Values...};
  if (index >= values.size()) {
    return false;
  }
  Setter(node, values[index]);
  return true;
}

// Any position other than absolute and static is relative.
bool setPosition(YGNodeRef node, std::uint32_t index) {
  constexpr std::array values{YGPositionTypeRelative, YGPositionTypeAbsolute, YGPositionTypeStatic};
  YGNodeStyleSetPositionType(node, index < values.size() ? values[index] : YGPositionTypeRelative);
  return true;
}

// The Yoga values in enumerator order; alignSelf has no auto, so a set or removed alignSelf
// no longer follows the parent's alignItems.
const EnumProp kEnumProps[] = {
    {kLayoutProp<"flexDirection">, &readEnum<FlexDirection>,
     &setEnum<&YGNodeStyleSetFlexDirection, YGFlexDirectionColumn, YGFlexDirectionRow, YGFlexDirectionRowReverse,
              YGFlexDirectionColumnReverse>,
     0},
    {kLayoutProp<"justifyContent">, &readEnum<JustifyContent>,
     &setEnum<&YGNodeStyleSetJustifyContent, YGJustifyFlexStart, YGJustifyFlexEnd, YGJustifyCenter,
              YGJustifySpaceBetween, YGJustifySpaceAround, YGJustifySpaceEvenly>,
     0},
    {kLayoutProp<"alignContent">, &readEnum<AlignContent>,
     &setEnum<&YGNodeStyleSetAlignContent, YGAlignFlexStart, YGAlignFlexEnd, YGAlignStretch, YGAlignCenter,
              YGAlignSpaceBetween, YGAlignSpaceAround, YGAlignSpaceEvenly>,
     0},
    {kLayoutProp<"alignItems">, &readEnum<FlexAlign>,
     &setEnum<&YGNodeStyleSetAlignItems, YGAlignStretch, YGAlignFlexStart, YGAlignFlexEnd, YGAlignCenter,
              YGAlignBaseline>,
     0},
    {kLayoutProp<"alignSelf">, &readEnum<FlexAlign>,
     &setEnum<&YGNodeStyleSetAlignSelf, YGAlignStretch, YGAlignFlexStart, YGAlignFlexEnd, YGAlignCenter,
              YGAlignBaseline>,
     0},
    {kLayoutProp<"flexWrap">, &readEnum<FlexWrap>,
     &setEnum<&YGNodeStyleSetFlexWrap, YGWrapNoWrap, YGWrapWrap, YGWrapWrapReverse>, 0},
    {kLayoutProp<"position">, &readEnum<Position>, &setPosition, 0},
    {kLayoutProp<"boxSizing">, &readEnum<BoxSizing>,
     &setEnum<&YGNodeStyleSetBoxSizing, YGBoxSizingBorderBox, YGBoxSizingContentBox>, 0},
    {kLayoutProp<"overflow">, &readEnum<Overflow>,
     &setEnum<&YGNodeStyleSetOverflow, YGOverflowVisible, YGOverflowHidden, YGOverflowScroll>, 0},
    {kLayoutProp<"display">, &readEnum<Display>,
     &setEnum<&YGNodeStyleSetDisplay, YGDisplayFlex, YGDisplayContents, YGDisplayNone>, 0},
};

// The tags that follow "display" and "overflow" (by enumerator index).
// A hidden element gives up its pending renderer resize and local transform, so the DOM's
// passes never walk the many hidden rows of a long view; showing it again asks for both.
void updateDisplayTags(const Element& element, std::uint32_t display) {
  GuiRegistry& registry = *element.registry();
  const GuiEntity entity = element.entity();
  const bool wasHidden = registry.any_of<Tags::Undisplayed>(entity);
  switch (static_cast<Display>(display)) {
    case Display::kFlex:
      YogaNodeState::clearDisplayTags(element);
      break;
    case Display::kContents:
      registry.remove<Tags::Undisplayed>(entity);
      registry.emplace<Tags::PassThrough>(entity);
      break;
    case Display::kNone:
      registry.emplace<Tags::Undisplayed>(entity);
      registry.remove<Tags::PassThrough, Tags::RendererSizeInvalidated, Tags::LocalTransformInvalidated>(entity);
      return;
  }
  if (wasHidden) {
    ensureTag<Tags::LocalTransformInvalidated>(registry, entity);
    if (registry.any_of<ElementPrototype::Renderer>(entity)) {
      ensureTag<Tags::RendererSizeInvalidated>(registry, entity);
    }
  }
}

void updateEnumTags(const Element& element, PropId id, std::uint32_t index, bool isReset) {
  if (id == kLayoutProp<"display">) {
    updateDisplayTags(element, index);
  } else if (id == kLayoutProp<"overflow">) {
    if (isReset) {
      element.registry()->remove<Tags::Scrollable>(element.entity());
    } else if (static_cast<Overflow>(index) == Overflow::kScroll) {
      ensureTag<Tags::Scrollable>(*element.registry(), element.entity());
    }
  }
}

// ---- Dispatch ----------------------------------------------------------------------------------

template <typename T, std::size_t N>
const T* findProp(const T (&props)[N], PropId id) {
  for (const T& prop : props) {
    if (prop.id == id) {
      return &prop;
    }
  }
  return nullptr;
}

YGNodeRef nodeOf(const Element& element) {
  return element.registry()->get_or_emplace<YogaNodeState>(element.entity()).node();
}

// Applies `value` to the layout prop, or its reset when `value` is null; false for other props.
bool writeStyle(const Element& element, PropId id, const Any* value) {
  if (!element.isValid()) {
    return false;
  }
  if (const SizeProp* size = findProp(kSizeProps, id)) {
    if (value != nullptr) {
      applySize(*size, nodeOf(element), *value);
    } else {
      setSize(size->setters, nodeOf(element), size->reset, 0);
    }
    return true;
  }
  if (const EdgeProp* edge = findProp(kEdgeProps, id)) {
    if (value != nullptr) {
      applyEdge(*edge, nodeOf(element), value->tryConvert<Length>());
    } else {
      edge->points(nodeOf(element), edge->edge, YGUndefined);  // insets too reset to undefined, not auto
    }
    return true;
  }
  if (id == kLayoutProp<"gap">) {
    applyGap(nodeOf(element), value != nullptr ? value->tryConvert<Length>() : Length{0, Unit::kPoints});
    return true;
  }
  if (const NumberProp* number = findProp(kNumberProps, id)) {
    number->set(nodeOf(element), value != nullptr ? value->tryConvert<float>().value_or(number->fallback) : number->reset);
    return true;
  }
  if (id == kLayoutProp<"isReferenceBaseline">) {
    YGNodeSetIsReferenceBaseline(nodeOf(element), value != nullptr && value->tryConvert<bool>().value_or(false));
    return true;
  }
  if (const EnumProp* enumProp = findProp(kEnumProps, id)) {
    const std::uint32_t index = value != nullptr ? enumProp->read(*value) : enumProp->reset;
    if (enumProp->set(nodeOf(element), index)) {
      updateEnumTags(element, id, index, value == nullptr);
    }
    return true;
  }
  return false;
}

}  // namespace

bool YogaNodeState::applyProp(const Element& element, PropId id, const Any& value) {
  return writeStyle(element, id, &value);
}

bool YogaNodeState::resetProp(const Element& element, PropId id) { return writeStyle(element, id, nullptr); }

int YogaNodeState::clearDisplayTags(const Element& element) {
  return static_cast<int>(element.registry()->remove<Tags::PassThrough, Tags::Undisplayed>(element.entity()));
}

namespace {

// The style value of a prop convertLength takes, and whether its percent refers to the width.
struct LengthStyle {
  YGValue style;
  float laidOut;
  bool horizontal;
};

std::optional<LengthStyle> lengthStyle(YGNodeConstRef node, PropId id) {
  const auto edge = [&](YGEdge which, float laidOut, bool horizontal) {
    return LengthStyle{YGNodeStyleGetPosition(node, which), laidOut, horizontal};
  };
  if (id == kLayoutProp<"left">) return edge(YGEdgeLeft, YGNodeLayoutGetLeft(node), true);
  if (id == kLayoutProp<"top">) return edge(YGEdgeTop, YGNodeLayoutGetTop(node), false);
  if (id == kLayoutProp<"right">) return edge(YGEdgeRight, YGNodeLayoutGetRight(node), true);
  if (id == kLayoutProp<"bottom">) return edge(YGEdgeBottom, YGNodeLayoutGetBottom(node), false);
  if (id == kLayoutProp<"width">) return LengthStyle{YGNodeStyleGetWidth(node), YGNodeLayoutGetWidth(node), true};
  if (id == kLayoutProp<"height">) return LengthStyle{YGNodeStyleGetHeight(node), YGNodeLayoutGetHeight(node), false};
  return std::nullopt;
}

}  // namespace

bool YogaNodeState::placesBoxOnly(PropId id) {
  if (findProp(kSizeProps, id) != nullptr) {
    return true;
  }
  if (findProp(kEdgeProps, id) != nullptr) {
    return id != kLayoutProp<"paddingLeft"> && id != kLayoutProp<"paddingTop"> && id != kLayoutProp<"paddingRight"> &&
           id != kLayoutProp<"paddingBottom"> && id != kLayoutProp<"padding">;
  }
  return id == kLayoutProp<"flexGrow"> || id == kLayoutProp<"flexShrink"> || id == kLayoutProp<"aspectRatio"> ||
         id == kLayoutProp<"alignSelf"> || id == kLayoutProp<"position">;
}

bool YogaNodeState::convertsLength(PropId id) {
  return id == kLayoutProp<"left"> || id == kLayoutProp<"top"> || id == kLayoutProp<"right"> ||
         id == kLayoutProp<"bottom"> || id == kLayoutProp<"width"> || id == kLayoutProp<"height">;
}

std::optional<Length> YogaNodeState::convertLength(PropId id, Length::Unit unit) const {
  FYRNE_ASSERT(m_node != nullptr);
  FYRNE_ASSERT(unit == Unit::kPoints || unit == Unit::kPercentage);
  const std::optional<LengthStyle> found = lengthStyle(m_node, id);
  FYRNE_ASSERT(found.has_value(), "convertLength takes only insets, width and height");
  if ((found->style.unit == YGUnitPercent && unit == Unit::kPercentage) ||
      (found->style.unit == YGUnitPoint && unit == Unit::kPoints)) {
    return Length{found->style.value, unit};
  }
  if (unit == Unit::kPoints) {
    return Length{found->laidOut, Unit::kPoints};
  }
  const YGNodeConstRef parent = YGNodeGetParent(m_node);
  const float reference =
      parent == nullptr ? 0.0f : (found->horizontal ? YGNodeLayoutGetWidth(parent) : YGNodeLayoutGetHeight(parent));
  // A parent not laid out yet has no size (NaN): like a size of 0, it gives 0 %.
  return Length{reference > 0 ? found->laidOut / reference * 100.0f : 0.0f, Unit::kPercentage};
}

void YogaNodeState::installDirtiedCallback() { YGNodeSetDirtiedFunc(m_node, &onNodeDirtied); }

void YogaNodeState::clearDirtiedCallback() { YGNodeSetDirtiedFunc(m_node, nullptr); }

}  // namespace fyrne::gui::detail
