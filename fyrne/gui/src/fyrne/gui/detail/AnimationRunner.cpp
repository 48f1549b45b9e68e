/*
 * Reports playback as running while either list holds an entry.
 */
#include "fyrne/gui/detail/AnimationRunner.h"

namespace fyrne::gui::detail {

bool AnimationRunner::advance(Element, float) { return !sequences.empty() || !interpolations.empty(); }

}  // namespace fyrne::gui::detail
