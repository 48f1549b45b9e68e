#pragma once

#include <fyrne/gui/detail/GuiEntity.h>

namespace fyrne::gui::detail {

// On every element whose content a script builds (script-defined tags and factory elements):
// the element that carries the script context serving it. The first value stays.
struct ScriptDefinedElementState {
  GuiEntity contextOwner = kNullEntity;
};

}  // namespace fyrne::gui::detail
