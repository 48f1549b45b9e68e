#pragma once

#include <fyrne/gfx/Color4.h>

#include "text/TextEditor.h"

namespace fyrne::gfx {
class RenderContext;
}

namespace fyrne::gui {

// The State of a "textedit" element: its editing model and what the element adds to it, the
// caret's blink and the guard against its own prop writes. Main thread only.
struct TextEditorState {
  // The blink period: the caret shows for the first half and hides for the second.
  static constexpr float kBlinkPeriod = 0.75F;

  explicit TextEditorState(gfx::RenderContext* context) : editor(context) {}

  detail::TextEditor editor;
  // The element has the focus and its caret blinks.
  bool caretBlinking = false;
  // The caret's opacity, eased toward 0 or 1 while drawing.
  float caretAlpha = 0.0F;
  // Seconds left in the current blink period.
  float blinkTimer = 0.0F;
  // Set while the element writes "text", "selectionStart" or "selectionEnd" itself, so that
  // their handlers ignore the echo.
  bool syncingProps = false;
  // "caretColor" (or "textColor").
  gfx::Color4<float> caretBaseColor{0.0F, 0.0F, 0.0F, 1.0F};
};

}  // namespace fyrne::gui
