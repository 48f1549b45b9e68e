#include <fyrne/gui/Element.h>
#include <fyrne/gui/GuiEnums.h>
#include <fyrne/gui/GuiEventHandler.h>
#include <fyrne/gui/Length.h>
#include <fyrne/gui/detail/ElementImpl.h>
#include <fyrne/gui/events/ChangeEvent.h>
#include <fyrne/gui/events/KeyDownEvent.h>
#include <fyrne/gui/events/StoreClipboardDataEvent.h>
#include <fyrne/gui/events/TextCompositionCancelEvent.h>
#include <fyrne/gui/events/TextInputEvent.h>
#include <fyrne/gui/events/ValueChangeEvent.h>

#include <SDL3/SDL_clipboard.h>
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_mouse.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "registry/ScrollTags.h"
#include "elements/TextEditorState.h"
#include "support/EventLog.h"
#include "support/FileBytes.h"
#include "support/LoggerCapture.h"
#include "support/RecordingDomFixture.h"
#include "support/WindowHostFixture.h"
#include "support/WindowScreenshot.h"
#include "support/XClipboardLock.h"

namespace fyrne::gui {
namespace {

using testing::readFileBytes;
using testing::prop;
using Range = detail::TextEditor::Range;
constexpr TagId kTextEditTag = static_cast<TagId>(StringId{"textedit"}.value);
constexpr TagId kTextInputTag = static_cast<TagId>(StringId{"textinput"}.value);
constexpr float kFontSize = 16.0F;

TextEditorState& stateOf(const Element& field) {
  auto* state = detail::ElementImpl::getState<TextEditorState>(field);
  if (state == nullptr) {
    throw std::runtime_error("no text editor state");
  }
  return *state;
}

std::string textProp(const Element& field) { return field.getProp(prop("text")).tryConvert<std::string>().value_or("?"); }

// Text fields in the main window with DejaVu Sans as the default font, driven by SDL events
// pushed into the window host.
class TextFieldWindowTest : public testing::WindowHostTest {
protected:
  void SetUp() override {
    WindowHostTest::SetUp();
    if (HasFatalFailure()) {
      return;
    }
    m_font = readFileBytes(FYRNE_GUI_TEST_FONT);
    ASSERT_TRUE(render->loadFont(m_font));
    ASSERT_TRUE(SDL_ClearClipboardData());
  }

  // A field of the tag at (x, y) of the size, holding `text`, laid out and drawn once.
  Element addField(TagId tag, float x, float y, float width, float height, const std::string& text) {
    Element field = addBox(tag, x, y, width, height);
    field.setProp(prop("fontSize"), Any(kFontSize));
    field.setProp(prop("textColor"), Any(gfx::Color4<float>{1.0F, 1.0F, 1.0F, 1.0F}));
    field.setProp(prop("text"), Any(text));
    frame();
    return field;
  }
  void focus(Element field) {
    field.focus(false);
    frame();
  }

  // The text must outlive the next pump.
  void pushText(const char* text) {
    SDL_Event event{};
    event.type = SDL_EVENT_TEXT_INPUT;
    event.text.windowID = SDL_GetWindowID(sdl);
    event.text.text = text;
    push(event);
  }
  void pushDrop(const char* text, gfx::Vector2<float> at) {
    SDL_Event event{};
    event.type = SDL_EVENT_DROP_TEXT;
    event.drop.windowID = SDL_GetWindowID(sdl);
    event.drop.x = at.x;
    event.drop.y = at.y;
    event.drop.data = text;
    push(event);
  }
  void pushPress(Uint8 button, gfx::Vector2<float> at) {
    SDL_Event event{};
    event.type = SDL_EVENT_MOUSE_BUTTON_DOWN;
    event.button.windowID = SDL_GetWindowID(sdl);
    event.button.button = button;
    event.button.down = true;
    event.button.clicks = 1;
    event.button.x = at.x;
    event.button.y = at.y;
    push(event);
    event.type = SDL_EVENT_MOUSE_BUTTON_UP;
    event.button.down = false;
    push(event);
  }

  // The window point just right of the caret before `offset`, mid-line.
  static gfx::Vector2<float> pointAt(const Element& field, std::size_t offset) {
    const gfx::Rect<float> r = stateOf(field).editor.layout().caretRect(offset, 1.0F);
    return field.toScreen(gfx::Vector2<float>{r.xy.x + 1.0F, r.xy.y + r.wh.y * 0.5F});
  }
  static std::size_t caret(const Element& field) { return stateOf(field).editor.caret(); }
  static Range selection(const Element& field) { return stateOf(field).editor.selection(); }

private:
  // Every test starts from an empty clipboard, and some copy to it.
  testing::XClipboardLock m_clipboard;
  std::vector<std::uint8_t> m_font;
};

TEST_F(TextFieldWindowTest, TypingAtTheEndChangesTheTextOnceAndScrollsTheCaretIntoView) {
  const std::string longText = "the quick brown fox jumps over the lazy dog";
  Element field = addField(kTextEditTag, 10, 10, 100, 30, longText);
  focus(field);
  field.setProp(prop("caretPosition"), Any(std::int32_t{-1}));
  EXPECT_EQ(caret(field), longText.size()) << "a negative caret position is the end";
  EXPECT_EQ(selection(field), (Range{0, 0})) << "and the selection stays";
  pushKey(SDLK_END);
  frame();
  testing::EventLog log;
  log.listen<events::ChangeEvent>(root());

  pushText("!");
  pump();
  window->eventManager().flush();
  EXPECT_EQ(textProp(field), longText + "!");
  EXPECT_EQ(log.take(), std::vector<std::string>{"ChangeEvent #root:bubble"});
  // The request waits for the next update: the caret's rectangle grown by the font size.
  const auto* request = window->dom().registry().try_get<detail::Tags::ScrollIntoView>(field.entity());
  ASSERT_NE(request, nullptr);
  const gfx::Rect<float> r = stateOf(field).editor.layout().caretRect(longText.size() + 1, 1.0F);
  EXPECT_FLOAT_EQ(request->rect.xy.x, r.xy.x - kFontSize);
  EXPECT_FLOAT_EQ(request->rect.xy.y, r.xy.y - kFontSize);
  EXPECT_FLOAT_EQ(request->rect.wh.x, r.wh.x + 2.0F * kFontSize);
  EXPECT_FLOAT_EQ(request->rect.wh.y, r.wh.y + 2.0F * kFontSize);
  EXPECT_TRUE(request->immediate);
  EXPECT_GT(r.xy.x, 100.0F) << "the caret lies beyond the field's width";
  frame();
  EXPECT_EQ(field.getProp(prop("selectionStart")).tryConvert<std::int32_t>(), std::int32_t(longText.size() + 1));
}

// A long text in a field that grows with it inside a box that clips and scrolls it, as a
// one-line input lays itself out: with the caret at the end, the box narrowed or widened (the
// window resized) keeps the caret in view, and End brings it back after the box was scrolled
// away from it.
TEST_F(TextFieldWindowTest, TheCaretStaysInViewWhenTheScrollingBoxAroundTheFieldChangesWidth) {
  std::string longText;
  while (longText.size() < 300) {
    longText += "cathedral drum ";
  }
  longText.resize(300);
  struct Case {
    const char* name;
    std::vector<float> widths;  // the box's widths one after the other, the first to type at
  };
  for (const Case& c : {Case{"narrower", {200, 120}}, Case{"wider, then back", {200, 300, 200}},
                        Case{"wider, then narrower", {200, 300, 120}}}) {
    SCOPED_TRACE(c.name);
    Element box = addBox(static_cast<TagId>(StringId{"container"}.value), 10, 10, c.widths.front(), 30);
    box.setProp(prop("overflow"), Any(Overflow::kScroll));
    box.setProp(prop("flexDirection"), Any(FlexDirection::kRow));
    Element field = Element::create(&window->dom().registry(), kTextEditTag);
    field.setProp(prop("flexShrink"), Any(0.0F));
    field.setProp(prop("minWidth"), Any(Length{100.0F, Length::Unit::kPercentage}));
    field.setProp(prop("marginRight"), Any(Length{kFontSize, Length::Unit::kPoints}));
    field.setProp(prop("fontSize"), Any(kFontSize));
    field.setProp(prop("text"), Any(longText));
    box.children().append(field);
    frame();
    focus(field);
    pushKey(SDLK_END);
    frame(2);
    ASSERT_EQ(caret(field), longText.size());
    // The caret's x in the box's view: within [0, width) while it shows.
    const auto caretInView = [&] {
      const float x = stateOf(field).editor.layout().caretRect(caret(field), 1.0F).xy.x + placement(field)->position.x;
      return x - box.getScrollOffset().x;
    };
    ASSERT_GT(placement(field)->size.x, 4.0F * c.widths.front()) << "the text is far longer than the box";
    for (const float width : c.widths) {
      SCOPED_TRACE(width);
      box.setProp(prop("width"), Any(Length{width, Length::Unit::kPoints}));
      frame(2);
      ASSERT_EQ(placement(box)->size.x, width);
      EXPECT_GE(caretInView(), 0.0F);
      EXPECT_LT(caretInView(), width);
    }
    // Scrolled back to the start (by the wheel, say), End at the end brings the caret back.
    box.setScrollOffset({0.0F, 0.0F}, true);
    frame(2);
    ASSERT_GT(caretInView(), c.widths.back()) << "the caret left the view";
    pushKey(SDLK_END);
    frame(2);
    EXPECT_EQ(caret(field), longText.size());
    EXPECT_GE(caretInView(), 0.0F);
    EXPECT_LT(caretInView(), c.widths.back());
    field.blur();
    box.parent().children().remove(box);
    frame();
  }
}

// Arabic and Latin in one field in Inter, whose fallback font draws the Arabic: typed and pasted,
// the caret moved and the selection extended by the keys (logical steps, seen in the visual
// runs), the caret placed by a click on a character. The selection colour is checked on the
// window's pixels; the screenshots are kept.
TEST_F(TextFieldWindowTest, MixedArabicAndLatinTextFollowsTheVisualRuns) {
  ASSERT_TRUE(render->loadFont(readFileBytes(FYRNE_GUI_TEST_INTER_FONT)));
  Element field = addField(kTextEditTag, 10, 10, 300, 30, "");
  field.setProp(prop("fontFamily"), Any(std::string("Inter")));
  field.setProp(prop("selectionColor"), Any(gfx::Color4<float>{0.0F, 0.0F, 1.0F, 1.0F}));
  field.setProp(prop("selectedTextColor"), Any(gfx::Color4<float>{1.0F, 1.0F, 1.0F, 1.0F}));
  focus(field);
  const std::string arabic = "\xD8\xB7\xD8\xA8\xD9\x88\xD9\x84";  // four letters, two bytes each
  pushText(arabic.c_str());
  pushText(" Standard");
  frame(2);
  const std::string typed = arabic + " Standard";
  ASSERT_EQ(textProp(field), typed);
  gfx::TextLayout& layout = stateOf(field).editor.layout();
  for (const gfx::TextLayout::Glyph& glyph : layout.glyphs()) {
    EXPECT_NE(glyph.glyph, 0U) << "a box at byte " << glyph.cluster;
  }
  // The Arabic word makes the line right to left: typing ended after "Standard", at the left
  // of the Arabic word, whose start is the line's right end.
  ASSERT_EQ(layout.lines().size(), 1U);
  EXPECT_TRUE(layout.lines()[0].rightToLeft);
  EXPECT_EQ(caret(field), typed.size());
  const auto caretX = [&](std::size_t offset) { return layout.caretRect(offset, 1.0F).xy.x; };
  EXPECT_LT(caretX(typed.size()), caretX(0));
  EXPECT_LT(caretX(typed.size()), caretX(arabic.size()));
  EXPECT_TRUE(gfx::testing::saveWindowScreenshot(sdl, "gui-text-field-mixed-typed"));

  // Pasted Latin at the start turns the line left to right.
  ASSERT_TRUE(SDL_SetClipboardText("Drums: "));
  pushKey(SDLK_HOME);
  pushKey(SDLK_V, SDL_KMOD_LCTRL);
  frame(2);
  const std::string text = "Drums: " + typed;
  ASSERT_EQ(textProp(field), text);
  EXPECT_FALSE(layout.lines()[0].rightToLeft);
  EXPECT_EQ(caret(field), 7U);
  const std::size_t word = 7;  // the Arabic word's first byte
  const std::size_t standard = word + arabic.size() + 1;
  EXPECT_LT(caretX(word - 1), caretX(word + arabic.size()));
  EXPECT_LT(caretX(word + arabic.size()), caretX(standard));

  // Right steps one character in logical order: inside the Arabic word the caret goes left.
  std::vector<float> xs{caretX(caret(field))};
  for (int i = 0; i < 4; ++i) {
    pushKey(SDLK_RIGHT);
    frame();
    xs.push_back(caretX(caret(field)));
  }
  EXPECT_EQ(caret(field), word + arabic.size());
  EXPECT_GT(xs[0], xs[1]);
  EXPECT_GT(xs[1], xs[2]);
  EXPECT_GT(xs[2], xs[3]);
  EXPECT_GT(xs[4], xs[0] - 2.0F) << "the blank after the word starts at the word's right end";

  // Selecting the last two Arabic letters, the blank and "St": two stretches on the screen, the
  // first two letters unselected between them.
  for (const PropId id : {prop("caretPosition"), prop("selectionStart"), prop("selectionEnd")}) {
    field.setProp(id, Any(static_cast<std::int32_t>(word + 4)));
  }
  frame();
  for (int i = 0; i < 5; ++i) {
    pushKey(SDLK_RIGHT, SDL_KMOD_LSHIFT);
  }
  frame(3);
  EXPECT_EQ(selection(field), (Range{word + 4, standard + 2}));
  EXPECT_TRUE(gfx::testing::saveWindowScreenshot(sdl, "gui-text-field-mixed-selection"));
  const std::optional<gfx::Image> shown = gfx::testing::readWindowImage(sdl);
  ASSERT_TRUE(shown.has_value());
  const gfx::Vector2<float> origin = field.toScreen(gfx::Vector2<float>{0.0F, 0.0F});
  const int row = static_cast<int>(origin.y + layout.caretRect(0, 1.0F).xy.y + 1.0F);
  const auto blueAt = [&](float layoutX) {
    const auto at = static_cast<std::size_t>((row * shown->size.x + static_cast<int>(origin.x + layoutX)) * 4);
    return shown->pixels[at + 2] > 180 && shown->pixels[at] < 80;
  };
  const auto middle = [&](std::size_t a, std::size_t b) { return (caretX(a) + caretX(b)) * 0.5F; };
  // The last two letters stand left in the word: from their own leading edges to the word's
  // left end, which is where the caret after the word's end stands in the visual run.
  EXPECT_TRUE(blueAt(middle(word + 4, word + 6) - 0.5F)) << "the third letter";
  EXPECT_FALSE(blueAt(middle(word, word + 2))) << "the first letter";
  EXPECT_TRUE(blueAt(middle(standard, standard + 1))) << "the S";
  EXPECT_FALSE(blueAt(middle(standard + 3, standard + 4))) << "the n";

  // A click in the right half of the first Arabic letter places the caret before it, one in the
  // left half after it; one in the left half of the S before the S.
  const auto clickAt = [&](float layoutX) {
    const gfx::Rect<float> line = layout.lines()[0].rect;
    const gfx::Vector2<float> at = field.toScreen(gfx::Vector2<float>{layoutX, line.xy.y + line.wh.y * 0.5F});
    pushPress(SDL_BUTTON_LEFT, at);
    frame();
  };
  const float firstRight = caretX(word) + 1.0F;  // an RTL caret stands left of its edge
  const float firstLeft = caretX(word + 2) + 1.0F;
  clickAt(firstRight - (firstRight - firstLeft) * 0.25F);
  EXPECT_EQ(caret(field), word);
  clickAt(firstLeft + (firstRight - firstLeft) * 0.25F);
  EXPECT_EQ(caret(field), word + 2);
  clickAt(middle(standard, standard + 1) - 1.0F);
  EXPECT_EQ(caret(field), standard);
  EXPECT_TRUE(gfx::testing::saveWindowScreenshot(sdl, "gui-text-field-mixed-clicked"));
}

TEST_F(TextFieldWindowTest, OffsetPropsMoveTheSelectionOrTheCaretAndIgnoreOtherValues) {
  Element field = addField(kTextEditTag, 10, 10, 200, 30, "hello world");
  field.setProp(prop("caretPosition"), Any(std::int32_t{1}));
  field.setProp(prop("selectionStart"), Any(std::int32_t{2}));
  field.setProp(prop("selectionEnd"), Any(std::int32_t{5}));
  EXPECT_EQ(selection(field), (Range{2, 5}));
  EXPECT_EQ(caret(field), 1U) << "the selection props leave the caret";
  EXPECT_EQ(field.getProp(prop("selectionStart")).tryConvert<std::int32_t>(), 2);
  EXPECT_EQ(field.getProp(prop("selectionEnd")).tryConvert<std::int32_t>(), 5);
  field.setProp(prop("selectionEnd"), Any(std::int32_t{99}));
  EXPECT_EQ(selection(field), (Range{2, 11}));

  testing::LoggerCapture warnings("gui.elements.textedit");
  const std::pair<PropId, const char*> offsetProps[] = {
      {prop("selectionStart"), "selectionStart"}, {prop("selectionEnd"), "selectionEnd"}, {prop("caretPosition"), "caretPosition"}};
  for (const auto& [id, name] : offsetProps) {
    SCOPED_TRACE(name);
    warnings.clear();
    field.setProp(id, Any(std::string("abc")));
    const std::vector<std::string> lines = warnings.lines();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_NE(lines[0].find(std::string("warning|")), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(name), std::string::npos) << lines[0];
    EXPECT_EQ(selection(field), (Range{2, 11}));
    EXPECT_EQ(caret(field), 1U);
  }
}

TEST_F(TextFieldWindowTest, ATabStaysInThePropButNotInTheField) {
  Element field = addField(kTextEditTag, 10, 10, 200, 30, "a\tb");
  EXPECT_EQ(textProp(field), "a\tb");
  EXPECT_EQ(stateOf(field).editor.text(), "ab");
}

TEST_F(TextFieldWindowTest, ClipboardKeysAndUndoRightAfterTheFocus) {
  Element field = addField(kTextEditTag, 10, 10, 200, 30, "hello world");
  focus(field);
  testing::EventLog log;
  log.listen<events::StoreClipboardDataEvent>(root());
  log.listen<events::KeyDownEvent>(root());

  pushKey(SDLK_Z, SDL_KMOD_LCTRL);
  frame();
  EXPECT_EQ(textProp(field), "hello world") << "the focus starts an empty history";
  EXPECT_EQ(log.take(), std::vector<std::string>{});

  pushKey(SDLK_C, SDL_KMOD_LCTRL);
  frame();
  EXPECT_EQ(log.take(), std::vector<std::string>{}) << "nothing to copy, and the key is handled";
  EXPECT_FALSE(SDL_HasClipboardText());

  field.setProp(prop("selectionStart"), Any(std::int32_t{0}));
  field.setProp(prop("selectionEnd"), Any(std::int32_t{5}));
  pushKey(SDLK_X, SDL_KMOD_LCTRL);
  frame();
  EXPECT_EQ(log.take(), std::vector<std::string>{"StoreClipboardDataEvent #root:bubble"});
  EXPECT_EQ(textProp(field), " world");
  char* clipboard = SDL_GetClipboardText();
  EXPECT_STREQ(clipboard, "hello");
  SDL_free(clipboard);

  // Ctrl+V reaches the window unhandled, which pastes the clipboard to the focus.
  pushKey(SDLK_END);
  pushKey(SDLK_V, SDL_KMOD_LCTRL);
  frame();
  EXPECT_EQ(textProp(field), " worldhello");
  EXPECT_EQ(log.take(), std::vector<std::string>{"KeyDownEvent #root:bubble"});
  pushKey(SDLK_Z, SDL_KMOD_LCTRL);
  frame();
  EXPECT_EQ(textProp(field), " world");
}

TEST_F(TextFieldWindowTest, ARightPressCollapsesTheSelectionAndAMiddlePressOnlyCancelsComposition) {
  Element field = addField(kTextEditTag, 10, 10, 200, 30, "hello world");
  focus(field);
  testing::EventLog log;
  log.listen<events::TextCompositionCancelEvent>(root());
  field.setProp(prop("selectionStart"), Any(std::int32_t{0}));
  field.setProp(prop("selectionEnd"), Any(std::int32_t{11}));

  pushPress(SDL_BUTTON_RIGHT, pointAt(field, 3));
  frame();
  EXPECT_EQ(selection(field), (Range{3, 3}));
  EXPECT_EQ(caret(field), 3U);
  EXPECT_EQ(log.take(), std::vector<std::string>{"TextCompositionCancelEvent #root:bubble"});

  field.setProp(prop("selectionStart"), Any(std::int32_t{0}));
  field.setProp(prop("selectionEnd"), Any(std::int32_t{5}));
  pushPress(SDL_BUTTON_MIDDLE, pointAt(field, 8));
  frame();
  EXPECT_EQ(selection(field), (Range{0, 5}));
  EXPECT_EQ(caret(field), 3U);
  EXPECT_EQ(log.take(), std::vector<std::string>{"TextCompositionCancelEvent #root:bubble"});
}

TEST_F(TextFieldWindowTest, FocusStartsTextInputOverTheFieldAndBlurStopsItAndHidesTheCaret) {
  Element field = addField(kTextEditTag, 20, 30, 100, 24, "hello");
  field.setProp(prop("caretPosition"), Any(std::int32_t{2}));
  focus(field);
  EXPECT_TRUE(SDL_TextInputActive(sdl));
  SDL_Rect area{};
  int cursor = -1;
  ASSERT_TRUE(SDL_GetTextInputArea(sdl, &area, &cursor));
  EXPECT_EQ(area.x, 20);
  EXPECT_EQ(area.y, 30);
  EXPECT_EQ(area.w, 100);
  EXPECT_EQ(area.h, 24);
  EXPECT_EQ(cursor, static_cast<int>(stateOf(field).editor.layout().caretRect(2, 1.0F).xy.x));
  EXPECT_TRUE(stateOf(field).caretBlinking);

  field.setProp(prop("selectionStart"), Any(std::int32_t{0}));
  field.setProp(prop("selectionEnd"), Any(std::int32_t{4}));
  field.blur();
  frame();
  EXPECT_FALSE(SDL_TextInputActive(sdl));
  EXPECT_EQ(selection(field), (Range{2, 2}));
  EXPECT_FALSE(stateOf(field).caretBlinking);
  EXPECT_EQ(stateOf(field).editor.m_caretColor.a, 0.0F) << "hidden from the first frame on";
}

// A replacement length from the platform selects bytes before the caret (negative) or after it;
// one that reaches past either end of the text stops there.
TEST_F(TextFieldWindowTest, AReplaceLengthBeyondTheTextStopsAtItsEnds) {
  Element field = addField(kTextEditTag, 10, 10, 240, 30, "hello world");
  focus(field);
  struct Case {
    std::int32_t caret;
    std::int32_t replaceLength;
    const char* expected;
  };
  for (const Case& c : {Case{3, -100, "Xlo world"}, Case{11, 100, "hello worldX"}, Case{5, -2, "helX world"}}) {
    SCOPED_TRACE(c.replaceLength);
    field.setProp(prop("text"), Any(std::string("hello world")));
    field.setProp(prop("caretPosition"), Any(c.caret));
    field.setProp(prop("selectionStart"), Any(c.caret));
    field.setProp(prop("selectionEnd"), Any(c.caret));
    events::TextInputEvent input;
    input.text = "X";
    input.replaceLength = c.replaceLength;
    deliver(input);
    EXPECT_EQ(textProp(field), c.expected);
  }
}

// Dropped text goes in where it is dropped; the word under the point keeps its letters.
TEST_F(TextFieldWindowTest, ADropInsertsAtTheDropPoint) {
  Element field = addField(kTextEditTag, 10, 10, 240, 30, "hello world");
  pushDrop("big ", pointAt(field, 6));
  frame();
  EXPECT_EQ(textProp(field), "hello big world");
  EXPECT_EQ(caret(field), 10U);
  // On screen: white glyphs in the field, the dropped word selected.
  field.setProp(prop("selectionStart"), Any(std::int32_t{6}));
  field.setProp(prop("selectionEnd"), Any(std::int32_t{9}));
  frame();
  const gfx::Image image = readLayer1();
  ASSERT_FALSE(image.pixels.empty());
  int lit = 0;
  for (int x = 10; x < 250; ++x) {
    lit += pixel(image, x, 19).r > 128 ? 1 : 0;
  }
  EXPECT_GT(lit, 10);
  EXPECT_TRUE(gfx::testing::saveImageScreenshot(image, "gui-textedit-drop"));
}

TEST_F(TextFieldWindowTest, ATextInputMirrorsItsTextInValue) {
  Element field = addField(kTextInputTag, 10, 10, 200, 30, "");
  focus(field);
  testing::EventLog log;
  log.listen<events::ChangeEvent>(root());
  log.listen<events::ValueChangeEvent>(root());
  for (const char* letter : {"a", "b", "c"}) {
    pushText(letter);
    frame();
  }
  const auto* value = field.getProp(prop("value")).tryGet<std::string>();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(*value, "abc");
  EXPECT_EQ(log.take(), std::vector<std::string>(3, "ValueChangeEvent #root:bubble"));

  field.setProp(prop("value"), Any(std::string("set from outside")));
  frame();
  EXPECT_EQ(textProp(field), "set from outside");
  EXPECT_EQ(stateOf(field).editor.text(), "set from outside");
  // A number shows as text only where the type database converts it.
  const std::optional<std::string> converted = Any(std::int32_t{42}).tryConvert<std::string>();
  field.setProp(prop("value"), Any(std::int32_t{42}));
  frame();
  EXPECT_EQ(textProp(field), converted.value_or("set from outside"));
  EXPECT_TRUE(log.take().empty()) << "values set from outside raise nothing";
}

TEST_F(TextFieldWindowTest, AChangeOfATextInputDestroyedOnTheWaySetsAndRaisesNothing) {
  Element field = addField(kTextInputTag, 10, 10, 200, 30, "");
  focus(field);
  testing::EventLog log;
  log.listen<events::ValueChangeEvent>(root());
  GuiEventHandler<events::ChangeEvent> destroying;
  destroying.listen(body(), true, [&](const events::ChangeEvent&) { window->dom().registry().destroy(field.entity()); });
  pushText("a");
  pump();
  window->eventManager().flush();
  EXPECT_FALSE(field.isValid());
  EXPECT_TRUE(log.take().empty());
  // The destroyed field is still in the tree and the focus chain: no update may run.
  window->dom().registry().get<detail::RootNodeState>(root().entity()).focusChain.pop_back();
}

// The blink on the recording context, whose frame time is fixed.
class TextFieldBlinkTest : public testing::RecordingDomTest {
protected:
  void prepareBackend() override {
    m_font = readFileBytes(FYRNE_GUI_TEST_FONT);
    ASSERT_TRUE(backend.render->loadFont(m_font));
  }

private:
  std::vector<std::uint8_t> m_font;
};

TEST_F(TextFieldBlinkTest, TheCaretShowsForTheFirstHalfOfEachPeriodAndHidesForTheSecond) {
  Element field = Element::create(&dom->registry(), kTextEditTag);
  field.setProp(prop("width"), Any(Length{200.0F, Length::Unit::kPoints}));
  field.setProp(prop("height"), Any(Length{30.0F, Length::Unit::kPoints}));
  field.setProp(prop("text"), Any(std::string("abc")));
  field.setProp(prop("caretColor"), Any(gfx::Color4<float>{1.0F, 0.0F, 0.0F, 1.0F}));
  dom->root().children().target().children().append(field);
  (void)drawFrame();
  field.focus(false);
  constexpr double kFrame = 1.0 / 60.0;
  recording.setFrameTime(kFrame);
  // The caret quad's alpha in each frame of 1.5 s; 0 when no caret is drawn.
  std::vector<float> alpha;
  for (int i = 0; i < 90; ++i) {
    float a = 0.0F;
    for (const auto& draw : drawFrame()) {
      if (draw.kind == gfx::testing::RecordingRenderContext::DrawKind::kMesh && draw.color.r == 1.0F &&
          draw.color.g == 0.0F) {
        a = draw.color.a;
      }
    }
    alpha.push_back(a);
  }
  const auto at = [&](double seconds) { return alpha[static_cast<std::size_t>(seconds / kFrame) - 1]; };
  EXPECT_GT(at(0.1), 0.5F);
  EXPECT_GT(at(0.35), 0.95F);
  EXPECT_LT(at(0.6), 0.05F);
  EXPECT_LT(at(0.74), 0.01F);
  EXPECT_GT(at(0.75 + 0.35), 0.95F) << "the next period shows it again";
  field.blur();
  EXPECT_TRUE(drawFrame().size() > 0);
  EXPECT_EQ(stateOf(field).editor.m_caretColor.a, 0.0F);
}

}  // namespace
}  // namespace fyrne::gui
