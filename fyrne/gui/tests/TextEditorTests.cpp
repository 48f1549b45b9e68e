/*
 * Drives a text editor directly, without a window, and checks its text, caret, selection, history
 * and drawing after keys, typed text and clicks. The fixture loads a real font into a recording
 * back end, so offsets can be turned into points for clicks and draw calls can be read back. Most
 * editing tests go through run, which sets a starting state, clears the callback counts and then
 * plays a list of steps. Positions are byte offsets into UTF-8 text, and a selection is a pair of
 * anchor and active end, so its direction is checked as well. The last test covers the input
 * filter on its own.
 */
#include "text/TextEditor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "text/TextInputFilter.h"
#include "support/RecordingRenderBackend.h"
#include "support/RecordingRenderContext.h"

namespace fyrne::gui {
namespace {

using detail::TextEditor;
using Range = TextEditor::Range;
using DrawKind = gfx::testing::RecordingRenderContext::DrawKind;

constexpr float kFontSize = 16.0F;
// Modifier bits that can be combined: kCtrl | kShift is 3.
constexpr std::uint32_t kShift = 1;
constexpr std::uint32_t kCtrl = 2;

// One step of a sequence: a key with modifiers, or (with `typed` set) text typed or pasted.
struct Step {
  KeyCode key = KeyCode::kUnknown;
  std::uint32_t modifiers = 0;
  // Optional, so that an empty text still counts as a typing step and is not taken for a key.
  std::optional<std::string> typed;
  // What handleKey is expected to return. For a typing step run ignores this and requires
  // insertText to return true.
  bool handled = true;
};
// The empty braces leave typed unset, which is how run tells a key step from text.
Step key(KeyCode code, std::uint32_t modifiers = 0, bool handled = true) { return {code, modifiers, {}, handled}; }
Step type(std::string text) { return {KeyCode::kUnknown, 0, std::move(text), true}; }

// An editor in DejaVu Sans at a fixed size on a recording context, counting its callbacks.
class TextEditorTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::ifstream in(FYRNE_GUI_TEST_FONT, std::ios::binary);
    fontBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A fatal failure in SetUp keeps the test body from running, so a missing font is reported
    // here and not as a string of wrong offsets later.
    ASSERT_FALSE(fontBytes.empty()) << FYRNE_GUI_TEST_FONT;
    auto font = backend->loadFont(fontBytes);
    ASSERT_TRUE(font) << font.error().message();
    editor = std::make_unique<TextEditor>(&context);
    editor->layout().setFont(*font);
    editor->layout().setFontSize(kFontSize);
    editor->m_viewSize = {400.0F, 100.0F};
    // The callbacks capture the fixture, which outlives the editor: TearDown destroys the editor
    // first.
    editor->setOnTextChanged([this] { ++textChanges; });
    editor->setOnSelectionChanged([this] { ++selectionChanges; });
  }
  void TearDown() override {
    // The editor works through the context and a font of the back end, so it goes before the back
    // end is shut down.
    editor.reset();
    backend->shutdown();
  }

  // Sets text and selection without recording, then runs the steps.
  void run(const std::string& text, Range selection, const std::vector<Step>& steps) {
    editor->setText(text);
    // The caret is set apart from the selection, so it has to be put at the active end by hand; a
    // selection of {3, 1} starts with the caret at 1.
    editor->setCaret(selection.second);
    editor->setSelection(selection);
    // Zeroed after the setup, so that only the steps count and nothing is left over from the case
    // before.
    textChanges = 0;
    selectionChanges = 0;
    for (const Step& step : steps) {
      if (step.typed) {
        EXPECT_TRUE(editor->insertText(*step.typed));
      } else {
        EXPECT_EQ(editor->handleKey(step.key, KeyModifierState{step.modifiers}), step.handled)
            << "key " << static_cast<int>(step.key);
      }
    }
  }
  // The point at the middle of the caret before `offset`, in element coordinates.
  gfx::Vector2<float> pointAt(std::size_t offset) {
    // The x lies one point right of the caret's left edge, close enough for a click to resolve to
    // the same offset, and the y is half-way down, so the point falls on the right line in
    // multiline text.
    const gfx::Rect<float> r = editor->layout().caretRect(offset, 1.0F);
    return {r.xy.x + 1.0F, r.xy.y + r.wh.y * 0.5F};
  }

  std::vector<std::uint8_t> fontBytes;
  // Declared before the context, which is built from it. Members are destroyed in reverse order,
  // so the context goes before its back end.
  std::shared_ptr<gfx::testing::RecordingRenderBackend> backend = std::make_shared<gfx::testing::RecordingRenderBackend>();
  gfx::testing::RecordingRenderContext context{*backend};
  std::unique_ptr<TextEditor> editor;
  int textChanges = 0;
  int selectionChanges = 0;
};

// One row of the table below. Caret and selection are expected separately because they can part:
// after ctrl+a in "abcd" with the caret at 1, the selection is {0, 4} and the caret is still 1.
struct KeyCase {
  const char* name;
  bool multiline;
  std::string text;
  Range selection;  // {anchor, active}; the caret starts at the active end
  std::vector<Step> steps;
  std::string expectedText;
  std::size_t expectedCaret;
  Range expectedSelection;
  int expectedTextChanges;
};

TEST_F(TextEditorTest, KeySequences) {
  // The character boundaries are at bytes 0, 1, 3 and 4. The literal is split because b is a hex
  // digit and would otherwise be read as part of the escape before it.
  const std::string e2 = "a\xC3\xA9" "b";        // a, é (two bytes), b
  const std::string combining = "e\xCC\x81x";    // e, combining acute (two bytes), x
  // The lines start at bytes 0, 7 and 10. From column 4 of the first line, down stops at 9, the
  // end of the short line, and down again reaches 10 + 4 = 14. With a left in between, the caret
  // goes from 9 to 8, which is column 1, and the next down lands at 11.
  const std::string lines = "abcdef\nab\nabcdef";
  // The last number counts text callbacks. A deletion at the edge of the text still reports one
  // although nothing is removed, while input that is filtered away entirely reports none: a lone
  // tab followed by "a\tb" gives 1. Undo with an empty history counts as handled but reports no
  // change.
  const KeyCase cases[] = {
      {"backspace at the start deletes nothing", false, "ab", {0, 0}, {key(KeyCode::kBackspace)}, "ab", 0, {0, 0}, 1},
      {"delete at the end deletes nothing", false, "ab", {2, 2}, {key(KeyCode::kDelete)}, "ab", 2, {2, 2}, 1},
      {"backspace removes a two-byte character whole", false, e2, {3, 3}, {key(KeyCode::kBackspace)}, "ab", 1, {1, 1}, 1},
      {"delete removes a two-byte character whole", false, e2, {1, 1}, {key(KeyCode::kDelete)}, "ab", 1, {1, 1}, 1},
      {"left steps over a two-byte character", false, e2, {3, 3}, {key(KeyCode::kLeft)}, e2, 1, {1, 1}, 0},
      {"right steps over a two-byte character", false, e2, {1, 1}, {key(KeyCode::kRight)}, e2, 3, {3, 3}, 0},
      {"a combining mark is a character of its own", false, combining, {3, 3}, {key(KeyCode::kLeft)}, combining, 1, {1, 1}, 0},
      {"backspace after a combining mark removes only the mark", false, combining, {3, 3}, {key(KeyCode::kBackspace)}, "ex", 1, {1, 1}, 1},
      {"ctrl+a selects all, the caret stays", false, "abcd", {1, 1}, {key(KeyCode::kA, kCtrl)}, "abcd", 1, {0, 4}, 0},
      {"ctrl+a then shift+right", false, "abcd", {1, 1}, {key(KeyCode::kA, kCtrl), key(KeyCode::kRight, kShift)}, "abcd", 2, {0, 2}, 0},
      {"ctrl+shift+a does nothing", false, "abcd", {1, 1}, {key(KeyCode::kA, kCtrl | kShift, false)}, "abcd", 1, {1, 1}, 0},
      {"escape collapses at the active end", false, "abcd", {3, 1}, {key(KeyCode::kEscape)}, "abcd", 1, {1, 1}, 0},
      {"escape without a selection is not handled", false, "abcd", {2, 2}, {key(KeyCode::kEscape, 0, false)}, "abcd", 2, {2, 2}, 0},
      {"left collapses a selection at its lower end", false, "abcd", {1, 3}, {key(KeyCode::kLeft)}, "abcd", 1, {1, 1}, 0},
      {"right collapses a selection at its upper end", false, "abcd", {3, 1}, {key(KeyCode::kRight)}, "abcd", 3, {3, 3}, 0},
      {"shift+left extends a selection", false, "abcd", {1, 3}, {key(KeyCode::kLeft, kShift)}, "abcd", 2, {1, 2}, 0},
      {"up in a single line goes to the start", false, "abcd", {2, 2}, {key(KeyCode::kUp)}, "abcd", 0, {0, 0}, 0},
      {"down in a single line goes to the end", false, "abcd", {2, 2}, {key(KeyCode::kDown)}, "abcd", 4, {4, 4}, 0},
      {"shift+down twice keeps the column", true, lines, {4, 4}, {key(KeyCode::kDown, kShift), key(KeyCode::kDown, kShift)}, lines, 14, {4, 14}, 0},
      {"a horizontal move forgets the column", true, lines, {4, 4}, {key(KeyCode::kDown), key(KeyCode::kLeft), key(KeyCode::kDown)}, lines, 11, {11, 11}, 0},
      {"home and end of a line", true, lines, {8, 8}, {key(KeyCode::kEnd), key(KeyCode::kHome, kShift)}, lines, 7, {9, 7}, 0},
      {"ctrl+end and ctrl+home", true, lines, {8, 8}, {key(KeyCode::kEnd, kCtrl), key(KeyCode::kHome, kCtrl | kShift)}, lines, 0, {16, 0}, 0},
      {"multiline: a, CR, LF, b", true, "", {0, 0}, {type("a"), type("\r"), type("\n"), type("b")}, "a\nb", 3, {3, 3}, 3},
      {"single line: a, CR, LF, b", false, "", {0, 0}, {type("a"), type("\r"), type("\n"), type("b")}, "ab", 2, {2, 2}, 2},
      {"a tab is never inserted", true, "", {0, 0}, {type("\t"), type("a\tb")}, "ab", 2, {2, 2}, 1},
      {"return inserts a line feed in multiline text only", true, "ab", {1, 1}, {key(KeyCode::kReturn), key(KeyCode::kReturn, kShift, false)}, "a\nb", 2, {2, 2}, 1},
      {"return is not handled in a single line", false, "ab", {1, 1}, {key(KeyCode::kReturn, 0, false)}, "ab", 1, {1, 1}, 0},
      {"a pasted control character and two-byte character", false, "xy", {1, 1}, {type("\x01\xC3\xA9")}, "x\xC3\xA9y", 3, {3, 3}, 1},
      {"typing replaces the selection", false, "abcd", {1, 3}, {type("X")}, "aXd", 2, {2, 2}, 1},
      {"ctrl+left and ctrl+right move by words", false, "one two three", {5, 5}, {key(KeyCode::kLeft, kCtrl), key(KeyCode::kRight, kCtrl | kShift)}, "one two three", 7, {4, 7}, 0},
      {"ctrl+z with an empty history changes nothing", false, "ab", {1, 1}, {key(KeyCode::kZ, kCtrl)}, "ab", 1, {1, 1}, 0},
      {"z and y without ctrl are not handled", false, "ab", {1, 1}, {key(KeyCode::kZ, 0, false), key(KeyCode::kY, kShift, false)}, "ab", 1, {1, 1}, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before run, because setText drops line breaks while the editor is in single-line mode.
    editor->setMultiline(c.multiline);
    run(c.text, c.selection, c.steps);
    EXPECT_EQ(editor->text(), c.expectedText);
    EXPECT_EQ(editor->caret(), c.expectedCaret);
    EXPECT_EQ(editor->selection(), c.expectedSelection);
    EXPECT_EQ(textChanges, c.expectedTextChanges);
  }
}

TEST_F(TextEditorTest, TextSetWhileSingleLineLosesItsLineBreaksForGood) {
  // The filter runs when text is set, not when the mode changes. So the break is gone for good
  // here, while a break set in multiline mode further down survives the switch to a single line.
  // None of these calls reports a text change.
  editor->setText("a\nb");
  EXPECT_EQ(editor->text(), "ab");
  editor->setMultiline(true);
  EXPECT_EQ(editor->text(), "ab");
  editor->setText("a\nb");
  editor->setMultiline(false);
  EXPECT_EQ(editor->text(), "a\nb");
  EXPECT_EQ(textChanges, 0);
}

TEST_F(TextEditorTest, TheCharacterLimitCutsByCodePoints) {
  // Three code points in four bytes, so a limit counted in bytes would give other results below.
  // The literal is split because c is a hex digit.
  editor->setText("a\xC3\xA9" "c");
  editor->setCaret(4);
  editor->collapseSelection();
  editor->setMaxLength(3);
  // The text is already at its limit: the input counts as handled, but nothing is inserted and no
  // change is reported.
  EXPECT_TRUE(editor->insertText("d"));
  EXPECT_EQ(editor->text(), "a\xC3\xA9" "c");
  EXPECT_EQ(textChanges, 0);
  // Lowering the limit cuts existing text at once. "a" and the two-byte character remain, three
  // bytes, and the caret and selection are pulled back from 4 to 3.
  editor->setMaxLength(2);
  EXPECT_EQ(editor->text(), "a\xC3\xA9");
  EXPECT_EQ(editor->caret(), 3U);
  EXPECT_EQ(editor->selection(), (Range{3, 3}));
  // A negative limit acts like 0 and empties the text, with the caret back at the start.
  editor->setMaxLength(-1);
  EXPECT_EQ(editor->text(), "");
  EXPECT_EQ(editor->caret(), 0U);
  editor->setMaxLength(4);
  // Input that is too long is cut, not refused: the first four of the five characters go in.
  editor->insertText("vwxyz");
  EXPECT_EQ(editor->text(), "vwxy");
}

TEST_F(TextEditorTest, UndoAndRedoRestoreTextAndSelection) {
  // Switched on before run, so that the typed replacement enters the history.
  editor->m_history.m_recording = true;
  // Replaces the two characters "el" with one. Undo has to bring back the selection {1, 3} as well
  // as the text, and redo puts the caret after the X, at 2.
  run("hello", {1, 3}, {type("X")});
  EXPECT_EQ(editor->text(), "hXlo");
  EXPECT_TRUE(editor->handleKey(KeyCode::kZ, KeyModifierState{kCtrl}));
  EXPECT_EQ(editor->text(), "hello");
  EXPECT_EQ(editor->selection(), (Range{1, 3}));
  EXPECT_EQ(editor->caret(), 3U);
  EXPECT_TRUE(editor->handleKey(KeyCode::kY, KeyModifierState{kCtrl}));
  EXPECT_EQ(editor->text(), "hXlo");
  EXPECT_EQ(editor->selection(), (Range{2, 2}));
  EXPECT_EQ(editor->caret(), 2U);
  EXPECT_TRUE(editor->handleKey(KeyCode::kZ, KeyModifierState{kCtrl}));
  EXPECT_TRUE(editor->handleKey(KeyCode::kZ, KeyModifierState{kCtrl | kShift}));
  EXPECT_EQ(editor->text(), "hXlo");
  // One for typing and one for each of the four undo and redo steps; ctrl+shift+z redoes just as
  // ctrl+y does.
  EXPECT_EQ(textChanges, 5);

  // setText while recording is undone as a whole.
  editor->setText("other");
  EXPECT_TRUE(editor->handleKey(KeyCode::kZ, KeyModifierState{kCtrl}));
  EXPECT_EQ(editor->text(), "hXlo");
}

TEST_F(TextEditorTest, ReplacingAndUndoingGivesTheExactTextBack) {
  editor->m_history.m_recording = true;
  // The replacements overlap "abc" in different ways, sharing its beginning, its end or both, so a
  // history that kept only part of an edit would show up as a wrong text after undo or redo.
  for (const char* replacement : {"a", "abd", "ab", "bc", "abcabc", ""}) {
    SCOPED_TRACE(replacement);
    // Starts each round with an empty history, so that undo and redo cannot reach records of the
    // round before.
    editor->m_history.clear();
    run("abc", {0, 3}, {type(replacement), key(KeyCode::kZ, kCtrl)});
    EXPECT_EQ(editor->text(), "abc");
    EXPECT_EQ(editor->selection(), (Range{0, 3}));
    EXPECT_TRUE(editor->handleKey(KeyCode::kY, KeyModifierState{kCtrl}));
    EXPECT_EQ(editor->text(), replacement);
  }
}

TEST_F(TextEditorTest, AnEditLargerThanTheBudgetLeavesNoHistory) {
  editor->m_history.m_recording = true;
  // Four bytes cannot hold the eleven that the next edit replaces, so its record is dropped. The
  // edit itself stands, and the undo that follows is handled without changing the text.
  editor->m_history.m_byteBudget = 4;
  run("hello world", {0, 11}, {type("x")});
  EXPECT_TRUE(editor->m_history.empty());
  EXPECT_EQ(editor->m_history.m_bytesUsed, 0);
  EXPECT_TRUE(editor->handleKey(KeyCode::kZ, KeyModifierState{kCtrl}));
  EXPECT_EQ(editor->text(), "x");
  // Small edits stay within the budget, oldest dropped first.
  run("", {0, 0}, {type("a"), type("b"), type("c")});
  for (int i = 0; i < 3; ++i) {
    editor->handleKey(KeyCode::kBackspace, {});
  }
  EXPECT_LE(editor->m_history.m_bytesUsed, 4);
  // An undo swaps a record for its inverse, which holds what the text has now: once the limit has
  // cut an insertion, undoing it gives back more than the budget, and that record is dropped too.
  run("", {0, 0}, {type("abcdefghij")});
  // Leaves "abcdef" of the ten characters. Undoing the insertion removes these six, and the
  // inverse needed for a redo would have to hold them, which exceeds the budget of 4; the redo
  // below therefore finds nothing to do.
  editor->setMaxLength(6);
  EXPECT_TRUE(editor->handleKey(KeyCode::kZ, KeyModifierState{kCtrl}));
  EXPECT_EQ(editor->text(), "");
  EXPECT_LE(editor->m_history.m_bytesUsed, 4);
  EXPECT_TRUE(editor->handleKey(KeyCode::kY, KeyModifierState{kCtrl}));
  EXPECT_EQ(editor->text(), "");
}

// The click count starts at 0 for a single click: 1 selects a run of like characters, 2 the line,
// and 3 or more the whole text. The clicks hit offset 3, inside the two blanks at 2 and 3, and the
// line range ends at 9, before the line feed.
TEST_F(TextEditorTest, ClicksPlaceTheCaretOrSelectAWordALineOrEverything) {
  editor->setMultiline(true);
  const std::string text = "ab  cd ef\nsecond line";
  editor->setText(text);
  struct Case {
    int clicks;
    std::uint32_t modifiers;
    Range expected;
  };
  const Case cases[] = {
      {0, 0, {3, 3}},
      {1, 0, {2, 4}},        // the run of blanks
      {1, kShift, {2, 4}},   // Shift is ignored
      {2, 0, {0, 9}},        // the line
      {3, 0, {0, text.size()}},
      {4, kShift, {0, text.size()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clicks);
    // Clears the selection of the case before, so that the cases with Shift have no old selection
    // to extend.
    editor->setCaret(0);
    editor->collapseSelection();
    editor->mouseDown(pointAt(3), MouseButton::kLeft, c.clicks, KeyModifierState{c.modifiers});
    EXPECT_EQ(editor->selection(), c.expected);
    EXPECT_EQ(editor->caret(), c.expected.second);
  }
  // Shift extends a single click; other buttons do nothing; a drag extends.
  editor->mouseDown(pointAt(5), MouseButton::kLeft, 0, KeyModifierState{kShift});
  EXPECT_EQ(editor->selection(), (Range{0, 5}));
  editor->mouseDown(pointAt(1), MouseButton::kRight, 0, {});
  EXPECT_EQ(editor->selection(), (Range{0, 5}));
  editor->mouseDrag(pointAt(7));
  EXPECT_EQ(editor->selection(), (Range{0, 7}));
}

TEST_F(TextEditorTest, ATripleClickSelectsOneWrappedLine) {
  editor->setMultiline(true);
  editor->layout().setWrap(gfx::TextWrap::kBreakWord);
  editor->setText("aaaa bbbb cccc");
  // The argument is worked out while the text is still on one line, so the limit lies near offset
  // 7, inside the second word. The first two words no longer fit side by side and the text has to
  // wrap.
  editor->layout().setMaxWidth(pointAt(7).x);
  // Fatal, because the next line reads the second entry.
  ASSERT_GE(editor->layout().lines().size(), 2U);
  const gfx::TextRange second = editor->layout().lines()[1].range;
  // One past the start of the wrapped line, because the offset at the wrap itself borders on the
  // line above too.
  editor->mouseDown(pointAt(second.begin + 1), MouseButton::kLeft, 2, {});
  EXPECT_EQ(editor->selection(), (Range{second.begin, second.end}));
}

TEST_F(TextEditorTest, PageKeysMoveByTheViewHeightAndNotAtAllWithoutAFont) {
  editor->setMultiline(true);
  editor->setText("0\n1\n2\n3\n4\n5\n6\n7\n8\n9");
  const float lineHeight = editor->layout().caretRect(0, 1.0F).wh.y;
  ASSERT_GT(lineHeight, 0.0F);
  // A view of 3.5 lines counts as three whole lines per page. Each line is a digit and a line
  // feed, so the third line down starts at 3 * 2 = 6.
  editor->m_viewSize = {400.0F, lineHeight * 3.5F};
  EXPECT_TRUE(editor->handleKey(KeyCode::kPgDown, {}));
  EXPECT_EQ(editor->caret(), 6U);
  EXPECT_TRUE(editor->handleKey(KeyCode::kPgUp, {}));
  EXPECT_EQ(editor->caret(), 0U);

  // A back end without fonts: the line height is 0 and a page is no line.
  auto bare = std::make_shared<gfx::testing::RecordingRenderBackend>();
  gfx::testing::RecordingRenderContext bareContext{*bare};
  TextEditor noFont(&bareContext);
  noFont.setMultiline(true);
  noFont.setText("ab\ncd");
  noFont.m_viewSize = {100.0F, 100.0F};
  noFont.setCaret(1);
  // Both keys still count as handled, and neither moves the caret from 1, so a zero line height
  // causes no jump to an end of the text.
  for (KeyCode code : {KeyCode::kPgDown, KeyCode::kPgUp}) {
    EXPECT_TRUE(noFont.handleKey(code, {}));
    EXPECT_EQ(noFont.caret(), 1U);
  }
  bare->shutdown();
}

TEST_F(TextEditorTest, RenderDrawsTextAndACaretQuadAtTheCaret) {
  editor->setText("abc");
  editor->setCaret(2);
  editor->m_caretColor = {1.0F, 0.0F, 0.0F, 1.0F};
  editor->m_caretWidth = 2.0F;
  editor->render({{0.0F, 0.0F}, {400.0F, 100.0F}});
  // Takes the recorded draws out of the context, so each later call sees just the render before
  // it.
  const auto draws = context.takeDraws();
  ASSERT_GE(draws.size(), 2U);
  // The text is drawn first and the caret last, so the caret lies on top. It is a quad of two
  // triangles: four corners and six indices.
  EXPECT_EQ(draws.front().kind, DrawKind::kGlyphMesh);
  const auto& caret = draws.back();
  EXPECT_EQ(caret.kind, DrawKind::kMesh);
  EXPECT_EQ(caret.vertexCount, 4U);
  EXPECT_EQ(caret.indexCount, 6U);
  EXPECT_EQ(caret.color, (gfx::Color4<float>{1.0F, 0.0F, 0.0F, 1.0F}));
  const gfx::Rect<float> r = editor->layout().caretRect(2, 2.0F);
  ASSERT_EQ(caret.positions.size(), 4U);
  EXPECT_EQ(caret.positions[0], r.xy);
  // Corner 2 lies diagonally opposite corner 0, so these two corners fix the size of the quad: the
  // caret width across and the line's caret height down.
  EXPECT_FLOAT_EQ(caret.positions[2].x, r.xy.x + 2.0F);
  EXPECT_FLOAT_EQ(caret.positions[2].y, r.xy.y + r.wh.y);

  // A hidden caret draws no quad; an empty view draws nothing.
  editor->m_caretColor.a = 0.0F;
  editor->render({{0.0F, 0.0F}, {400.0F, 100.0F}});
  const auto hidden = context.takeDraws();
  ASSERT_FALSE(hidden.empty());
  EXPECT_EQ(hidden.back().kind, DrawKind::kGlyphMesh);
  // A view without width suppresses the text as well as the caret, even though the height is still
  // 100.
  editor->m_viewSize = {0.0F, 100.0F};
  editor->render({{0.0F, 0.0F}, {400.0F, 100.0F}});
  EXPECT_TRUE(context.takeDraws().empty());
}

TEST(TextInputFilterTests, FilteredTextIsValidUtf8WithoutControls) {
  struct Case {
    std::string in;
    std::string singleLine;
    std::string multiline;
  };
  // Tabs and carriage returns go in both modes; a line feed stays in multiline text only. Bytes
  // that are not valid UTF-8 are replaced, not dropped: a sequence cut short gives one replacement
  // character, while the three bytes of the surrogate give one each.
  const Case cases[] = {
      {"plain", "plain", "plain"},
      {"a\tb\rc\nd", "abcd", "abc\nd"},
      {"\x01\x7F" "a\xC2\x85" "b", "ab", "ab"},  // C0, DEL and C1 controls
      {"x\xC3", "x\xEF\xBF\xBD", "x\xEF\xBF\xBD"},                     // truncated
      {"\xFF" "a\xE2\x82", "\xEF\xBF\xBD" "a\xEF\xBF\xBD", "\xEF\xBF\xBD" "a\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xC3\xA9\xE2\x80\x8B", "\xC3\xA9\xE2\x80\x8B", "\xC3\xA9\xE2\x80\x8B"},  // Cf stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    // The flag is true for a single line, which is the mode that also removes line feeds.
    EXPECT_EQ(detail::filterTextInput(c.in, true), c.singleLine);
    EXPECT_EQ(detail::filterTextInput(c.in, false), c.multiline);
  }
}

}  // namespace
}  // namespace fyrne::gui
