#pragma once

#include <fyrne/gui/Element.h>

#include "fyrne/gui/detail/AnimationRunner.h"
#include "fyrne/gui/detail/Dom.h"
#include "fyrne/gui/detail/Tags.h"

namespace fyrne::gui::testing {

// One frame of the DOM's animation step as the frame update runs it: every element with an
// AnimationRunner and without Tags::Removed advances it by `dt` seconds, and loses it once
// nothing runs. The animation tests and the benchmark step frames through this alone; once
// Dom::update does this itself, the body becomes that call with the fixed frame time `dt`.
inline void stepFrame(gui::detail::Dom& dom, float dt) {
  gui::detail::GuiRegistry& registry = dom.registry();
  registry.view<gui::detail::AnimationRunner>().each([&](gui::detail::GuiEntity entity) {
    if (registry.any_of<gui::detail::Tags::Removed>(entity)) {
      return;
    }
    if (!registry.get<gui::detail::AnimationRunner>(entity).advance(Element{&registry, entity}, dt)) {
      registry.remove<gui::detail::AnimationRunner>(entity);
    }
  });
}

}  // namespace fyrne::gui::testing
