#pragma once

#include <fyrne/gfx/DummyRenderContext.h>

namespace fyrne::gui::testing {

// A render context whose frame time and content scale the test sets.
class TestRenderContext final : public gfx::DummyRenderContext {
public:
  double frameTime() const override { return frameSeconds; }
  float contentScale() const override { return scale; }

  double frameSeconds = 0.0;
  float scale = 1.0f;
};

}  // namespace fyrne::gui::testing
