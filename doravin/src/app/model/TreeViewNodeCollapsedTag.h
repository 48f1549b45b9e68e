#pragma once

namespace qeth::app::model {

// Marks a collapsed node of a tree view.
struct TreeViewNodeCollapsedTag {};

}  // namespace qeth::app::model
