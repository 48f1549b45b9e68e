#pragma once

#include <fyrne/DenseMap.h>
#include <fyrne/gui/PropId.h>
#include <fyrne/gui/detail/GuiEntity.h>

namespace fyrne::gui::detail {

// On an element that receives props from an ancestor: by prop, the ancestor that supplies it.
// `redirected` marks entries made by a redirect, whose writes land on the ancestor.
struct PropTargetState {
  struct Source {
    GuiEntity entity = kNullEntity;
    bool redirected = false;
  };
  DenseMap<PropId, Source> props;
};

}  // namespace fyrne::gui::detail
