#pragma once

namespace fyrne::gui::detail {

// The state of a tree's root element; an element carrying it ends the walk of `displayed`.
// The hover and focus chains come with focus handling.
struct RootNodeState {};

}  // namespace fyrne::gui::detail
