#pragma once

namespace fyrne::script {
class ScriptState;
}

namespace fyrne::gui::detail {

// Adds the members of GuiAnimationSequence (its call steps run functions of `state`) and
// GuiStyle's sequence, stop and isPlaying.
void bindAnimationClasses(script::ScriptState& state);

}  // namespace fyrne::gui::detail
