#pragma once

#include <fyrne/Any.h>
#include <fyrne/gui/Element.h>
#include <fyrne/gui/PropId.h>

#include <yoga/Yoga.h>

#include <memory>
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

  // A layout prop's value applied to the element's node (made when missing), or the node's
  // default restored; props without a layout meaning are ignored.
  static void applyProp(const Element& element, PropId id, const Any& value);
  static void resetProp(const Element& element, PropId id);

  // The dirtied callback tags the node's element as a layout root to recompute.
  void installDirtiedCallback();
  void clearDirtiedCallback();

  bool isFlexChild = false;      // the node is in its DOM parent's node
  bool isFlexContainer = false;  // the element lays its children out as flex items

private:
  YGNodeRef m_node = nullptr;
  std::unique_ptr<Element> m_context;
};

}  // namespace fyrne::gui::detail
