/*
 * Edits the text of a gfx::TextLayout with a caret, a selection and an undo history. Keys, mouse
 * and inserted text arrive as byte offsets: an action moves the caret first, then collapses the
 * selection onto it or extends the selection to it, and clamp() snaps the offsets to code point
 * boundaries. User edits go through History, which applies an Edit and keeps the inverse that
 * apply() returns. A selection's first offset is the anchor and its second the moving end, so a
 * range may run backwards. Render hands selection and composition range to the layout each time.
 */
#include "text/TextEditor.h"

#include <fyrne/Assert.h>
#include <fyrne/Unicode.h>
#include <fyrne/gfx/Mesh.h>
#include <fyrne/gfx/RenderContext.h>
#include <fyrne/gfx/detail/FontVariation.h>

#include <algorithm>
#include <cmath>

#include "backend/SDLPlatformQueries.h"
#include "text/TextInputFilter.h"

namespace fyrne::gui::detail {
namespace {

constexpr std::uint32_t kShift = static_cast<std::uint32_t>(KeyModifier::kShift);
constexpr std::uint32_t kCtrl = static_cast<std::uint32_t>(KeyModifier::kCtrl);

// Backward ranges are normal here: extending from 5 to 2 gives {5, 2}, so code that needs the
// start or the end asks low() or high().
std::size_t low(TextEditor::Range range) noexcept { return std::min(range.first, range.second); }
std::size_t high(TextEditor::Range range) noexcept { return std::max(range.first, range.second); }
gfx::TextRange ordered(TextEditor::Range range) noexcept { return {low(range), high(range)}; }

}  // namespace

// ---- History ---------------------------------------------------------------------------------

TextEditor::Edit TextEditor::Edit::apply(TextEditor& editor) const {
  // Returns the edit that undoes this one. `current` refers to the layout's live text, so the old
  // bytes and the old size must be taken before replace() runs.
  gfx::TextLayout& layout = *editor.m_textLayout;
  const std::string& current = layout.text();
  if (wholeText) {
    Edit inverse{current, {0, 0}, selection, true};
    gfx::TextRange all{0, current.size()};
    layout.replace(text, all);
    inverse.range = {0, layout.text().size()};
    return inverse;
  }
  const std::size_t begin = layout.snapToCodePoint(std::min(low(range), current.size()));
  const std::size_t end = layout.snapToCodePoint(std::min(high(range), current.size()));
  Edit inverse{current.substr(begin, end - begin), {0, 0}, selection, false};
  const std::size_t sizeBefore = current.size();
  gfx::TextRange replaced{begin, end};
  layout.replace(text, replaced);
  // What stands in place of the range now: the replacement may keep bytes it shares with the old
  // text, and the character limit may cut what it inserts.
  const std::size_t inPlace = layout.text().size() - (sizeBefore - (end - begin));
  inverse.range = {begin, begin + inPlace};
  return inverse;
}

void TextEditor::History::clear() {
  m_edits.clear();
  m_position = m_edits.end();
  m_bytesUsed = 0;
}

// Returns how many bytes now stand where the range was, which insertText needs to place the caret.
// Without recording, the edit is applied and its inverse discarded.
std::size_t TextEditor::History::replace(TextEditor& editor, std::string_view text, Range range, Range selection) {
  if (m_recording) {
    return push(editor, Edit{std::string(text), range, selection, false});
  }
  const Range inPlace = Edit{std::string(text), range, selection, false}.apply(editor).range;
  return inPlace.second - inPlace.first;
}

std::size_t TextEditor::History::push(TextEditor& editor, Edit edit) {
  // Entries from m_position on are the ones that redo would apply. A new edit changes the text
  // they were made for, so they go first.
  while (m_position != m_edits.end()) {
    m_bytesUsed -= size(*m_position);
    m_position = m_edits.erase(m_position);
  }
  Edit inverse = edit.apply(editor);
  const std::size_t inPlace = high(inverse.range) - low(inverse.range);
  m_bytesUsed += size(inverse);
  m_edits.push_back(std::move(inverse));
  m_position = m_edits.end();
  trim();
  return inPlace;
}

// Drops the oldest entries until the budget holds. A single entry larger than the whole budget is
// dropped too, and that edit can then not be undone.
void TextEditor::History::trim() {
  while (m_bytesUsed > m_byteBudget && !m_edits.empty()) {
    // Popping the entry that m_position points to would leave it dangling, so it moves to the new
    // front.
    const bool dropsPosition = m_position == m_edits.begin();
    m_bytesUsed -= size(m_edits.front());
    m_edits.pop_front();
    if (dropsPosition) {
      m_position = m_edits.begin();
    }
  }
}

std::optional<TextEditor::Range> TextEditor::History::undo(TextEditor& editor) {
  if (m_position == m_edits.begin()) {
    return std::nullopt;
  }
  // The entry is replaced by its own inverse in the same slot, so the next redo finds there what
  // it must apply. The byte count is taken off and added again because the two may differ in size.
  --m_position;
  m_bytesUsed -= size(*m_position);
  *m_position = m_position->apply(editor);
  m_bytesUsed += size(*m_position);
  // Copied before trim(), which may remove this very entry. apply() passes the selection on
  // unchanged, so this is the one from before the edit.
  const Range restored = m_position->selection;
  trim();
  return restored;
}

std::optional<TextEditor::Range> TextEditor::History::redo(TextEditor& editor) {
  if (m_position == m_edits.end()) {
    return std::nullopt;
  }
  m_bytesUsed -= size(*m_position);
  *m_position = m_position->apply(editor);
  m_bytesUsed += size(*m_position);
  const std::size_t end = high(m_position->range);
  ++m_position;
  // The state after this edit is the state before the next one, so the next entry's selection is
  // used. Type "a", then "b", and undo both: the first redo gives {1, 1} from the second entry,
  // the second redo gives {2, 2} from the end of its range.
  const Range restored = m_position != m_edits.end() ? m_position->selection : Range{end, end};
  trim();
  return restored;
}

// ---- Editor ----------------------------------------------------------------------------------

TextEditor::TextEditor(gfx::RenderContext* gfx) : m_gfx(gfx) {
  FYRNE_ASSERT(gfx != nullptr, "gfx != nullptr");
  m_textLayout = std::make_unique<gfx::TextLayout>(gfx);
  setMultiline(false);
}

// Needed after each change of text or offsets, since an offset inside a multi-byte character would
// split it on the next edit.
void TextEditor::clamp() {
  const auto limit = [this](std::size_t& offset) { offset = m_textLayout->snapToCodePoint(offset); };
  limit(m_caretOffset);
  limit(m_selection.first);
  limit(m_selection.second);
  limit(m_compositionRange.first);
  limit(m_compositionRange.second);
}

void TextEditor::selectionChanged(Range before) {
  if (m_selection != before && m_onSelectionChanged) {
    m_onSelectionChanged();
  }
}

void TextEditor::setSelection(Range selection) {
  // The comparison is made after clamping, so a request that snaps back to the old selection
  // triggers no callback. The caret is not moved.
  const Range before = m_selection;
  m_selection = selection;
  clamp();
  selectionChanged(before);
}

void TextEditor::setCompositionRange(Range range) {
  m_compositionRange = range;
  clamp();
}

// The caret decides where the selection lands, so callers set m_caretOffset first.
void TextEditor::collapseSelection() { setSelection({m_caretOffset, m_caretOffset}); }

void TextEditor::setCaret(std::size_t offset) {
  m_caretOffset = offset;
  forgetPreferredX();
  clamp();
}

// With Shift the anchor stays and only the second end follows the caret: anchor 5 and caret 2 give
// {5, 2}.
void TextEditor::extendOrCollapse(KeyModifierState modifiers) {
  if ((modifiers.bits & kShift) != 0) {
    setSelection({m_selection.first, m_caretOffset});
  } else {
    collapseSelection();
  }
}

// Replaces everything as one whole-text edit, so a single undo brings the former text back. The
// caret keeps its offset as far as the new text allows, and m_onTextChanged is not called.
void TextEditor::setText(std::string_view text) {
  std::string filtered = filterTextInput(text, !m_multiline);
  if (m_history.m_recording) {
    m_history.push(*this, Edit{std::move(filtered), {0, 0}, m_selection, true});
  } else {
    gfx::TextRange all{0, m_textLayout->text().size()};
    m_textLayout->replace(filtered, all);
  }
  clamp();
  collapseSelection();
  forgetPreferredX();
}

bool TextEditor::insertText(std::string_view text) {
  const std::string filtered = filterTextInput(text, !m_multiline);
  const bool hadSelection = m_selection.first != m_selection.second;
  const std::size_t inPlace = m_history.replace(*this, filtered, m_selection, m_selection);
  // Counted from the low end because the selection may be reversed: "hello" with {4, 1} and "XY"
  // becomes "hXYo", and the caret lands at 1 + 2 = 3. A character limit that cuts the input is
  // already reflected in inPlace.
  m_caretOffset = std::min(low(m_selection) + inPlace, m_textLayout->text().size());
  clamp();
  collapseSelection();
  forgetPreferredX();
  if ((hadSelection || inPlace > 0) && m_onTextChanged) {
    m_onTextChanged();
  }
  return true;
}

// Gives the byte offset n code points from the caret without moving it, stopping at either end of
// the text. The caret must lie within the text, or `left` would wrap around.
std::size_t TextEditor::moveByCodePoints(int n) const {
  const std::string& text = m_textLayout->text();
  FYRNE_ASSERT(m_caretOffset <= text.size(), "m_caretOffset <= m_textLayout.getText().size()");
  const char* const start = text.data();
  const char* position = start + m_caretOffset;
  if (n < 0) {
    for (int i = 0; i > n && position != start; --i) {
      sdlStepBackUtf8(start, &position);
    }
  } else {
    std::size_t left = text.size() - m_caretOffset;
    for (int i = 0; i < n && left > 0; ++i) {
      sdlStepUtf8(&position, &left);
    }
  }
  return static_cast<std::size_t>(position - start);
}

// Turns a count of code points into a byte offset: in "aéb" a count of 2 gives 3, as "é" takes two
// bytes. Larger counts end at the text's size.
std::size_t TextEditor::offsetOfCodePoint(std::size_t count) const {
  const std::string& text = m_textLayout->text();
  const char* position = text.data();
  const char* const end = position + text.size();
  for (std::size_t i = 0; i < count && position != end; ++i) {
    position = unicode::decodeUtf8CodePoint(position, end).next;
  }
  return static_cast<std::size_t>(position - text.data());
}

void TextEditor::undoOrRedo(bool redo) {
  const std::optional<Range> restored = redo ? m_history.redo(*this) : m_history.undo(*this);
  if (!restored) {
    return;
  }
  const Range before = m_selection;
  // Set directly and not through setSelection, so that the caret is already in place when the
  // selection callback runs.
  m_selection = *restored;
  m_caretOffset = m_selection.second;
  clamp();
  forgetPreferredX();
  selectionChanged(before);
  if (m_onTextChanged) {
    m_onTextChanged();
  }
}

void TextEditor::deleteBackOrForward(KeyCode key) {
  forgetPreferredX();
  if (m_selection.first != m_selection.second) {
    m_caretOffset = low(m_selection);
    m_history.replace(*this, {}, m_selection, m_selection);
  } else if (key == KeyCode::kBackspace) {
    if (m_caretOffset > 0) {
      // Found before the text changes, as it is both the far end of the range and the new caret.
      // The range runs backwards, which apply() sorts out.
      const std::size_t previous = moveByCodePoints(-1);
      m_history.replace(*this, {}, {m_caretOffset, previous}, {m_caretOffset, m_caretOffset});
      m_caretOffset = previous;
    }
  } else if (m_caretOffset < m_textLayout->text().size()) {
    // The caret needs no move: the text behind the removed code point closes up to it.
    m_history.replace(*this, {}, {m_caretOffset, moveByCodePoints(1)}, {m_caretOffset, m_caretOffset});
  }
  clamp();
  collapseSelection();
  if (m_onTextChanged) {
    m_onTextChanged();
  }
}

void TextEditor::moveVertically(KeyCode key, KeyModifierState modifiers) {
  const bool shift = (modifiers.bits & kShift) != 0;
  // Without Shift, a vertical move leaves from the edge of the selection that faces its direction:
  // with {2, 8} and the caret at 2, Down starts from 8.
  if (key == KeyCode::kDown && !shift && m_caretOffset < high(m_selection)) {
    m_caretOffset = high(m_selection);
  } else if (key == KeyCode::kUp && !shift && low(m_selection) < m_caretOffset) {
    m_caretOffset = low(m_selection);
  }
  float lines = key == KeyCode::kDown ? 1.0F : -1.0F;
  if (key == KeyCode::kPgDown || key == KeyCode::kPgUp) {
    // Without a font the line height is 0: a page is then no line at all, and the caret stays.
    const gfx::detail::FontVariation* variation = m_textLayout->fontVariation();
    const float lineHeight = variation != nullptr ? variation->lineHeight() : 0.0F;
    // Whole lines only: a view 100 high with lines of 30 pages by 3.
    const float page = lineHeight > 0.0F ? std::trunc(m_viewSize.y / lineHeight) : 0.0F;
    lines = key == KeyCode::kPgDown ? page : -page;
  }
  if (lines != 0.0F) {
    const gfx::Rect<float> r = m_textLayout->caretRect(m_caretOffset, m_caretWidth);
    // A negative value means that no column is remembered. It is kept across successive vertical
    // moves, so the caret returns to its column after crossing a short line; other moves forget
    // it.
    if (m_preferredCaretX < 0.0F) {
      m_preferredCaretX = r.xy.x;
    }
    // Aims at the middle of the target line to stay clear of the line borders: a caret at y 20
    // with height 10 moving down one line gives 20 + 5 + 10 = 35.
    const gfx::Vector2<float> target{m_preferredCaretX, r.xy.y + r.wh.y * 0.5F + lines * r.wh.y};
    m_caretOffset = std::min(m_textLayout->indexAtPosition(target), m_textLayout->text().size());
  }
  clamp();
  extendOrCollapse(modifiers);
}

// Returns true when the key was consumed; false leaves it to the caller, as for Return in a
// single-line editor or Escape without a selection.
bool TextEditor::handleKey(KeyCode key, KeyModifierState modifiers) {
  const bool ctrl = (modifiers.bits & kCtrl) != 0;
  const bool shift = (modifiers.bits & kShift) != 0;
  const bool hasSelection = m_selection.first != m_selection.second;
  switch (key) {
    case KeyCode::kReturn:
      if (modifiers.empty() && m_multiline) {
        return insertText("\n");
      }
      return false;
    case KeyCode::kA:
      if (modifiers.bits != kCtrl) {
        return false;
      }
      // Selects from 0 to the end but leaves the caret where it is.
      setSelection({0, m_textLayout->text().size()});
      forgetPreferredX();
      return true;
    case KeyCode::kZ:
    case KeyCode::kY:
      if (!ctrl) {
        return false;
      }
      undoOrRedo(key == KeyCode::kY || shift);
      return true;
    case KeyCode::kBackspace:
    case KeyCode::kDelete:
      deleteBackOrForward(key);
      return true;
    case KeyCode::kEscape:
      if (!hasSelection) {
        return false;
      }
      m_caretOffset = m_selection.second;
      collapseSelection();
      forgetPreferredX();
      return true;
    case KeyCode::kLeft:
    case KeyCode::kRight: {
      const bool left = key == KeyCode::kLeft;
      if (ctrl) {
        const gfx::TextRange word = m_textLayout->boundaryRange(m_caretOffset, left ? 0 : 1);
        m_caretOffset = left ? std::min(word.begin, word.end) : std::max(word.begin, word.end);
      } else if (!shift && hasSelection) {
        // A plain arrow with a selection goes to its edge instead of stepping: {2, 5} with Left
        // puts the caret at 2.
        m_caretOffset = left ? low(m_selection) : high(m_selection);
      } else {
        m_caretOffset = moveByCodePoints(left ? -1 : 1);
      }
      clamp();
      // Runs after clamp() because it copies the caret into the selection.
      extendOrCollapse(modifiers);
      forgetPreferredX();
      return true;
    }
    case KeyCode::kUp:
    case KeyCode::kDown:
    case KeyCode::kPgUp:
    case KeyCode::kPgDown:
      moveVertically(key, modifiers);
      return true;
    case KeyCode::kHome:
    case KeyCode::kEnd: {
      const bool home = key == KeyCode::kHome;
      if (ctrl) {
        m_caretOffset = home ? 0 : m_textLayout->text().size();
      } else {
        const gfx::TextRange line = m_textLayout->lineRange(m_caretOffset);
        m_caretOffset = home ? std::min(line.begin, line.end) : std::max(line.begin, line.end);
      }
      clamp();
      extendOrCollapse(modifiers);
      forgetPreferredX();
      return true;
    }
    default:
      return false;
  }
}

// The horizontal offset between view and layout coordinates. toLayout subtracts it and render adds
// it, so clicks match what is drawn: centred in a width of 200, a click at x 130 is 30 in the
// layout.
float TextEditor::alignShift() const {
  switch (m_textLayout->align()) {
    case gfx::HorizontalAlign::kRight:
      return m_viewSize.x;
    case gfx::HorizontalAlign::kCenter:
      return m_viewSize.x * 0.5F;
    default:
      return 0.0F;
  }
}

gfx::Vector2<float> TextEditor::toLayout(gfx::Vector2<float> point) const { return {point.x - alignShift(), point.y}; }

void TextEditor::mouseDown(gfx::Vector2<float> point, MouseButton button, int clickCount, KeyModifierState modifiers) {
  if (button != MouseButton::kLeft) {
    return;
  }
  forgetPreferredX();
  const std::size_t offset = m_textLayout->indexAtPosition(toLayout(point));
  // A count below 1 only places the caret. Count 1 takes a boundary range, 2 the line, and
  // anything higher keeps the whole text set as the default.
  if (clickCount < 1) {
    m_caretOffset = offset;
    clamp();
    extendOrCollapse(modifiers);
    return;
  }
  gfx::TextRange range{0, m_textLayout->text().size()};
  if (clickCount == 1) {
    range = m_textLayout->boundaryRange(offset, 2);
  } else if (clickCount == 2) {
    range = m_textLayout->lineRange(offset);
  }
  m_caretOffset = range.end;
  setSelection({range.begin, range.end});
}

// Relies on mouseDown having set the anchor in m_selection.first; only the other end follows the
// pointer.
void TextEditor::mouseDrag(gfx::Vector2<float> point) {
  m_caretOffset = m_textLayout->indexAtPosition(toLayout(point));
  setSelection({m_selection.first, m_caretOffset});
  forgetPreferredX();
}

// Decides how later input is filtered and whether Return inserts a line; the text already held is
// not touched.
void TextEditor::setMultiline(bool multiline) {
  if (multiline == m_multiline) {
    return;
  }
  m_multiline = multiline;
  collapseSelection();
  forgetPreferredX();
  clamp();
}

void TextEditor::setMaxLength(int maxLength) {
  const auto limit = static_cast<std::uint32_t>(std::max(maxLength, 0));
  m_textLayout->setMaxLength(limit);
  if (m_textLayout->length() > limit) {
    // The limit counts code points while the range is in bytes, hence the conversion. The cut
    // bypasses the history, and apply() caps stored ranges to the current size for such cases.
    gfx::TextRange cut{offsetOfCodePoint(limit), m_textLayout->text().size()};
    m_textLayout->replace({}, cut);
  }
  // Setting the same selection again runs clamp() on it and the caret, which may now lie past the
  // end.
  setSelection(m_selection);
}

void TextEditor::setLineHeight(std::optional<float> height) { m_textLayout->setLineHeight(height); }

void TextEditor::render(gfx::Rect<float> visible) {
  if (m_viewSize.x <= 0.0F || m_viewSize.y <= 0.0F) {
    return;
  }
  // The saved state confines the shift and the caret colour to this call; the early return above
  // comes before it, which keeps push and pop paired.
  m_gfx->pushState();
  const float shift = alignShift();
  if (shift != 0.0F) {
    m_gfx->translateSnapped({shift, 0.0F});
  }
  m_textLayout->setSelection(ordered(m_selection));
  m_textLayout->setUnderline(ordered(m_compositionRange));
  (void)m_textLayout->drawVisible(visible);
  // A fully transparent colour hides the caret; otherwise it is drawn after the text and so lies
  // on top.
  if (m_caretColor.a > 0.0F) {
    m_gfx->setColor(m_caretColor);
    const gfx::Rect<float> r = m_textLayout->caretRect(m_caretOffset, m_caretWidth);
    gfx::Mesh2D caret;
    const gfx::Color4<unsigned char> white{255, 255, 255, 255};
    caret.addQuad({{r.xy.x, r.xy.y}, {0.0F, 0.0F}, white}, {{r.xy.x + r.wh.x, r.xy.y + r.wh.y}, {1.0F, 1.0F}, white});
    (void)m_gfx->drawMesh(caret, gfx::TextureRef{});
  }
  m_gfx->popState();
}

}  // namespace fyrne::gui::detail
