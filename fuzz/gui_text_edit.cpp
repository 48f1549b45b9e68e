// The editing model of text fields driven by arbitrary user input: each byte of the input picks
// one operation (typed or pasted bytes taken from the input, valid UTF-8 or not, keys with
// modifiers, pointer presses and drags, character limits, multiline on and off, undo and redo).
// After every step the text must be valid UTF-8 and the caret, the selection and the
// composition range must lie within it on code-point boundaries.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <algorithm>
#include <vector>

#include "Check.h"
#include "fyrne/Unicode.h"
#include "text/TextEditor.h"
#include "DejaVuBackend.h"
#include "support/RecordingRenderContext.h"

namespace {

using fyrne::gui::KeyCode;
using fyrne::gui::detail::TextEditor;

std::shared_ptr<fyrne::gfx::testing::RecordingRenderBackend> g_backend;

// The keys the editor handles, and two it does not.
constexpr KeyCode kKeys[] = {KeyCode::kReturn, KeyCode::kA,     KeyCode::kZ,    KeyCode::kY,      KeyCode::kBackspace,
                             KeyCode::kDelete, KeyCode::kEscape, KeyCode::kLeft, KeyCode::kRight,  KeyCode::kUp,
                             KeyCode::kDown,   KeyCode::kPgUp,   KeyCode::kPgDown, KeyCode::kHome, KeyCode::kEnd,
                             KeyCode::kTab,    KeyCode::kEnter};

bool onBoundary(const TextEditor& editor, std::size_t offset) {
  const std::string& text = editor.text();
  return offset <= text.size() &&
         (offset == text.size() || (static_cast<unsigned char>(text[offset]) & 0xC0U) != 0x80U);
}

void checkState(TextEditor& editor) {
  fuzzing::check(fyrne::unicode::isValidUtf8(editor.text()));
  fuzzing::check(onBoundary(editor, editor.caret()));
  fuzzing::check(onBoundary(editor, editor.selection().first));
  fuzzing::check(onBoundary(editor, editor.selection().second));
  fuzzing::check(onBoundary(editor, editor.m_compositionRange.first));
  fuzzing::check(onBoundary(editor, editor.m_compositionRange.second));
  fuzzing::check(editor.m_history.m_bytesUsed >= 0 && editor.m_history.m_bytesUsed <= editor.m_history.m_byteBudget);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_backend = fuzzing::dejaVuBackend();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  fyrne::gfx::testing::RecordingRenderContext context(*g_backend);
  TextEditor editor(&context);
  editor.layout().setFontSize(14.0F);
  editor.m_viewSize = {200.0F, 60.0F};
  editor.m_history.m_recording = true;
  editor.m_history.m_byteBudget = 256;
  for (std::size_t i = 0; i < input.size(); ++i) {
    const auto op = static_cast<std::uint8_t>(input[i]);
    const std::size_t rest = input.size() - i - 1;
    switch (op % 8U) {
      case 0:
      case 1: {  // typed or pasted bytes: the next (op / 8 % 8) bytes
        const std::size_t count = std::min<std::size_t>(op / 8U % 8U, rest);
        editor.insertText(input.substr(i + 1, count));
        i += count;
        break;
      }
      case 2:
      case 3: {  // a key; the next bit pattern gives the modifiers
        const KeyCode key = kKeys[op / 8U % std::size(kKeys)];
        editor.handleKey(key, fyrne::gui::KeyModifierState{(op >> 1) & 0x3U});
        break;
      }
      case 4: {  // a press with a click count, or a drag
        const float x = static_cast<float>(op) * 0.9F - 20.0F;
        const float y = static_cast<float>(op % 5U) * 9.0F - 5.0F;
        if (op / 8U % 4U == 3U) {
          editor.mouseDrag({x, y});
        } else {
          editor.mouseDown({x, y}, fyrne::gui::MouseButton::kLeft, static_cast<int>(op / 8U % 4U),
                           fyrne::gui::KeyModifierState{op / 32U % 2U});
        }
        break;
      }
      case 5:
        editor.setMaxLength(static_cast<int>(op / 8U) - 4);
        break;
      case 6:
        editor.setMultiline(op / 8U % 2U == 0);
        if (op / 16U % 2U == 0) {
          editor.layout().setWrap(static_cast<fyrne::gfx::TextWrap>(op / 32U % 3U));
          editor.layout().setMaxWidth(static_cast<float>(op));
        }
        break;
      default: {  // the whole text set (recorded), or undo and redo
        if (op / 8U % 4U == 0U) {
          const std::size_t count = std::min<std::size_t>(op / 32U, rest);
          editor.setText(input.substr(i + 1, count));
          i += count;
        } else {
          editor.handleKey(op / 8U % 2U == 0 ? KeyCode::kZ : KeyCode::kY, fyrne::gui::KeyModifierState{2});
        }
        break;
      }
    }
    checkState(editor);
  }
  editor.render({{0.0F, 0.0F}, {200.0F, 60.0F}});
  return 0;
}
