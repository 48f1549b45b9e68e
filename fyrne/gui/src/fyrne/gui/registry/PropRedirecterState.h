#pragma once

#include <fyrne/DenseMap.h>
#include <fyrne/gui/PropId.h>
#include <fyrne/gui/detail/GuiEntity.h>

namespace fyrne::gui::detail {

// On an element that redirects props to a descendant: by prop, the descendant that reacts to
// it. With `keepLocal` clear the redirecting element itself neither reacts nor runs handlers.
struct PropRedirecterState {
  struct Target {
    GuiEntity entity = kNullEntity;
    bool keepLocal = false;
  };
  DenseMap<PropId, Target> props;
};

}  // namespace fyrne::gui::detail
