#pragma once

namespace fyrne::gui {

// The context a script element provides to its descendants; its type id is the context key.
// So far only the type: the script state it carries comes with script elements.
struct ScriptElementContext {};

}  // namespace fyrne::gui
