// The interface's basic script elements in a real window (see ScriptElementsTest.h).
#include <gtest/gtest.h>

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_keycode.h>

#include <chrono>
#include <string>

#include "support/ScriptElementsTest.h"
#include "support/TimeScale.h"

namespace qeth::app {
namespace {

using testing::parseHex;
using testing::Rgb;

// Exercises the basic Lua elements in a real window, checking their script state and, for several,
// the colours they are drawn in. A test creates its element with run(), sends key, mouse or text
// events, takes a screenshot where pixels matter, and reads properties back as text with eval().
// Keys go to the focused element, so a test sets the focus before it sends them unless the element
// takes it itself, as the popup does. Some tables reset the element for each case, while others
// carry its state from one step to the next.
constexpr const char* kElementsScript = R"(
AlertBox = require("elements/AlertBox")
Button = require("elements/Button")
Checkbox = require("elements/Checkbox")
IconButton = require("elements/IconButton")
Popup = require("elements/Popup")
Spinner = require("elements/Spinner")
Switch = require("elements/Switch")
TextInput = require("elements/TextInput")
)";

// Names that a script makes global, such as `box0` or `button`, stay reachable for later run() and
// eval() calls of the same test; those declared `local` end with their script.
class UiElementsTest : public testing::ScriptElementsTest {
protected:
  UiElementsTest() : ScriptElementsTest(kElementsScript, "ui-elements-") {}
};

TEST_F(UiElementsTest, AnAlertBoxShowsTheIconOfItsKindInItsColour) {
  struct Kind {
    const char* kind;
    const char* icon;
    const char* colour;
  };
  const Kind kinds[] = {
      {"kAlert", "res:/images/alert.svg", "errorColor"},
      {"kSuccess", "res:/images/check.svg", "successColor"},
      {"kNeutral", "res:/images/help.svg", "neutralColor"},
  };
  // One box per kind; the icons are drawn large so that the middle of their strokes covers
  // whole pixels at the icon's centre.
  for (int i = 0; i < 3; ++i) {
    const std::string box = "box" + std::to_string(i);
    // Setting a property returns the property set again, so width and height can be chained in one
    // statement.
    ASSERT_EQ(run(box + " = area.children:create(AlertBox)\n" + box + ".props = {[P.Width] = 360, " +
                  "[P.QethAlertBoxKind] = App.AlertBoxKind." + kinds[i].kind +
                  ", [P.QethDescription] = 'The " + kinds[i].kind + " text.'}\n" + box +
                  ".children:findById('alertIcon').props:set(P.Width, 48):set(P.Height, 48)"),
              "nil");
  }
  // One screenshot serves all three boxes, so the loop below reads each icon's pixel from the same
  // image.
  const fyrne::gfx::Image image = shot("alert-boxes");
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(kinds[i].kind);
    const std::string icon = "box" + std::to_string(i) + ".children:findById('alertIcon')";
    EXPECT_EQ(eval(icon + ".props:get(P.Path)"), kinds[i].icon);
    // Children count from 0, so the description is the box's second child.
    EXPECT_EQ(eval("box" + std::to_string(i) + ".children[1].props:get(P.Text)"),
              std::string("The ") + kinds[i].kind + " text.");
    const auto centre = centreOf(icon);
    ASSERT_TRUE(centre);
    EXPECT_EQ(rgbAt(image, *centre), parseHex(eval("GlobalRef('" + std::string(kinds[i].colour) + "').value")));
  }

  // One box that changes its kind and text follows each change.
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(std::string("changed to ") + kind.kind);
    ASSERT_EQ(run(std::string("box0.props = {[P.QethAlertBoxKind] = App.AlertBoxKind.") + kind.kind +
                  ", [P.QethDescription] = 'Now " + kind.kind + ".'}"),
              "nil");
    const fyrne::gfx::Image now = shot(std::string("alert-box-now-") + kind.kind);
    const auto centre = centreOf("box0.children:findById('alertIcon')");
    ASSERT_TRUE(centre);
    EXPECT_EQ(rgbAt(now, *centre), parseHex(eval("GlobalRef('" + std::string(kind.colour) + "').value")));
    EXPECT_EQ(eval("box0.children[1].props:get(P.Text)"), std::string("Now ") + kind.kind + ".");
  }
}

TEST_F(UiElementsTest, APopupConfirmsWithReturnAndCancelsWithEscape) {
  struct Case {
    const char* name;
    SDL_Keycode key;
    const char* answer;
  };
  // Both rounds open their popup in the same window, so the second also shows that one can open
  // after another has closed. `answers` starts empty each time.
  for (const Case c : {Case{"return", SDLK_RETURN, "confirm"}, Case{"escape", SDLK_ESCAPE, "cancel"}}) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run("answers = {}\n"
                  "shown = Popup.show({parent = area, title = 'Remove the folder?',\n"
                  "  description = 'The files stay on the disk.', label = 'Remove',\n"
                  "  onConfirm = function() table.insert(answers, 'confirm') end,\n"
                  "  onCancel = function() table.insert(answers, 'cancel') end})"),
              "nil");
    shot(std::string("popup-open-") + c.name);
    EXPECT_EQ(eval("shown.displayed and tree.document:findById('popup') == shown"), "true");
    // Opening the popup puts the focus on its confirm button without any call from the test; the
    // key pushed below relies on that.
    EXPECT_EQ(eval("shown.children:findById('popupConfirm', true).focused"), "true");
    EXPECT_EQ(eval("shown.children:findById('popupConfirm', true).children[0].props:get(P.Text)"), "Remove");
    EXPECT_EQ(eval("#answers"), "0");

    pushKey(c.key);
    shot(std::string("popup-closed-") + c.name);
    // The joined list has to equal a single word, so a second call, or a call of the other
    // callback, fails as well.
    EXPECT_EQ(eval("table.concat(answers, ' ')"), c.answer);
    EXPECT_EQ(eval("shown.displayed"), "false") << "the popup closed itself";
    // The closed popup can still be found by its id: it is hidden, not taken out of the document.
    EXPECT_EQ(eval("tree.document:findById('popup').displayed"), "false");
  }
}

TEST_F(UiElementsTest, AFocusedButtonActivatesOnReturnAndSpaceUnlessDisabled) {
  // Just the first button is tested. The row with the other looks and a disabled button is there
  // for the screenshot, so its names are local.
  ASSERT_EQ(run("clicks = 0\n"
                "button = area.children:create(Button)\n"
                "button.props = {[P.Text] = 'Try again'}\n"
                "button:addListener(Gui.Events.MouseClickEvent, function() clicks = clicks + 1 end)\n"
                "local row = area.children:create(Gui.Elements.Container)\n"
                "row.props = {[P.FlexDirection] = 'row', [P.Gap] = 8}\n"
                "for _, look in ipairs({'secondary', 'danger'}) do\n"
                "  local b = row.children:create(Button)\n"
                "  b.props:set(P.Text, look)\n"
                "  b:appendStyle(look)\n"
                "end\n"
                "local off = row.children:create(Button)\n"
                "off.props = {[P.Text] = 'Disabled', [P.Disabled] = true}"),
            "nil");
  ASSERT_EQ(eval("button:focus(true)"), "true");
  shot("buttons");

  struct Case {
    const char* name;
    SDL_Keycode key;  // 0: a mouse click on the caption
    bool disabled;
    int clicks;
  };
  // `clicks` is the count for that case alone, as the counter is set back before each. A 1
  // therefore also rules out a key that activates twice, such as on press and again on release.
  const Case cases[] = {
      {"Return", SDLK_RETURN, false, 1}, {"Space", SDLK_SPACE, false, 1}, {"click", 0, false, 1},
      {"Return while disabled", SDLK_RETURN, true, 0}, {"Space while disabled", SDLK_SPACE, true, 0},
      {"click while disabled", 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Focused first, then (maybe) disabled: the disabled button loses the focus.
    ASSERT_EQ(run("button.props:set(P.Disabled, false)\nclicks = 0\nreturn button:focus(true)"), "true");
    ASSERT_EQ(run(std::string("button.props:set(P.Disabled, ") + (c.disabled ? "true" : "false") + ")"), "nil");
    // The focus is read after two frames, which gives the change of the disabled state time to
    // take effect.
    frame(2);
    EXPECT_EQ(eval("button.focused"), c.disabled ? "false" : "true");
    // The target matters for key 0, the mouse click. When disabled, a key finds no focused button,
    // whereas the click does land on the button and has to be ignored there.
    press(c.key, "button.children[0]");
    EXPECT_EQ(eval("clicks"), std::to_string(c.clicks));
  }
  shot("button-disabled");
}

TEST_F(UiElementsTest, ATextInputShowsItsPlaceholderOnlyWhileEmpty) {
  ASSERT_EQ(run("input = area.children:create(TextInput)\n"
                "input.props = {[P.Width] = 240, [P.QethPlaceholderText] = 'Filter'}\n"
                "field = input.children:findById('field', true)\n"
                "placeholder = input.children:findById('placeholder')"),
            "nil");
  frame(2);
  EXPECT_EQ(eval("placeholder.props:get(P.Text)"), "Filter");
  EXPECT_EQ(eval("hex(placeholder.props:get(P.TextColor))"), eval("GlobalRef('filterTextPlaceholderColor').value"));

  // The SDL event stores this pointer and not a copy, so the text has to outlive the event's
  // handling.
  static const char* const kTyped = "abc";
  struct Step {
    const char* name;
    const char* script;  // run first when set
    const char* typed;   // then typed into the focused field when set
    int backspaces;
    const char* value;
    bool placeholder;
  };
  // The steps share one input. "Erased" relies on the focus and the three letters that "typed"
  // left, so its three backspaces empty the field; the last two steps set the value from the
  // script instead.
  const Step steps[] = {
      {"empty", nullptr, nullptr, 0, "", true},
      {"typed", "field:focus(false)", kTyped, 0, "abc", false},
      {"erased", nullptr, nullptr, 3, "", true},
      {"set", "input.props:set(P.Value, 'preset')", nullptr, 0, "preset", false},
      {"cleared", "input.props:set(P.Value, '')", nullptr, 0, "", true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // A null script or text skips that part of the step. The frames after a script let a new focus
    // settle before text arrives.
    if (step.script != nullptr) {
      ASSERT_EQ(run(step.script), "nil");
      frame(2);
    }
    if (step.typed != nullptr) {
      SDL_Event event{};
      event.type = SDL_EVENT_TEXT_INPUT;
      // Text input belongs to a window, so the event names the test's window.
      event.text.windowID = SDL_GetWindowID(sdl);
      event.text.text = step.typed;
      push(event);
    }
    for (int i = 0; i < step.backspaces; ++i) {
      pushKey(SDLK_BACKSPACE);
    }
    shot(std::string("text-input-") + step.name);
    // A missing value and an empty string count as the same here, because `or ''` turns nil into
    // "".
    EXPECT_EQ(eval("tostring(input.props:get(P.Value) or '')"), step.value);
    // The outer value and the inner field are checked separately: typing has to travel from the
    // field to the input, and a value set by script the other way.
    EXPECT_EQ(eval("field.props:get(P.Text)"), step.value);
    EXPECT_EQ(eval("placeholder.displayed"), step.placeholder ? "true" : "false");
  }
}

TEST_F(UiElementsTest, ACheckboxTogglesOnClickSpaceAndReturn) {
  ASSERT_EQ(run("check = area.children:create(Checkbox)\n"
                "check.props = {[P.Text] = 'Start with the system',\n"
                "  [P.QethDescription] = 'Opens the window when you sign in.'}\n"
                "changes = 0\n"
                "check:addListener(Gui.Events.ValueChangeEvent, function() changes = changes + 1 end)"),
            "nil");
  frame(2);
  // Comparing with true makes a value that was never set read "false" and not "nil".
  EXPECT_EQ(eval("check.props:get(P.Value) == true"), "false");
  EXPECT_EQ(eval("check.children[1].children[1].props:get(P.Text)"), "Opens the window when you sign in.");
  const Rgb accent = parseHex(eval("GlobalRef('accent').value"));
  const Rgb surface = parseHex(eval("GlobalRef('surface').value"));

  struct Case {
    const char* name;
    SDL_Keycode key;  // 0: a mouse click on the label
    bool checked;
  };
  // Each case toggles what the one before left: unset to checked, then unchecked, then checked
  // again.
  const Case cases[] = {{"click", 0, true}, {"Space", SDLK_SPACE, false}, {"Return", SDLK_RETURN, true}};
  int changes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The click gets no focus beforehand, so it has to work on an element that was not focused.
    if (c.key != 0) {
      ASSERT_EQ(eval("check:focus(true)"), "true");
    }
    press(c.key, "check.children[1].children[0]");
    EXPECT_EQ(eval("check.props:get(P.Value) == true"), c.checked ? "true" : "false");
    // The expected count grows by one per case, so each toggle must report exactly one change.
    EXPECT_EQ(eval("changes"), std::to_string(++changes));
    // The box's fill, above the left end of the check mark.
    const fyrne::gfx::Image image = shot(std::string("checkbox-") + c.name);
    const auto box = centreOf("check.children[0]");
    ASSERT_TRUE(box);
    // Measured from the box's centre, 4 pixels to the left and 6 up. There the fill shows the
    // accent when checked and the plain surface otherwise.
    EXPECT_EQ(rgbAt(image, {box->first - 4, box->second - 6}), c.checked ? accent : surface);
  }
}

TEST_F(UiElementsTest, ASwitchSelectsTheOptionClickedOrPressed) {
  // A switch takes its options from its child buttons, and its value is the id of the selected
  // one. The row of icons and the spinner are not checked here; they are drawn along with it in
  // the screenshots.
  ASSERT_EQ(run("layout = area.children:create(Switch)\n"
                "for _, option in ipairs({{'grid', 'Grid'}, {'list', 'List'}}) do\n"
                "  local b = layout.children:create(Button)\n"
                "  b.props = {[P.Id] = option[1], [P.Text] = option[2]}\n"
                "end\n"
                "layout.props:set(P.Value, 'grid')\n"
                "changes = 0\n"
                "layout:addListener(Gui.Events.ValueChangeEvent, function() changes = changes + 1 end)\n"
                "local icons = area.children:create(Gui.Elements.Container)\n"
                "icons.props = {[P.FlexDirection] = 'row', [P.Gap] = 8}\n"
                "for _, name in ipairs({'cogwheel', 'tasks', 'grid', 'list', 'hdd', 'account', 'connect', 'folder', 'close'}) do\n"
                "  icons.children:create(IconButton).props:set(P.Path, 'res:/images/' .. name .. '.svg')\n"
                "end\n"
                "area.children:create(Spinner)"),
            "nil");
  const Rgb accent = parseHex(eval("GlobalRef('accent').value"));
  // Tells by colour whether an option is drawn as selected. It takes a new screenshot on each
  // call, so the answer matches the present state; an option without a position counts as not
  // selected.
  const auto selectedFill = [&](const char* option, const std::string& step) {
    const fyrne::gfx::Image image = shot("switch-" + step);
    const auto centre = centreOf("layout.children:findById('" + std::string(option) + "')");
    // Just inside the option's left edge, clear of its caption.
    return centre && rgbAt(image, {centre->first - 24, centre->second}) == accent;
  };
  EXPECT_TRUE(selectedFill("grid", "start"));
  // The unselected option is checked too, since otherwise a switch that fills every option would
  // pass.
  EXPECT_FALSE(selectedFill("list", "start"));

  struct Case {
    const char* name;
    const char* option;
    SDL_Keycode key;  // 0: a mouse click on the option's caption
  };
  // Starting from grid, the cases go to list, grid and list, so each one changes the value and has
  // to report one change.
  const Case cases[] = {{"click", "list", 0}, {"Return", "grid", SDLK_RETURN}, {"Space", "list", SDLK_SPACE}};
  int changes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string option = "layout.children:findById('" + std::string(c.option) + "')";
    if (c.key != 0) {
      ASSERT_EQ(eval(option + ":focus(true)"), "true");
    }
    press(c.key, option + ".children[0]");
    EXPECT_EQ(eval("layout.props:get(P.Value)"), c.option);
    EXPECT_EQ(eval("changes"), std::to_string(++changes));
    EXPECT_EQ(eval(option + ".props:get(P.Selected)"), "true");
    EXPECT_TRUE(selectedFill(c.option, c.name));
  }
}

TEST_F(UiElementsTest, ASpinnerKeepsTurning) {
  // The angle may come as a plain number or as an object with a `value`, and both are reduced to
  // whole degrees so that std::stoi can read them.
  ASSERT_EQ(run("spinner = area.children:create(Spinner)\n"
                "function degrees()\n"
                "  local d = spinner.props:get(P.RotateZ):toDeg()\n"
                "  if type(d) ~= 'number' then d = d.value end\n"
                "  return math.floor(d)\n"
                "end"),
            "nil");
  // Each turn starts again from 0 degrees: the angle grows, falls back, and grows again.
  int restarts = 0;
  int moves = 0;
  int last = std::stoi(eval("degrees()"));
  const auto deadline = std::chrono::steady_clock::now() + fyrne::testing::scaledLimit(std::chrono::seconds(20));
  // Ends at the second restart, or at the scaled time limit if the spinner stands still.
  while (restarts < 2 && std::chrono::steady_clock::now() < deadline) {
    frame();
    const int now = std::stoi(eval("degrees()"));
    // A smaller angle than in the last frame means a new turn: going from 350 to 10 degrees counts
    // as a restart, from 10 to 20 as a move, and an unchanged angle as neither.
    restarts += now < last ? 1 : 0;
    moves += now > last ? 1 : 0;
    last = now;
  }
  shot("spinner");
  EXPECT_EQ(restarts, 2) << "the spinner stopped at " << last << " degrees";
  // An angle that merely jumped between two values would reach two restarts with about two moves,
  // so more than four shows that it grows in steps.
  EXPECT_GT(moves, 4);
}

}  // namespace
}  // namespace qeth::app
