// The dialogs' script elements (the enum combo box, the folder chooser, the progress popup) and
// the rule for opening outside addresses, in a real window (see ScriptElementsTest.h).
#include <gtest/gtest.h>

#include <SDL3/SDL_dialog.h>
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_keycode.h>
#include <SDL3/SDL_properties.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backend/NativeDialogStarter.h"
#include "support/EnvironmentGuard.h"
#include "support/LogCapture.h"
#include "support/OpenerStandIn.h"
#include "support/ScriptElementsTest.h"
#include "support/TimeScale.h"

namespace qeth::app {
namespace {

namespace fs = std::filesystem;
using testing::parseHex;
using testing::Rgb;

constexpr const char* kDialogElementsScript = R"(
ComboBox = require("elements/ComboBox")
DirectoryChooser = require("elements/DirectoryChooser")
ProgressPopup = require("elements/ProgressPopup")
links = require("util/links")
-- What `field` gives for each element of the slot, in order, joined by "|".
function listed(slot, field)
  local found = {}
  for i = 0, #slot - 1 do
    table.insert(found, field(slot[i]))
  end
  return table.concat(found, "|")
end
)";

// The folder dialogs the program shows while it lives: each one's title and start location is
// recorded, and it is answered with the next prepared answer (a folder, or none: cancelled).
class FolderDialogs {
public:
  // The handler holds `this`, so the object has to stay at one address for as long as the starter
  // is installed.
  FolderDialogs()
      : m_scope([this](SDL_FileDialogType type, SDL_DialogFileCallback callback, void* userdata,
                       SDL_PropertiesID properties) { answer(type, callback, userdata, properties); }) {}

  // Answers are used up in the order they were prepared, one per dialog. std::nullopt stands for a
  // cancelled dialog, and so does an empty queue.
  void prepare(std::optional<std::string> folder) { m_answers.push_back(std::move(folder)); }

  struct Shown {
    SDL_FileDialogType type;
    std::string title;
    std::string location;
  };
  const std::vector<Shown>& shown() const noexcept { return m_shown; }

private:
  // Runs the callback before it returns, so the chosen folder has reached the element by the time
  // the dialog call ends. The request is recorded first, which keeps it visible in shown()
  // whatever the callback does.
  void answer(SDL_FileDialogType type, SDL_DialogFileCallback callback, void* userdata, SDL_PropertiesID properties) {
    // The "" default matters: a property that is not set comes back as an empty string and not as
    // a null pointer, from which std::string must not be built.
    const auto text = [&](const char* name) { return std::string(SDL_GetStringProperty(properties, name, "")); };
    m_shown.push_back({type, text(SDL_PROP_FILE_DIALOG_TITLE_STRING), text(SDL_PROP_FILE_DIALOG_LOCATION_STRING)});
    // Copied out of the queue, because the list below points into this string and the queue's
    // entry is gone after pop_front().
    std::optional<std::string> folder;
    if (!m_answers.empty()) {
      folder = m_answers.front();
      m_answers.pop_front();
    }
    std::vector<const char*> list;
    if (folder) {
      list.push_back(folder->c_str());
    }
    // SDL passes the chosen paths as a list that ends with a null pointer. A list holding just
    // that null means the user cancelled, while a null list would mean an error.
    list.push_back(nullptr);
    // The -1 is SDL's value for no known filter, as a folder dialog has none.
    callback(userdata, list.data(), -1);
  }

  std::deque<std::optional<std::string>> m_answers;
  std::vector<Shown> m_shown;
  // Declared last, so it is built after the queue and the record that its handler uses, and
  // destroyed before them.
  fyrne::gui::detail::ScopedNativeDialogStarter m_scope;
};

// Loads the script above into each test's Lua state, where `listed` and the element modules are
// then reachable by name.
class UiDialogElementsTest : public testing::ScriptElementsTest {
protected:
  UiDialogElementsTest() : ScriptElementsTest(kDialogElementsScript, "ui-dialog-elements-") {}

  // Reads a named theme value and turns its hex text into a colour that can be compared with a
  // pixel of a screenshot.
  Rgb global(const std::string& name) { return parseHex(eval("GlobalRef('" + name + "').value")); }
};

// The steps change one and the same box, so each starts from what the earlier ones left. "A
// default" needs the enum set before it, and "the value removed" falls back to the default that is
// still there.
TEST_F(UiDialogElementsTest, AComboBoxShowsItsValueElseItsDefaultElseThePlaceholder) {
  ASSERT_EQ(run("box = area.children:create(ComboBox)\n"
                "box.props:set(P.Width, 280)\n"
                "text = box.children:findById('comboBoxText')"),
            "nil");
  const std::string placeholder = eval("GlobalRef('filterTextPlaceholderColor').value");
  struct Step {
    const char* name;
    const char* script;
    const char* shown;
    bool isPlaceholder;
  };
  const Step steps[] = {
      {"no enum", "", "-", true},
      {"an enum, nothing set", "box.props:set(P.QethEditorType, typeInfo(App.ExistingFilesPolicy).id)", "-", true},
      {"a default", "box.props:set(P.QethDefaultValue, App.ExistingFilesPolicy.kOverwrite)",
       "Overwrite existing files", false},
      {"a value before the default", "box.props:set(P.Value, App.ExistingFilesPolicy.kStop)", "Always ask", false},
      {"the value removed", "box.props:set(P.Value, nil)", "Overwrite existing files", false},
      {"a number that is no value of the enum", "box.props:set(P.Value, 7)", "-", true},
      {"another enum",
       "box.props:set(P.Value, nil)\n"
       "box.props = {[P.QethEditorType] = typeInfo(App.ProductFolderStructure).id,\n"
       "  [P.QethDefaultValue] = App.ProductFolderStructure.kProduct}",
       "Create folder for product", false},
      {"the enum removed", "box.props:set(P.QethEditorType, nil)", "-", true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_EQ(run(step.script), "nil");
    // The step's index is the distance between its address and the array's start, which works
    // because the loop takes each step by reference. The first step gives
    // "combo-box-placeholder-0".
    shot(std::string("combo-box-") + (step.isPlaceholder ? "placeholder-" : "value-") + std::to_string(&step - steps));
    EXPECT_EQ(eval("text.props:get(P.Text)"), step.shown);
    if (step.isPlaceholder) {
      EXPECT_EQ(eval("hex(text.props:get(P.TextColor))"), placeholder);
    } else {
      // Text that stands for a real value or default has the normal foreground colour, so the
      // placeholder differs from it in colour as well as in wording.
      EXPECT_EQ(eval("hex(text.props:get(P.TextColor))"), eval("GlobalRef('foreground').value"));
    }
  }
}

TEST_F(UiDialogElementsTest, AComboBoxListsTheEnumsTextsAndChoosesByClickAndByKeys) {
  // The list and its items are looked up in the whole document on each call, not below the box.
  // marked() folds the state into one word: 'closed', the id of the selected item, or 'none' when
  // the list is open without a mark.
  ASSERT_EQ(run("box = area.children:create(ComboBox)\n"
                "box.props = {[P.Width] = 280, [P.QethEditorType] = typeInfo(App.ExistingFilesPolicy).id,\n"
                "  [P.QethDefaultValue] = App.ExistingFilesPolicy.kOverwrite}\n"
                "changes = {}\n"
                "box:addListener(Gui.Events.ValueChangeEvent, function()\n"
                "  table.insert(changes, tostring(box.props:get(P.Value)))\n"
                "end)\n"
                "function list() return tree.document:findById('comboBoxList') end\n"
                "function items() return tree.document:findById('comboBoxItems').children end\n"
                "function marked()\n"
                "  if not list().displayed then return 'closed' end\n"
                "  local items = items()\n"
                "  for i = 0, #items - 1 do\n"
                "    if items[i].props:get(P.Selected) == true then return items[i].id end\n"
                "  end\n"
                "  return 'none'\n"
                "end"),
            "nil");
  frame(2);
  // Key 0 makes press() click the named element with the mouse.
  press(0, "box");
  shot("combo-box-open");
  ASSERT_EQ(eval("list().displayed"), "true");
  EXPECT_EQ(eval("listed(items(), function(item) return item.children[0].props:get(P.Text) end)"),
            "Always ask|Overwrite existing files|Skip existing files");
  EXPECT_EQ(eval("marked()"), "kOverwrite") << "the list opens at the default";
  const auto boxRect = rectOf("box");
  const auto listRect = rectOf("list()");
  ASSERT_TRUE(boxRect && listRect);
  // The rectangles are x, y, width and height, so the sum is the box's lower edge. One pixel of
  // slack is allowed here and for the width below.
  EXPECT_GE((*listRect)[1], (*boxRect)[1] + (*boxRect)[3] - 1) << "the list opens below the box";
  EXPECT_GE((*listRect)[2], (*boxRect)[2] - 1) << "the list is as wide as the box";
  // Script children count from 0, so this is the second item, the default kOverwrite.
  const auto markedItem = centreOf("items()[1]");
  ASSERT_TRUE(markedItem);
  // The pixel lies 8 pixels inside the list's left edge at the item's middle height, away from the
  // item's centre, where caption glyphs could change the colour.
  EXPECT_EQ(rgbAt(shot("combo-box-marked"), {static_cast<int>((*listRect)[0]) + 8, markedItem->second}),
            global("accent"))
      << "the marked value is highlighted";

  // The third item is kSkip, whose enum value is 2. The listener records values as numbers, hence
  // the "2" in the changes.
  press(0, "items()[2].children[0]");
  shot("combo-box-clicked");
  EXPECT_EQ(eval("marked()"), "closed");
  EXPECT_EQ(eval("table.concat(changes, ' ')"), "2");
  EXPECT_EQ(eval("box.children:findById('comboBoxText').props:get(P.Text)"), "Skip existing files");

  // A press outside the open list closes it and chooses nothing.
  press(0, "box");
  ASSERT_EQ(eval("marked()"), "kSkip");
  // Press and release go to a bare window position, since press() aims at an element and this
  // click has to miss the list.
  pushButton(true, 600, 360);
  pushButton(false, 600, 360);
  framePushed(3);
  EXPECT_EQ(eval("marked()"), "closed");
  EXPECT_EQ(eval("table.concat(changes, ' ')"), "2");

  // With the focus on the box: each step's keys, then where the mark is, the value and the
  // changes reported so far.
  ASSERT_EQ(eval("box:focus(true)"), "true");
  struct Step {
    const char* name;
    std::vector<SDL_Keycode> keys;
    const char* marked;
    const char* changes;
  };
  // Value, mark and list of changes carry over between the steps. From kSkip, three Ups go to
  // kOverwrite, kStop and kStop again. Escape drops the mark that Down had moved to kOverwrite, so
  // the value stays 0 and the next Return opens at kStop; four Downs then end at kSkip, though two
  // would reach it.
  const Step steps[] = {
      {"Return opens at the value", {SDLK_RETURN}, "kSkip", "2"},
      {"Up moves up and stops at the first", {SDLK_UP, SDLK_UP, SDLK_UP}, "kStop", "2"},
      {"Return chooses the marked value", {SDLK_RETURN}, "closed", "2 0"},
      {"Escape closes without a change", {SDLK_SPACE, SDLK_DOWN, SDLK_ESCAPE}, "closed", "2 0"},
      {"Down stops at the last", {SDLK_RETURN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN}, "kSkip", "2 0"},
      {"Return chooses it", {SDLK_RETURN}, "closed", "2 0 2"},
      {"choosing the value it has reports nothing", {SDLK_RETURN, SDLK_RETURN}, "closed", "2 0 2"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    for (SDL_Keycode key : step.keys) {
      // No element is named, because a key goes to whatever has the focus.
      press(key, "");
    }
    EXPECT_EQ(eval("marked()"), step.marked);
    EXPECT_EQ(eval("table.concat(changes, ' ')"), step.changes);
  }
  shot("combo-box-chosen-by-keys");
  EXPECT_EQ(eval("box.children:findById('comboBoxText').props:get(P.Text)"), "Skip existing files");
  EXPECT_EQ(eval("box.focused"), "true") << "the focus is back on the box";
}

TEST_F(UiDialogElementsTest, ADirectoryChooserTakesAPickedOrTypedFolder) {
  // Has to live through all the presses below, so that no real system dialog opens.
  FolderDialogs dialogs;
  fyrne::vfs::test::TempFolder folders;
  const std::string content = folders.native("Content").string();
  const std::string picked = folders.native("Picked").string();
  const std::string other = folders.native("Other").string();
  for (const std::string& folder : {content, picked, other}) {
    fs::create_directories(folder);
  }
  // The chooser starts without a value. Its placeholder is an existing folder, which also serves
  // as the start location of the first dialog.
  ASSERT_EQ(run("chooser = area.children:create(DirectoryChooser)\n"
                "chooser.props = {[P.Width] = 520, [P.QethLabel] = 'Choose the download folder',\n"
                "  [P.QethPlaceholderText] = '" + content + "', [P.QethButtonStyle] = 'secondary'}\n"
                "field = chooser.children:findById('directoryField')\n"
                "placeholder = field.children:findById('placeholder')\n"
                "browse = chooser.children:findById('browseButton')\n"
                "changes = {}\n"
                "chooser:addListener(Gui.Events.ValueChangeEvent, function()\n"
                "  table.insert(changes, tostring(chooser.props:get(P.Value)))\n"
                "end)"),
            "nil");
  const fyrne::gfx::Image start = shot("directory-chooser");
  EXPECT_EQ(eval("placeholder.props:get(P.Text)"), content);
  EXPECT_EQ(eval("placeholder.displayed"), "true");
  EXPECT_EQ(eval("hex(placeholder.props:get(P.TextColor))"), eval("GlobalRef('filterTextPlaceholderColor').value"));
  EXPECT_EQ(eval("browse:hasStyle('secondary')"), "true");
  const auto button = rectOf("browse");
  ASSERT_TRUE(button);
  EXPECT_EQ(rgbAt(start, {static_cast<int>((*button)[0]) + 6, static_cast<int>((*button)[1] + (*button)[3] / 2)}),
            global("surfaceRaised"))
      << "the browse button has the look of its style";
  // Both properties are changed after creation to show that the element follows them later too.
  // The new style has to replace the old one, which is why both are asked for: "false true".
  ASSERT_EQ(run("chooser.props:set(P.QethPlaceholderColor, Color.new(1, 0, 0))\n"
                "chooser.props:set(P.QethButtonStyle, 'danger')"),
            "nil");
  frame(2);
  EXPECT_EQ(eval("hex(placeholder.props:get(P.TextColor))"), "#ff0000") << "the placeholder follows its colour";
  EXPECT_EQ(eval("tostring(browse:hasStyle('secondary')) .. ' ' .. tostring(browse:hasStyle('danger'))"), "false true");

  // Each step: the dialog's answer, then where it opened, the value and the changes so far.
  struct Step {
    const char* name;
    std::optional<std::string> answer;
    std::string openedAt;
    std::string value;
    std::string changes;
  };
  // A dialog opens at the current value, or at the placeholder while there is none, with a slash
  // added. So the first opens at Content and the next two at Picked, as cancelling leaves the
  // value alone and reports no change.
  const Step steps[] = {
      {"picked", picked, content + "/", picked, picked},
      {"cancelled", std::nullopt, picked + "/", picked, picked},
      {"picked again", other, picked + "/", other, picked + " " + other},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const std::size_t before = dialogs.shown().size();
    // The answer must be queued before the press, because the dialog is answered while it is being
    // opened; with an empty queue it would count as cancelled.
    dialogs.prepare(step.answer);
    press(0, "browse.children[0]");
    // Exactly one more dialog: a press that opened none, or two, fails here before back() is read.
    ASSERT_EQ(dialogs.shown().size(), before + 1);
    EXPECT_EQ(dialogs.shown().back().type, SDL_FILEDIALOG_OPENFOLDER);
    EXPECT_EQ(dialogs.shown().back().title, "Choose the download folder");
    EXPECT_EQ(dialogs.shown().back().location, step.openedAt);
    EXPECT_EQ(eval("chooser.props:get(P.Value)"), step.value);
    EXPECT_EQ(eval("field.children:findById('field', true).props:get(P.Text)"), step.value);
    EXPECT_EQ(eval("placeholder.displayed"), "false");
    EXPECT_EQ(eval("table.concat(changes, ' ')"), step.changes);
  }
  shot("directory-chooser-picked");

  // Typed text is the value; an emptied field has none, and the placeholder shows again.
  ASSERT_EQ(run("chooser.props:set(P.Value, nil)\nchanges = {}\nreturn field.children:findById('field', true):focus(false)"),
            "true");
  frame(2);
  EXPECT_EQ(eval("placeholder.displayed"), "true");
  // Text input is a separate SDL event from key presses and is tied to a window by its id. It
  // holds just a pointer to the text, which as a literal stays valid until the event is handled.
  SDL_Event typed{};
  typed.type = SDL_EVENT_TEXT_INPUT;
  typed.text.windowID = SDL_GetWindowID(sdl);
  typed.text.text = "/srv/typed";
  push(typed);
  shot("directory-chooser-typed");
  EXPECT_EQ(eval("chooser.props:get(P.Value)"), "/srv/typed");
  // Looks at the last change alone, so the test does not depend on how many changes one text event
  // reports.
  EXPECT_EQ(eval("changes[#changes]"), "/srv/typed");
  // "/srv/typed" has ten characters, so ten backspaces empty the field exactly.
  for (int i = 0; i < 10; ++i) {
    pushKey(SDLK_BACKSPACE);
  }
  shot("directory-chooser-erased");
  // tostring() makes a missing value read "nil", which tells it apart from an empty string: an
  // emptied field has to remove the value.
  EXPECT_EQ(eval("tostring(chooser.props:get(P.Value))"), "nil");
  EXPECT_EQ(eval("placeholder.displayed"), "true");
}

TEST_F(UiDialogElementsTest, AProgressPopupsBarFollowsItsProgress) {
  ASSERT_EQ(run("cancels = 0\n"
                "shown = ProgressPopup.show({parent = area, title = 'Checking the products',\n"
                "  description = 'Looking at the selected products.',\n"
                "  onCancel = function() cancels = cancels + 1 end})\n"
                "bar = shown.children:findById('progressBar', true)\n"
                "fill = bar.children:findById('progressFill')"),
            "nil");
  frame(2);
  EXPECT_EQ(eval("shown.displayed"), "true");
  EXPECT_EQ(eval("shown.children:findById('popupTitle', true).props:get(P.Text)"), "Checking the products");
  EXPECT_EQ(eval("shown.children:findById('popupConfirm', true).displayed"), "false") << "nothing to confirm";
  EXPECT_EQ(eval("tree.document:findById('progressPopup') == shown"), "true");

  struct Case {
    const char* progress;
    double filled;
  };
  // Progress outside 0 to 1 is held at the nearer end: 1.5 fills the whole bar and -0.5 none of
  // it.
  const Case cases[] = {{"0", 0.0}, {"0.25", 0.25}, {"0.5", 0.5}, {"1", 1.0}, {"1.5", 1.0}, {"-0.5", 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.progress);
    ASSERT_EQ(run(std::string("shown.props:set(P.QethProgress, ") + c.progress + ")"), "nil");
    const fyrne::gfx::Image image = shot(std::string("progress-") + c.progress);
    const auto track = rectOf("bar");
    const auto filled = rectOf("fill");
    ASSERT_TRUE(track && filled);
    // Element 2 is the width, so at 0.25 the fill is a quarter of the track, give or take a pixel.
    // The next check keeps the fill at the track's left edge.
    EXPECT_NEAR((*filled)[2], (*track)[2] * c.filled, 1.0);
    EXPECT_NEAR((*filled)[0], (*track)[0], 0.5);
    const int y = static_cast<int>((*track)[1] + (*track)[3] / 2);
    const int x = static_cast<int>((*track)[0] + (*track)[2] * 0.5);
    // Sampled 4 pixels left of the bar's middle. At 0.5 the fill ends at the middle, so this point
    // is already covered, while at 0.25 it still shows the track.
    EXPECT_EQ(rgbAt(image, {x - 4, y}), global(c.filled >= 0.5 ? "accent" : "surfaceRaised"));
  }

  // Escape cancels once; a popup closed by its owner reports nothing.
  press(SDLK_ESCAPE, "");
  EXPECT_EQ(eval("shown.displayed"), "false");
  EXPECT_EQ(eval("cancels"), "1");
  // This popup adds to the same counter as the first. If it is still 1 at the end, neither close()
  // nor the Escape after it has called onCancel.
  ASSERT_EQ(run("second = ProgressPopup.show({parent = area, title = 'Again',\n"
                "  onCancel = function() cancels = cancels + 1 end})"),
            "nil");
  frame(2);
  ASSERT_EQ(eval("second.displayed"), "true");
  ASSERT_EQ(run("ProgressPopup.close(second)"), "nil");
  press(SDLK_ESCAPE, "");
  EXPECT_EQ(eval("second.displayed"), "false");
  EXPECT_EQ(eval("cancels"), "1");
}

TEST_F(UiDialogElementsTest, OnlyHttpsAddressesFromOutsideDataAreOpened) {
  fyrne::vfs::test::TempFolder folder;
  program::testing::OpenerStandIn opener(folder.native());
  fyrne::vfs::test::EnvironmentGuard environment;
  const char* path = std::getenv("PATH");
  environment.set("PATH", opener.binFolder().string() + (path != nullptr ? ":" + std::string(path) : ""));
  testing::LogCapture log;

  struct Case {
    const char* address;
    bool opened;
    // How the warning names it, when not as written: without user part, query and fragment.
    const char* named = nullptr;
  };
  // The https address comes last: once the opener has recorded it, every earlier address would
  // have been recorded too.
  const Case cases[] = {
      {"http://store.example/products/42", false},
      {"http://me:pw@store.example/products/43?token=t-1#top", false, "http://store.example/products/43"},
      {"file:///etc/passwd", false},
      {"", false},
      {"mailto:sales@store.example", false},
      {"https://store.example/a b", false},
      {"https://", false},
      {"https://store.example/products/42?ref=app", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(eval(std::string("links.open('") + c.address + "')"), c.opened ? "true" : "false");
    const std::string warning =
        std::string("Not opening ") + (c.named != nullptr ? c.named : c.address) + ": only https addresses are opened";
    // Checked in both directions: a refused address must have its warning, and the opened one must
    // not.
    EXPECT_EQ(log.contains({"script.app", fyrne::LogLevel::kWarning, warning}), !c.opened);
  }
  // The opener finishes on its own time, so frames keep running until it has recorded a run or the
  // limit, scaled to the machine's speed, is over.
  const auto deadline = std::chrono::steady_clock::now() + fyrne::testing::scaledLimit(std::chrono::seconds(20));
  while (opener.finishedRuns() < 1 && std::chrono::steady_clock::now() < deadline) {
    frame();
  }
  // Compares the whole list, so an address that was opened although links.open() returned false
  // would show up here.
  EXPECT_EQ(opener.opened(), std::vector<std::string>{"https://store.example/products/42?ref=app"});
}

}  // namespace
}  // namespace qeth::app
