#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fyrne/Error.h"
#include "fyrne/gfx/DummyRenderContext.h"
#include "fyrne/gui/GuiBackend.h"
#include "fyrne/gui/NativeWindow.h"
#include "support/RecordingRenderBackend.h"

namespace fyrne::gui::testing {

// A drawing context that counts frames and presentations and fails to present while told to.
class CountingRenderContext final : public gfx::DummyRenderContext {
public:
  void beginFrame() override { ++begun; }
  void endFrame() override { ++ended; }
  void setClearColor(gfx::Color4<float> color) override { clearColor = color; }
  Result<Nothing> renderFrame() override {
    ++presentAttempts;
    if (!presentFailure.empty()) {
      return Error(presentFailure);
    }
    ++presented;
    return Nothing{};
  }

  int begun = 0;
  int ended = 0;
  int presentAttempts = 0;
  int presented = 0;
  gfx::Color4<float> clearColor;
  std::string presentFailure;  // non-empty: renderFrame fails with it
};

// A window whose open state, mouse focus and geometry the test sets; closed, its id is 0.
class TestNativeWindow final : public NativeWindow {
public:
  TestNativeWindow(std::uint32_t id, WindowState state) : state(std::move(state)), m_id(id), m_openId(id) {}

  std::uint32_t windowId() const override { return m_id; }
  gfx::RenderContext* renderContext() override { return &context; }
  bool hasMouseFocus() const override { return mouseFocus; }
  WindowState windowState() const override { return state; }

  // Closing makes the id 0; opening gives the window its first id back.
  void setOpen(bool open) { m_id = open ? m_openId : 0; }

  CountingRenderContext context;
  bool mouseFocus = false;
  WindowState state;

private:
  std::uint32_t m_id;
  std::uint32_t m_openId;
};

// The back end of the update-loop tests: windows are TestNativeWindows with ids 1, 2, ...
// placed at the options' position (or (0, 0)) with their size, drawing is done by the graphics
// tests' recording back end, and every cursor the module sets is recorded.
class RecordingGuiBackend final : public GuiBackend {
public:
  gfx::RenderBackend* renderBackend() override { return render.get(); }
  bool canCreateWindows() const override { return true; }
  Result<std::shared_ptr<NativeWindow>> createWindow(const std::string& name, const WindowOptions& options) override {
    auto window = std::make_shared<TestNativeWindow>(
        static_cast<std::uint32_t>(windows.size() + 1),
        WindowState{name, options.position.value_or(gfx::Vector2<int>{}), options.size});
    windows.push_back(window);
    return std::shared_ptr<NativeWindow>(window);
  }
  void setMouseCursor(MouseCursor cursor) override { cursors.push_back(cursor); }

  std::shared_ptr<gfx::testing::RecordingRenderBackend> render = std::make_shared<gfx::testing::RecordingRenderBackend>();
  std::vector<std::shared_ptr<TestNativeWindow>> windows;  // in creation order
  std::vector<MouseCursor> cursors;                        // every setMouseCursor call
};

}  // namespace fyrne::gui::testing
