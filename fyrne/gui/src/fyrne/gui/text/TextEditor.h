#pragma once

#include <fyrne/gfx/Color4.h>
#include <fyrne/gfx/Rect.h>
#include <fyrne/gfx/TextLayout.h>
#include <fyrne/gfx/Vector2.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/KeyModifierState.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace fyrne::gfx {
class RenderContext;
}

namespace fyrne::gui::detail {

// The editing model of an editable text: a text layout holding the UTF-8 text, a caret, a
// selection {anchor, active}, an input-method composition range and an undo history bounded by
// a byte budget. Every position is a byte offset into the text, kept within it and on a
// code-point boundary after each operation. Keys, typed text and pointer positions become edits
// and caret moves; two callbacks report selection and text changes. Knows nothing of elements.
// Main thread only; the render context must outlive the editor.
class TextEditor {
public:
  using Range = std::pair<std::size_t, std::size_t>;

  // One undo or redo record: `text` replaces `range` (either order), or the whole text when
  // `wholeText` is set; `selection` is restored when the record becomes the current one.
  struct Edit {
    std::string text;
    Range range{0, 0};
    Range selection{0, 0};
    bool wholeText = false;

    // Applies the record to the editor's text and returns its inverse, which covers exactly the
    // bytes put in.
    Edit apply(TextEditor& editor) const;
  };

  // Records before `m_position` undo, records from it on redo. The sum of the records' text
  // sizes stays within the byte budget, oldest records dropped first, also after an undo or redo
  // swapped a record for a larger inverse.
  class History {
  public:
    void clear();
    // Replaces `range` by `text`, recorded while recording is on; returns the byte size of what
    // now stands in place of the range (the limit may cut the text).
    std::size_t replace(TextEditor& editor, std::string_view text, Range range, Range selection);
    std::size_t push(TextEditor& editor, Edit edit);
    // Undoes or redoes one record; the selection to restore, none when there was nothing to do.
    std::optional<Range> undo(TextEditor& editor);
    std::optional<Range> redo(TextEditor& editor);
    bool atEnd() const noexcept { return m_position == m_edits.end(); }
    bool empty() const noexcept { return m_edits.empty(); }

    std::int32_t m_byteBudget = 4096;
    std::int32_t m_bytesUsed = 0;
    bool m_recording = false;

  private:
    static std::int32_t size(const Edit& edit) noexcept { return static_cast<std::int32_t>(edit.text.size()); }
    // Drops the oldest records until the bytes in use fit the budget. A record's inverse holds
    // what the text has now, which exceeds the record when the text changed outside the history
    // (the character limit cut it), so an undo or redo can grow the sum too.
    void trim();

    std::list<Edit> m_edits;
    std::list<Edit>::iterator m_position = m_edits.end();
  };

  // A null context is a programming error.
  explicit TextEditor(gfx::RenderContext* gfx);
  TextEditor(const TextEditor&) = delete;
  TextEditor& operator=(const TextEditor&) = delete;

  // Replaces the whole text (filtered; recorded while recording); no text-change callback.
  void setText(std::string_view text);
  const std::string& text() const noexcept { return m_textLayout->text(); }
  // Types text over the selection; always true.
  bool insertText(std::string_view text);
  // Editing and caret keys; false for a key that does nothing, so the event travels on.
  bool handleKey(KeyCode key, KeyModifierState modifiers);
  // A press at a point in element coordinates: click count 0 places the caret (Shift extends),
  // 1 selects a word, 2 a line, 3 or more everything. Only the left button acts.
  void mouseDown(gfx::Vector2<float> point, MouseButton button, int clickCount, KeyModifierState modifiers);
  void mouseDrag(gfx::Vector2<float> point);

  // Sets the selection {anchor, active}; the caret does not move.
  void setSelection(Range selection);
  void collapseSelection();
  void setMultiline(bool multiline);
  // The limit in code points; a negative one acts as 0. A longer text is cut.
  void setMaxLength(int maxLength);
  void setLineHeight(std::optional<float> height);
  // Draws the text, its highlights and the caret; `visible` is the visible part of the content.
  void render(gfx::Rect<float> visible);
  // The offset n code points away from the caret, within the text.
  std::size_t moveByCodePoints(int n) const;

  gfx::TextLayout& layout() noexcept { return *m_textLayout; }
  Range selection() const noexcept { return m_selection; }
  std::size_t caret() const noexcept { return m_caretOffset; }
  // Moves the caret; the selection stays.
  void setCaret(std::size_t offset);
  bool multiline() const noexcept { return m_multiline; }
  // Sets the composition range {start, end}, kept within the text on code-point boundaries.
  void setCompositionRange(Range range);
  // A point in element coordinates in the layout's coordinates (relative to its alignment anchor).
  gfx::Vector2<float> toLayout(gfx::Vector2<float> point) const;
  // Where the layout's alignment anchor lies in the content box: 0, half or all of its width.
  float alignShift() const;
  void setOnSelectionChanged(std::function<void()> callback) { m_onSelectionChanged = std::move(callback); }
  void setOnTextChanged(std::function<void()> callback) { m_onTextChanged = std::move(callback); }

  gfx::Color4<float> m_caretColor{1.0F, 1.0F, 1.0F, 1.0F};
  float m_caretWidth = 1.0F;
  Range m_compositionRange{0, 0};
  // The content box (width, height).
  gfx::Vector2<float> m_viewSize{0.0F, 0.0F};
  History m_history;

private:
  void clamp();
  void forgetPreferredX() noexcept { m_preferredCaretX = -1.0F; }
  // Extends the selection to the caret when Shift is held, else collapses it.
  void extendOrCollapse(KeyModifierState modifiers);
  void selectionChanged(Range before);
  void deleteBackOrForward(KeyCode key);
  void moveVertically(KeyCode key, KeyModifierState modifiers);
  void undoOrRedo(bool redo);
  // The byte offset after the first `count` code points.
  std::size_t offsetOfCodePoint(std::size_t count) const;

  std::unique_ptr<gfx::TextLayout> m_textLayout;
  gfx::RenderContext* m_gfx;
  Range m_selection{0, 0};
  std::size_t m_caretOffset = 0;
  // x in layout coordinates held over successive vertical moves; negative for none.
  float m_preferredCaretX = -1.0F;
  bool m_multiline = false;
  std::function<void()> m_onSelectionChanged;
  std::function<void()> m_onTextChanged;
};

}  // namespace fyrne::gui::detail
