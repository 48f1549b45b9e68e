#pragma once

#include <fyrne/Assert.h>

#include "dom/Dom.h"
#include "support/TestRenderContext.h"

namespace fyrne::gui::testing {

// One frame of `dt` seconds: the DOM's whole update, with `dt` as the frame time of its
// render context, which must be a TestRenderContext.
inline void stepFrame(gui::detail::Dom& dom, float dt) {
  auto* context = dynamic_cast<TestRenderContext*>(&dom.renderContext());
  FYRNE_ASSERT(context != nullptr, "the DOM draws through a TestRenderContext");
  context->frameSeconds = dt;
  dom.update();
}

}  // namespace fyrne::gui::testing
