#pragma once

namespace fyrne::gui::detail {

// On an element drawn through an offscreen layer: the layer's opacity, strictly between 0.001
// and 0.999 (kept by the DOM's layer pass from the prop "opacity").
struct LayerState {
  float opacity = 1.0f;
};

}  // namespace fyrne::gui::detail
