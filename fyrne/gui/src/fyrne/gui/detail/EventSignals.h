#pragma once

namespace fyrne::gui::detail {

// The component that carries an element's event dispatchers. Prop reactions make sure an
// element that takes pointer events has it; the dispatchers come with event dispatch.
struct EventSignals {};

}  // namespace fyrne::gui::detail
