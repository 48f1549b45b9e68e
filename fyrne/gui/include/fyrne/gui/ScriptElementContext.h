#pragma once

#include <memory>

namespace fyrne::script {
class ScriptState;
}

namespace fyrne::gui {

// The context a script element provides to its descendants; its type id is the context key.
// The element's wrapper component owns the state: creating the context again replaces it, and
// the old state is closed with its last holder.
struct ScriptElementContext {
  std::shared_ptr<script::ScriptState> state;
};

}  // namespace fyrne::gui
