/*
 * Runs the gui actions through the fixture's runner and compares what comes back, mostly as a
 * string from outcome: "success" or the error message. The first tests cover opening addresses,
 * platform folders, the main window and the clipboard. The GuiConfigTest cases follow window
 * states from the main storage into gui.fconf and back, so they usually save, clear or change the
 * storage, and then load. They also check what must stay untouched when a step fails: the storage
 * after a refused load, the file after a failed save.
 */
#include <fyrne/Serializer.h>
#include <fyrne/Storage.h>
#include <fyrne/System.h>
#include <fyrne/detail/ScratchStorage.h>
#include <fyrne/TypeInfo.h>
#include <fyrne/core/ResourceState.h>
#include <fyrne/gui/UrlOpener.h>
#include <fyrne/gui/WindowState.h>
#include <fyrne/gui/actions/BindGuiScriptState.h>
#include <fyrne/gui/actions/CreateDebuggerWindow.h>
#include <fyrne/gui/actions/GetAppSettingsPath.h>
#include <fyrne/gui/actions/GetClipboardData.h>
#include <fyrne/gui/actions/GetMainWindow.h>
#include <fyrne/gui/actions/GetPlatform.h>
#include <fyrne/gui/actions/GetUserDocumentsPath.h>
#include <fyrne/gui/actions/LoadGuiConfig.h>
#include <fyrne/gui/actions/OpenUrl.h>
#include <fyrne/gui/actions/SaveGuiConfig.h>

#include <SDL3/SDL_clipboard.h>
#include <SDL3/SDL_init.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/FileSizeLimit.h"
#include "support/GuiActionFixture.h"
#include "support/PropFixture.h"
#include "support/XClipboardLock.h"

namespace fyrne::gui {
namespace {

using namespace actions;  // NOLINT(google-build-using-namespace)
using testing::GuiActionTest;
using testing::outcome;
namespace fs = std::filesystem;

TEST_F(GuiActionTest, OpenUrlPassesWebMailAndFolderAddressesOnly) {
  // Sets up the targets the cases need: a plain file, a folder whose name has a space, and a link
  // to that folder.
  folder.write("plain.txt", "x");
  fs::create_directories(folder.native("my folder"));
  fs::create_directory_symlink(folder.native("my folder"), folder.native("linked"));
  std::vector<std::string> opened;
  std::string failure;
  // Stands in for the real opener while it is in scope. It captures by reference, so setting
  // failure before a run decides what that run's opener answers. The address is recorded before
  // the failure is returned, so a refused call is still visible in opened.
  const ScopedUrlOpener opener([&](const std::string& url) -> Result<Nothing> {
    opened.push_back(url);
    if (!failure.empty()) {
      return Error(failure);
    }
    return Nothing{};
  });
  struct Case {
    std::string url;
    std::string failure;  // of the opener
    std::string expected;
  };
  const std::string root = folder.native().string();
  // The two plain.txt cases with a backslash would name the existing root folder if the backslash,
  // raw or as %5C, were taken for a separator. The bare root path is refused because it has no
  // scheme, although the folder exists.
  const Case cases[] = {
      {"https://example.com/a", "", "success"},
      {"HTTP://example.com/b", "", "success"},
      {"mailto:x@y", "", "success"},
      {"file://" + root, "", "success"},
      {"file://" + root + "/my%20folder", "", "success"},
      {"file://" + root + "/plain.txt", "", "Failed to open URL: not a folder"},
      {"file://" + root + "/missing", "", "Failed to open URL: no such folder"},
      {"file://" + root + "/linked", "", "Failed to open URL: a link, not a folder"},
      {"file://remote.example/share", "", "Failed to open URL: not a folder"},
      // To the platform a backslash is part of a name: these are no folders there.
      {"file://" + root + "/plain.txt\\..", "", "Failed to open URL: not a folder"},
      {"file://" + root + "/plain.txt%5C..", "", "Failed to open URL: not a folder"},
      {"file://localhost/\\.", "", "Failed to open URL: not a folder"},
      {"javascript:alert(1)", "", "Failed to open URL: unsupported scheme"},
      {"ftp://x", "", "Failed to open URL: unsupported scheme"},
      {root, "", "Failed to open URL: unsupported scheme"},
      {"https://example.com/c", "no handler", "Failed to open URL: no handler"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    failure = c.failure;
    opened.clear();
    EXPECT_EQ(outcome(runner().run(OpenUrl{c.url}, EntityId{0})), c.expected);
    // The opener is reached on success and also when it is the one that fails, as in the "no
    // handler" case. Errors found earlier must leave opened empty. The comparison is with the
    // address as given, so "my%20folder" reaches the opener still encoded even though the folder
    // check had to decode it.
    const bool reachesOpener = c.expected == "success" || !c.failure.empty();
    EXPECT_EQ(opened, reachesOpener ? std::vector<std::string>{c.url} : std::vector<std::string>{});
  }
}

TEST_F(GuiActionTest, PlatformFoldersAndTheActionsWithoutBody) {
  vfs::test::EnvironmentGuard environment;
  // Must be set before the action runs, since the expected documents path comes from this
  // variable.
  environment.set("XDG_DOCUMENTS_DIR", folder.native("docs").string());
  EXPECT_EQ(runner().run(GetUserDocumentsPath{}, EntityId{0}), folder.path("docs"));
  EXPECT_EQ(runner().run(GetAppSettingsPath{}, EntityId{0}), Path(settingsFolder().string()));
  EXPECT_EQ(runner().run(GetPlatform{}, EntityId{0}), "Linux");
  EXPECT_EQ(outcome(runner().run(CreateDebuggerWindow{}, EntityId{0})), "Debugger GUI not available");

  const Result<Window> window = runner().run(GetMainWindow{}, EntityId{0});
  ASSERT_TRUE(window) << window.error().message();
  // A missing main window is not an error: the action succeeds and hands back an empty Window.
  EXPECT_TRUE(window->empty()) << "no window exists yet";

  // Passes the action wrapped in Any, so the result is an Any as well; an action with nothing to
  // return gives an empty one.
  const Result<Any> bound = runner().run(Any(BindGuiScriptState{}), EntityId{0});
  ASSERT_TRUE(bound);
  EXPECT_TRUE(bound->empty());
}

using GuiMainWindowTest = fyrne::testing::RuntimeTest;

TEST_F(GuiMainWindowTest, GetMainWindowNeedsTheGuiModule) {
  // Binding the module type is not enough to make the module available. The action then reports an
  // error, unlike the empty window it returns when the module is there.
  System::bindModule<GuiModule>();
  EXPECT_EQ(outcome(host().runner().run(GetMainWindow{}, EntityId{0})), "Module not available");
}

TEST_F(GuiActionTest, ClipboardTextForTextRequestsOnly) {
  // Declared first so that it is held before SDL touches the clipboard and released after the
  // video subsystem has been shut down at the end of the test.
  const testing::XClipboardLock clipboard;
  // SDL's clipboard calls need the video subsystem to be initialized.
  ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
  ASSERT_TRUE(SDL_SetClipboardText("copied words"));
  struct Case {
    TypeId type;
    bool text;
  };
  // Type id 0 asks for no particular type and gets text, the same as asking for std::string.
  // Asking for int gives an empty Any, not an error.
  const Case cases[] = {{TypeId{0}, true}, {typeInfo<std::string>().id, true}, {typeInfo<int>().id, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<std::uint32_t>(c.type));
    const Any data = runner().run(GetClipboardData{c.type}, EntityId{0});
    if (c.text) {
      ASSERT_NE(data.tryGet<std::string>(), nullptr);
      EXPECT_EQ(*data.tryGet<std::string>(), "copied words");
    } else {
      EXPECT_TRUE(data.empty());
    }
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// ---- the settings file ----------------------------------------------------------------------------

EntityId addWindowState(Storage& storage, WindowState state) {
  const EntityId entity = storage.create();
  EXPECT_TRUE(storage.assign(entity, ComponentData<>(ComponentData<WindowState>(std::move(state)))));
  return entity;
}

// Puts all fields into one string, such as "main at 1,1 size 10,10", so one comparison covers the
// whole state and a failure prints it.
std::string describe(const WindowState& state) {
  return fmt::format("{} at {},{} size {},{}", state.name, state.position.x, state.position.y, state.size.x,
                     state.size.y);
}

// The root-level window state of the name, described; "none" when there is none.
std::string stateNamed(const Storage& storage, const std::string& name) {
  // Searches by the window state's name directly under entity 0, which stands for the root, so a
  // child state is not found this way.
  Result<EntityId> found = storage.find(EntityId{0}, typeInfo<WindowState>().id, Any(name));
  if (!found) {
    return "none";
  }
  return describe(*storage.get<WindowState>(*found)->value());
}

class GuiConfigTest : public GuiActionTest {
protected:
  // The storage that the save and load actions work on, so tests can prepare it and inspect it
  // directly.
  Storage& storage() { return *host().system().context().storage; }
  // The path is made of the creator and the app name from the metadata, and has to match the place
  // where the actions read and write.
  std::string configText() const { return folder.read("data/Brenthaval/Doravin/gui.fconf"); }
  void writeConfig(const std::string& text) const { folder.write("data/Brenthaval/Doravin/gui.fconf", text); }
};

TEST_F(GuiConfigTest, SaveWritesTheWindowStatesForTheUserAloneAndLoadRestoresThem) {
  Storage& main = storage();
  // Nothing has been saved yet, so the load finds no file.
  EXPECT_EQ(outcome(runner().run(LoadGuiConfig{}, EntityId{0})), "Failed to read content: File does not exist");
  EXPECT_EQ(main.size(), 0u) << "a failed load changes nothing";

  const WindowState mainWindow{"main", {40, 30}, {1080, 480}};
  const WindowState prefs{"prefs", {0, 0}, {300, 200}};
  addWindowState(main, mainWindow);
  // An entity at the same level without a window state; the save has to leave it out.
  const EntityId other = main.create();
  ASSERT_TRUE(main.assign(other, ComponentData<>(ComponentData<std::string>(std::string("not a window")))));
  addWindowState(main, prefs);
  ASSERT_EQ(outcome(runner().run(SaveGuiConfig{}, EntityId{0})), "success");

  // The mask drops special bits such as setgid, leaving the plain permissions: 0700 for the folder
  // and 0600 for the file.
  EXPECT_EQ(fs::status(settingsFolder()).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(settingsFolder() / "gui.fconf").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  const std::string text = configText();
  EXPECT_NE(text.find("\n "), std::string::npos) << "indented";
  const nlohmann::json document = nlohmann::json::parse(text);
  EXPECT_TRUE(document.contains("fyrne")) << "the snapshot header";
  ASSERT_TRUE(document["entities"].is_array());
  // Three entities are in the storage, and two of them hold a window state.
  EXPECT_EQ(document["entities"].size(), 2u) << "only the window states";
  EXPECT_EQ(text.find("not a window"), std::string::npos);

  // Empties the storage so that whatever is found afterwards must have come from the file.
  main.clear();
  ASSERT_EQ(outcome(runner().run(LoadGuiConfig{}, EntityId{0})), "success");
  EXPECT_EQ(main.count(EntityId{0}, TypeId{0}), 2u);
  EXPECT_EQ(stateNamed(main, "main"), describe(mainWindow));
  EXPECT_EQ(stateNamed(main, "prefs"), describe(prefs));
}

TEST_F(GuiConfigTest, AWindowStateTravelsWithItsChildrenButNotWithComponentsThatAreNeverSaved) {
  Storage& main = storage();
  // Saving without window states writes a snapshot without entities; loading it copies nothing.
  ASSERT_EQ(outcome(runner().run(SaveGuiConfig{}, EntityId{0})), "success");
  const nlohmann::json empty = nlohmann::json::parse(configText());
  // The order of the two checks matters: reading a missing key from a const nlohmann json with []
  // is undefined behaviour, so contains has to be asked first.
  EXPECT_TRUE(!empty.contains("entities") || empty["entities"].empty()) << configText();
  ASSERT_EQ(outcome(runner().run(LoadGuiConfig{}, EntityId{0})), "success");
  EXPECT_EQ(main.size(), 0u);

  const EntityId state = addWindowState(main, {"main", {1, 2}, {3, 4}});
  // Gives the saved entity a second component of a type that is not written to the file, next to
  // the window state that is.
  ASSERT_TRUE(main.assign(state, ComponentData<>(ComponentData<core::ResourceState>(core::ResourceState{}))));
  const EntityId child = addWindowState(main, {"child of main", {5, 6}, {7, 8}});
  // Moves the child from the root to below "main", so it can reach the file and come back as part
  // of its parent.
  ASSERT_TRUE(main.setParent(child, state));
  ASSERT_EQ(outcome(runner().run(SaveGuiConfig{}, EntityId{0})), "success");
  EXPECT_EQ(configText().find("ResourceState"), std::string::npos) << "a transient type stays out of the file";
  EXPECT_NE(configText().find("child of main"), std::string::npos);

  main.clear();
  ASSERT_EQ(outcome(runner().run(LoadGuiConfig{}, EntityId{0})), "success");
  // Looks the state up by name and does not reuse the id from before the clear.
  Result<EntityId> loaded = main.find(EntityId{0}, typeInfo<WindowState>().id, Any(std::string("main")));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(main.count(*loaded, TypeId{0}), 1u) << "the child came back under its window state";
  EXPECT_FALSE(main.get<core::ResourceState>(*loaded));
}

TEST_F(GuiConfigTest, LoadRefusesLargeAndBrokenFilesWithoutChangingTheStorage) {
  // 16 MiB, that is 16 * 1024 * 1024 bytes.
  constexpr std::size_t kLimit = 16777216;
  struct Case {
    std::string name;
    std::string content;
    std::string expectedStart;
  };
  // The first two cases fix the limit as inclusive: 16777216 bytes still get as far as the parser,
  // which rejects the text, while 16777217 bytes are refused for their size.
  const Case cases[] = {
      {"exactly the limit", std::string(kLimit, 'x'), "Failed to unserialize: "},
      {"one byte more", std::string(kLimit + 1, 'x'), "File is too large"},
      {"not JSON", "{\"entities\": [", "Failed to unserialize: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeConfig(c.content);
    const std::string result = outcome(runner().run(LoadGuiConfig{}, EntityId{0}));
    EXPECT_TRUE(result.starts_with(c.expectedStart)) << result;
    // An expected text ending in ": " is just the start of the message, so something has to follow
    // it.
    if (c.expectedStart.ends_with(": ")) {
      EXPECT_GT(result.size(), c.expectedStart.size()) << "the parser's message follows";
    }
    EXPECT_EQ(storage().size(), 0u);
  }
}

TEST_F(GuiConfigTest, WithoutCreatorOrNameThereIsNoSettingsFolder) {
  // Leaves out the creator first and then the app name; either one missing is enough to have no
  // settings folder.
  for (const auto& [creator, name] : {std::pair{"", "Doravin"}, std::pair{"Brenthaval", ""}}) {
    SCOPED_TRACE(std::string(creator) + "/" + name);
    setMetadata(creator, name);
    // The path action itself does not fail but returns an invalid Path. Save and load turn that
    // into an error message.
    EXPECT_FALSE(runner().run(GetAppSettingsPath{}, EntityId{0}).valid());
    EXPECT_EQ(outcome(runner().run(SaveGuiConfig{}, EntityId{0})), "App settings path is invalid or not available");
    EXPECT_EQ(outcome(runner().run(LoadGuiConfig{}, EntityId{0})), "App settings path is invalid or not available");
  }
  // The refused saves must not have created any folder on the way either.
  EXPECT_FALSE(fs::exists(folder.native("data")));
}

TEST_F(GuiConfigTest, AFailedSaveKeepsThePreviousFile) {
  addWindowState(storage(), {"main", {1, 2}, {3, 4}});
  ASSERT_EQ(outcome(runner().run(SaveGuiConfig{}, EntityId{0})), "success");
  const std::string previous = configText();
  // Makes the next snapshot differ from the file on disk, so a save that had replaced it would be
  // noticed.
  addWindowState(storage(), {"second", {5, 6}, {7, 8}});
  Result<Nothing> saved;
  {
    // Sixteen is far less than the snapshot needs, so the write fails. The block ends the limit
    // before the checks below run, which is why saved is declared outside it.
    vfs::test::FileSizeLimit limit(16);
    saved = runner().run(SaveGuiConfig{}, EntityId{0});
  }
  EXPECT_TRUE(outcome(saved).starts_with("Failed to write file: ")) << outcome(saved);
  // Compares the whole content, so a shortened or partly overwritten file fails as well.
  EXPECT_EQ(configText(), previous);
}

TEST_F(GuiConfigTest, DuplicateNamesKeepTheFirstStateAndWarn) {
  // A file with "main" twice and "prefs", loaded into a storage that holds "prefs" already.
  {
    fyrne::detail::ScratchStorage written;
    addWindowState(written, {"main", {1, 1}, {10, 10}});
    addWindowState(written, {"prefs", {2, 2}, {20, 20}});
    fyrne::detail::ScratchStorage later;
    addWindowState(later, {"main", {3, 3}, {30, 30}});
    nlohmann::json document = nlohmann::json::parse(*Serializer::storageToText(written));
    // Appends the single entity of the other storage, giving the file a second "main" at 3,3
    // besides the one at 1,1.
    document["entities"].push_back(nlohmann::json::parse(*Serializer::storageToText(later))["entities"][0]);
    writeConfig(document.dump(1));
  }
  // Same name as the "prefs" in the file but other values (7,7 against 2,2), so the check below
  // shows which one was kept.
  const WindowState held{"prefs", {7, 7}, {70, 70}};
  addWindowState(storage(), held);

  testing::LogLines& log = testing::LogLines::instance();
  // The log is a shared instance, so lines from earlier steps have to go before the load is
  // observed.
  log.clear();
  ASSERT_EQ(outcome(runner().run(LoadGuiConfig{}, EntityId{0})), "success");
  // Of the three states in the file one is added, the first "main"; together with the "prefs"
  // already held that makes two.
  EXPECT_EQ(storage().count(EntityId{0}, TypeId{0}), 2u);
  EXPECT_EQ(stateNamed(storage(), "main"), "main at 1,1 size 10,10");
  EXPECT_EQ(stateNamed(storage(), "prefs"), describe(held));
  // Compares the full list, so the number of warnings and their order count too: "prefs" is
  // skipped before the second "main", which was appended last.
  EXPECT_EQ(log.gui(), (std::vector<std::string>{"Skipping duplicate window state \"prefs\"",
                                                      "Skipping duplicate window state \"main\""}));
}

}  // namespace
}  // namespace fyrne::gui
