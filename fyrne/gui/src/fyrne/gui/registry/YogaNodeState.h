#pragma once

#include <fyrne/Any.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/Length.h>
#include <fyrne/gui/PropId.h>

#include <yoga/Yoga.h>

#include <memory>
#include <optional>
#include <vector>

namespace fyrne::gui::detail {

// The element's layout node, created with the component and freed with it. Elements inside a
// flex container have their node among the container's node's children (isFlexChild); any
// other element's node is a layout root of its own, which finds its element through the
// node's context (a heap copy of the element handle, so it stays put while the registry moves
// components).
class YogaNodeState {
public:
  YogaNodeState() : YogaNodeState(nullptr) {}
  // A node with the window's configuration; Yoga's default one when null.
  explicit YogaNodeState(YGConfigConstRef config);
  YogaNodeState(YogaNodeState&& other) noexcept;
  YogaNodeState& operator=(YogaNodeState&& other) noexcept;
  ~YogaNodeState();

  YGNodeRef node() const noexcept { return m_node; }
  // Frees the node now (the DOM's teardown, before the layout configuration goes).
  void release() noexcept;

  // The element the node belongs to, from the node's context; null when it has none.
  static const Element* elementOf(YGNodeConstRef node) noexcept;

  // Makes `element` the node's context unless it has one.
  void ensureContext(const Element& element);

  // Puts `child`'s node among this node's children at `index`, or takes it out again.
  void insertChild(const YogaNodeState& child, int index);
  void removeChild(const YogaNodeState& child);

  // Puts the node's children into this order (the same nodes, each once) and marks the node
  // dirty; the children keep their laid-out results except the last one.
  void reorderChildren(const std::vector<YGNodeRef>& children);

  // Installs the callbacks that ask the element's layouter for its measure and its baseline
  // (a node with a baseline is a text node) and marks a measured node dirty.
  void installLayouterCallbacks(bool measure, bool baseline);

  // Whether the node is dirty or holds a layout not yet taken.
  bool needsLayout() const;

  // One of the 41 layout props written into the style of the element's node (made when
  // missing); a value that does not convert takes the prop's fallback. False, changing nothing,
  // for any other prop. "display" and "overflow" also keep the Undisplayed, PassThrough and
  // Scrollable tags. Yoga marks the node dirty when the stored style changes.
  static bool applyProp(const Element& element, PropId id, const Any& value);
  // The layout prop's style set back to its reset value, with the same tags; false for any
  // other prop.
  static bool resetProp(const Element& element, PropId id);
  // Whether the layout prop only sizes or places the element's own box (its size and limits, flex
  // basis, grow and shrink, aspect ratio, insets, margins, "alignSelf", "position"): what the
  // element shows then changes only through its layout.
  static bool placesBoxOnly(PropId id);
  // Removes Undisplayed and PassThrough from the element; the number of tags removed.
  static int clearDisplayTags(const Element& element);

  // The present value of "left", "top", "right", "bottom", "width" or "height" in `unit`
  // (kPoints or kPercentage; anything else asserts): the style value when it has that unit,
  // else the laid-out value, in percent of the parent node's laid-out width or height (0 % without
  // a parent node or when that size is 0).
  std::optional<Length> convertLength(PropId id, Length::Unit unit) const;
  // Whether convertLength takes the prop.
  static bool convertsLength(PropId id);

  // The dirtied callback tags the node's element as a layout root to recompute.
  void installDirtiedCallback();
  void clearDirtiedCallback();

  bool isFlexChild = false;      // the node is in its DOM parent's node
  // The element lays its children out as flex items; only a layouter that says otherwise (the
  // measured elements, the list, the positioner) clears it.
  bool isFlexContainer = true;

private:
  YGNodeRef m_node = nullptr;
  std::unique_ptr<Element> m_context;
};

}  // namespace fyrne::gui::detail
