#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "fyrne/System.h"
#include "dom/Dom.h"
#include "support/GuiActionFixture.h"
#include "support/RecordingGuiBackend.h"
#include "support/RecordingRenderContext.h"

namespace fyrne::gui::testing {

// A DOM with a 400 x 300 viewport in the started GUI module on the recording back end (textures
// kept in memory), drawn on the recording context (draws logged). A fixture that prepares the
// back end before the module starts (loads a font, say) does so in prepareBackend().
class RecordingDomTest : public GuiModuleTest {
protected:
  void SetUp() override {
    GuiModuleTest::SetUp();
    prepareBackend();
    if (HasFatalFailure()) {
      return;
    }
    ASSERT_NE(loadGui(backend), nullptr);
    ASSERT_TRUE(host().system().start());
    dom = std::make_unique<gui::detail::Dom>(host().system().context(), &recording);
    dom->setViewport({400, 300}, 1.0f);
  }
  void TearDown() override {
    dom.reset();
    GuiModuleTest::TearDown();
  }

  virtual void prepareBackend() {}

  // The draws of one frame of the whole tree, after one more update; earlier draws are dropped.
  std::vector<gfx::testing::RecordingRenderContext::Draw> drawFrame() {
    dom->update();
    (void)recording.takeDraws();
    dom->render(dom->root().entity(), {0, 0}, {0, 0, 400, 300});
    return recording.takeDraws();
  }

  RecordingGuiBackend backend;
  gfx::testing::RecordingRenderContext recording{*backend.render};
  std::unique_ptr<gui::detail::Dom> dom;
};

}  // namespace fyrne::gui::testing
