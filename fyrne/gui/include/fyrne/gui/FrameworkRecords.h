#pragma once

namespace fyrne::gui {

// Enters the framework's own vocabulary into GuiDb::instance(): its 102 props, then its 20 tags
// (the props of "list" inside its registration). Called by the GUI module's bind step; once the
// records are filled, a second call changes nothing. Only before the type database is frozen.
void registerFrameworkProps();
void registerFrameworkTags();

}  // namespace fyrne::gui
