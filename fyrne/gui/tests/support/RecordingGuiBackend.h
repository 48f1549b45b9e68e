#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// A window whose open state, mouse focus, geometry and scales the test sets; closed, its id
// is 0. The operations the tests do not steer answer zero values.
class TestNativeWindow final : public NativeWindow {
public:
  TestNativeWindow(std::uint32_t id, WindowState initial) : state(std::move(initial)), m_id(id), m_openId(id) {}

  void* nativeHandle() const override { return nullptr; }
  bool isValid() const override { return m_id != 0; }
  std::uint32_t windowId() const override { return m_id; }
  gfx::RenderContext* renderContext() override { return &context; }
  std::uint32_t displayId() const override { return 0; }
  void setTitle(const std::string& title) override { state.name = title; }
  std::string_view title() const override { return state.name; }
  void setPosition(int x, int y) override { state.position = {x, y}; }
  gfx::Vector2<int> position() const override { return state.position; }
  void setSize(int width, int height) override { state.size = {width, height}; }
  gfx::Vector2<int> size() const override { return state.size; }
  void setSizeLimits(gfx::Vector2<int>, gfx::Vector2<int>) override {}
  SizeLimits sizeLimits() const override { return {}; }
  float pixelScale() const override { return scale; }
  float displayScale() const override { return display; }
  void setZoom(float zoom) override { zoomFactor = zoom; }
  float zoom() const override { return zoomFactor; }
  float contentScale() const override { return display * zoomFactor; }
  gfx::Vector2<int> guiSize() const override { return gui; }
  gfx::Vector2<int> pixelSize() const override { return state.size; }
  void destroy() override { setOpen(false); }
  bool show() override { return true; }
  bool hide() override { return true; }
  bool raise() override { return true; }
  void flash() override {}
  void flashUntilFocused() override {}
  bool maximize() override { return true; }
  bool minimize() override { return true; }
  bool restore() override { return true; }
  bool setFullscreen(bool) override { return true; }
  void setAlwaysOnTop(bool) override {}
  bool isAlwaysOnTop() const override { return false; }
  void setOpacity(float) override {}
  float opacity() const override { return 1.0F; }
  void startTextInput() override {}
  void cancelTextComposition() override {}
  void setTextInputArea(gfx::Rect<float>, float) override {}
  void stopTextInput() override {}
  bool isRelativeMouseMode() const override { return relative; }
  void setRelativeMouseMode(bool on) override { relative = on; }
  gfx::Vector2<float> mousePosition() const override { return {}; }
  KeyModifierState keyModifiers() const override { return {}; }
  bool warpMouse(float, float) override { return true; }
  bool hasMouseFocus() const override { return mouseFocus; }
  void updateDisplayScale() override { ++displayScaleUpdates; }
  WindowState windowState() const override { return state; }

  // Closing makes the id 0; opening gives the window its first id back.
  void setOpen(bool open) { m_id = open ? m_openId : 0; }

  CountingRenderContext context;
  bool mouseFocus = false;
  WindowState state;
  float scale = 1.0F;       // pixelScale()
  float display = 1.0F;     // displayScale()
  float zoomFactor = 1.0F;  // zoom()
  bool relative = false;    // isRelativeMouseMode()
  gfx::Vector2<int> gui;    // guiSize()
  int displayScaleUpdates = 0;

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
  Result<std::shared_ptr<NativeWindow>> createChildWindow(const NativeWindow&, gfx::Rect<int>) override {
    return Error("Parent window is null");
  }
  bool setClipboardText(const std::string& text) override {
    clipboard = text;
    return true;
  }
  std::optional<std::string> clipboardText() override { return clipboard; }
  bool setMouseCursor(MouseCursor cursor) override {
    cursors.push_back(cursor);
    return true;
  }

  std::shared_ptr<gfx::testing::RecordingRenderBackend> render = std::make_shared<gfx::testing::RecordingRenderBackend>();
  std::vector<std::shared_ptr<TestNativeWindow>> windows;  // in creation order
  std::vector<MouseCursor> cursors;                        // every setMouseCursor call
  std::optional<std::string> clipboard;
};

}  // namespace fyrne::gui::testing
