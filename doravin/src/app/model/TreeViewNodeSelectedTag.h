#pragma once

namespace qeth::app::model {

// Marks the selected node of a tree view.
struct TreeViewNodeSelectedTag {};

}  // namespace qeth::app::model
