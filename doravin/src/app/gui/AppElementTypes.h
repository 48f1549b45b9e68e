#pragma once

namespace qeth::app::gui {

// The application's four element types, in this order: "qeth.radioGroup", "qeth.cardGrid"
// (with its own prop "qeth.cardGrid.itemSize", entered before the tag), "qeth.historyGraph" and
// "qeth.waveformPreview". A second run changes nothing.
void registerAppElementTypes();

}  // namespace qeth::app::gui
