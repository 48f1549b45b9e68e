#pragma once

#include <fyrne/gui/detail/GuiEntity.h>

#include <cstdint>

// Marker components of the GUI registry. The DOM's frame update consumes the invalidation tags.
namespace fyrne::gui::detail::Tags {

// The element is not attached to the tree (its descendants count as detached through it).
struct Removed {};
// Attached since the last frame update.
struct NewlyAppended {};
// An ElementStateChangeEvent is due; `changeMask` collects the bits of every invalidation since
// the last one (interaction tags mark the element without adding bits).
struct ElementStateInvalidated {
  std::uint32_t changeMask = 0;
};
// The children must be sorted again.
struct SortOrderInvalidated {};
// A layout root whose layout must be recomputed.
struct LayoutInvalidated {};
// The element's layer state (its opacity) must be recomputed.
struct LayerStateInvalidated {};
// The element's own transform (anchor, translation, scale, rotation) must be recomputed.
struct LocalTransformInvalidated {};
// The renderer's state must be refreshed; `flags` collects what the renderer is told changed.
struct RendererStateInvalidated {
  std::uint32_t flags = 0;
};
// The renderer's size-dependent state must be refreshed.
struct RendererSizeInvalidated {};
// The element's layout node is a text node (it has a baseline).
struct TextNode {};
// The top of a tree: the document root or an overlay root.
struct RootNode {};
// Told to its render-state listeners as drawn; the DOM keeps it against Rendered.
struct WasRendered {};
// The layout changed the element's TransformState; the change is reported at the end of the
// layout loop.
struct TransformChanged {};
// A tracking positioner placed in the current pass.
struct TrackingPositionerUpdated {};
// Changed since the last frame (FrameRequest.h): the next frame draws it again where it draws it.
struct Damaged {};

// State kept by the DOM and by focus handling (Disabled also by the prop "disabled"); the tree
// queries only read them.
struct Disabled {};
struct Undisplayed {};
// The element's own box is skipped ("display" contents): its children take part in its parent's
// layout.
struct PassThrough {};
struct Invisible {};
struct Hovered {};
struct Dragged {};
// A drop target that accepts the running drag.
struct DraggedOver {};
struct Activated {};
struct Rendered {};
struct Focused {};
struct FocusVisible {};

// Kept by the prop reactions.
struct IgnoreMouseEvents {};
struct Focusable {};
struct TabFocusable {};

}  // namespace fyrne::gui::detail::Tags

namespace fyrne::gui::detail {

// Adds the tag unless present; no update is published then.
template <typename Tag>
void ensureTag(GuiRegistry& registry, GuiEntity entity) {
  if (!registry.any_of<Tag>(entity)) {
    registry.emplace<Tag>(entity);
  }
}

}  // namespace fyrne::gui::detail
