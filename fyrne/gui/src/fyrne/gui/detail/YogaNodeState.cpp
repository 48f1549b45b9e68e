#include "fyrne/gui/detail/YogaNodeState.h"

#include <fyrne/Assert.h>

#include "fyrne/gui/detail/Tags.h"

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
YogaNodeState::~YogaNodeState() {
  if (m_node != nullptr) {
    YGNodeFree(m_node);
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

void YogaNodeState::installDirtiedCallback() { YGNodeSetDirtiedFunc(m_node, &onNodeDirtied); }

void YogaNodeState::clearDirtiedCallback() { YGNodeSetDirtiedFunc(m_node, nullptr); }

}  // namespace fyrne::gui::detail
