/*
 * Tests the native file and folder dialog actions without opening a real dialog. A scoped starter
 * takes SDL's place: it receives the dialog type, the callback, the user data and the properties,
 * and answer() later calls that callback with a choice, an empty list or a failure. The action
 * turns the answer into its Result, which the tests mostly compare as text. Other tests vary when
 * and on which thread the answer or the dialog comes, or call the callbacks directly on a shared
 * NativeDialogResult. The starter is installed before an action runs and stays in scope until it
 * ends.
 */
#include <fyrne/gui/actions/ShowNativeFileDialog.h>
#include <fyrne/gui/actions/ShowNativeFolderDialog.h>

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_init.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backend/NativeDialog.h"
#include "backend/NativeDialogResult.h"
#include "backend/NativeDialogStarter.h"
#include "support/GuiActionFixture.h"
#include "support/NestedAction.h"

namespace fyrne::gui {
namespace {

using namespace actions;  // NOLINT(google-build-using-namespace)
using testing::GuiActionTest;
using testing::outcome;

// What a dialog was shown with.
struct ShownDialog {
  // The defaults describe an open-file dialog with nothing set, so a test case can write {} for
  // it.
  SDL_FileDialogType type = SDL_FILEDIALOG_OPENFILE;
  // Absent and empty are different results: a folder dialog without an initial path sets no
  // location, while one whose initial folder is missing sets it to "".
  std::optional<std::string> location;
  std::optional<std::string> title;
  std::optional<std::string> accept;
  std::optional<std::string> cancel;
  std::vector<std::string> filter;  // name and pattern of each filter
  bool many = false;
};

// Asks for presence first, because SDL_GetStringProperty with a default of "" would give the same
// text for an unset property and an empty one. The text is copied, since SDL's pointer is only
// good while the property group keeps the value.
std::optional<std::string> dialogProperty(SDL_PropertiesID properties, const char* name) {
  if (!SDL_HasProperty(properties, name)) {
    return std::nullopt;
  }
  return std::string(SDL_GetStringProperty(properties, name, ""));
}

// Copies what it reads out of the property group, so the record can be compared after the action
// has finished with the properties.
ShownDialog shownDialog(SDL_FileDialogType type, SDL_PropertiesID properties) {
  ShownDialog shown;
  shown.type = type;
  shown.location = dialogProperty(properties, SDL_PROP_FILE_DIALOG_LOCATION_STRING);
  shown.title = dialogProperty(properties, SDL_PROP_FILE_DIALOG_TITLE_STRING);
  shown.accept = dialogProperty(properties, SDL_PROP_FILE_DIALOG_ACCEPT_STRING);
  shown.cancel = dialogProperty(properties, SDL_PROP_FILE_DIALOG_CANCEL_STRING);
  // The filters travel as a bare pointer to an array, with its length in a separate number
  // property; both are needed to read it.
  const auto* filters =
      static_cast<const SDL_DialogFileFilter*>(SDL_GetPointerProperty(properties, SDL_PROP_FILE_DIALOG_FILTERS_POINTER, nullptr));
  const auto count = SDL_GetNumberProperty(properties, SDL_PROP_FILE_DIALOG_NFILTERS_NUMBER, 0);
  // Each filter adds two strings, so one filter "Sounds" with "wav;flac" gives {"Sounds",
  // "wav;flac"}. A missing array leaves the list empty whatever the count says.
  for (Sint64 index = 0; filters != nullptr && index < count; ++index) {
    shown.filter.push_back(filters[index].name);
    shown.filter.push_back(filters[index].pattern);
  }
  shown.many = SDL_GetBooleanProperty(properties, SDL_PROP_FILE_DIALOG_MANY_BOOLEAN, false);
  return shown;
}

// Hands `entries` to SDL's callback as SDL does: null for a failure (SDL's error set to
// "no portal"), else the list ending with null.
void answer(SDL_DialogFileCallback callback, void* userdata, const std::optional<std::vector<std::string>>& entries) {
  if (!entries) {
    // SDL keeps its error per thread, so it is set on the thread that runs the callback, just
    // before the call.
    SDL_SetError("no portal");
    callback(userdata, nullptr, -1);
    return;
  }
  // The pointers borrow from `entries`, and the list itself ends with this function, so a callback
  // has to copy what it wants to keep.
  std::vector<const char*> list;
  for (const std::string& entry : *entries) {
    list.push_back(entry.c_str());
  }
  // With no entries this null is the only element, which is how SDL reports a cancelled dialog; a
  // null list instead means failure.
  list.push_back(nullptr);
  callback(userdata, list.data(), -1);
}

// A starter that records what it was shown and answers at once.
class RecordingStarter {
public:
  // The lambda captures `this`, so the starter has to stay where it was constructed. It answers on
  // the calling thread before it returns, which means the action already has its answer when it
  // begins to wait.
  RecordingStarter()
      : m_scope([this](SDL_FileDialogType type, SDL_DialogFileCallback callback, void* userdata,
                       SDL_PropertiesID properties) {
          // Recorded before the hook runs, so a nested dialog that got through would appear as a
          // further entry.
          shown.push_back(shownDialog(type, properties));
          threads.push_back(std::this_thread::get_id());
          // At this point the dialog is open and unanswered, which lets a test act in the middle
          // of it.
          if (duringDialog) {
            duringDialog();
          }
          answer(callback, userdata, entries);
        }) {}

  std::vector<ShownDialog> shown;
  std::vector<std::thread::id> threads;
  // Read at the moment of answering, so a test may change it between runs. The default empty list
  // means cancelled, nullopt means failure.
  std::optional<std::vector<std::string>> entries = std::vector<std::string>{};
  std::function<void()> duringDialog;

private:
  // Declared last, so it is set up after the members its lambda uses and destroyed before them.
  gui::detail::ScopedNativeDialogStarter m_scope;
};

TEST_F(GuiActionTest, DialogsShowTheirRecordAsProperties) {
  RecordingStarter starter;
  // A real file, so that the "a file" case fails for not being a folder rather than for being
  // missing.
  folder.write("plain.txt", "x");
  const std::string existing = folder.native().string();
  ShowNativeFileDialog full;
  full.title = "Pick";
  full.initialPath = Path("/some/where/file.wav");
  full.filterDescription = "Sounds";
  full.filterExtensions = "wav;flac";
  full.acceptButtonText = "Take";
  full.cancelButtonText = "Leave";
  full.allowMultiSelect = true;
  ShowNativeFileDialog patternOnly;
  patternOnly.filterExtensions = "png";
  ShowNativeFileDialog descriptionOnly;
  descriptionOnly.filterDescription = "Images";
  ShowNativeFileDialog save;
  save.saveDialog = true;
  ShowNativeFileDialog invalidPath;
  // The control character makes the path invalid. The dialog is still shown, with an empty
  // location.
  invalidPath.initialPath = Path("/a\x1F");
  ShowNativeFolderDialog folderFull;
  folderFull.title = "Where";
  folderFull.initialPath = folder.path();
  folderFull.acceptButtonText = "Here";
  folderFull.cancelButtonText = "No";
  ShowNativeFolderDialog slashed;
  // Already ends with a slash; the expected location has just one, the same as for the folder
  // given without it.
  slashed.initialPath = Path(existing + "/");
  ShowNativeFolderDialog aFile;
  aFile.initialPath = folder.path("plain.txt");
  ShowNativeFolderDialog missing;
  missing.initialPath = folder.path("missing");
  // What a dialog of the type shows with nothing set, and with a location.
  const auto bare = [](SDL_FileDialogType type, std::optional<std::string> location = std::nullopt) {
    ShownDialog shown;
    shown.type = type;
    shown.location = std::move(location);
    return shown;
  };
  // A pattern without a description still makes a filter, with an empty name. A description
  // without a pattern makes none.
  ShownDialog patternFilter;
  patternFilter.filter = {"", "png"};

  // Any hides the action's type, so one loop can run file and folder dialogs alike.
  struct Case {
    const char* name;
    Any action;
    ShownDialog expected;
  };
  const Case cases[] = {
      {"file, nothing set", Any(ShowNativeFileDialog{}), {}},
      {"file, everything set",
       Any(full),
       {SDL_FILEDIALOG_OPENFILE, "/some/where/file.wav", "Pick", "Take", "Leave", {"Sounds", "wav;flac"}, true}},
      {"file, pattern only", Any(patternOnly), patternFilter},
      {"file, description only", Any(descriptionOnly), {}},
      {"save", Any(save), bare(SDL_FILEDIALOG_SAVEFILE)},
      {"file, invalid initial path", Any(invalidPath), bare(SDL_FILEDIALOG_OPENFILE, "")},
      {"folder, existing folder",
       Any(folderFull),
       {SDL_FILEDIALOG_OPENFOLDER, existing + "/", "Where", "Here", "No", {}, false}},
      {"folder, trailing slash", Any(slashed), bare(SDL_FILEDIALOG_OPENFOLDER, existing + "/")},
      {"folder, a file", Any(aFile), bare(SDL_FILEDIALOG_OPENFOLDER, "")},
      {"folder, missing", Any(missing), bare(SDL_FILEDIALOG_OPENFOLDER, "")},
      {"folder, no initial path", Any(ShowNativeFolderDialog{}), bare(SDL_FILEDIALOG_OPENFOLDER)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so that the size check below counts this case's dialog alone.
    starter.shown.clear();
    // The starter's default answer is a cancelled dialog, which counts as success.
    ASSERT_TRUE(runner().run(c.action, EntityId{0}));
    ASSERT_EQ(starter.shown.size(), 1u);
    const ShownDialog& shown = starter.shown.front();
    EXPECT_EQ(shown.type, c.expected.type);
    EXPECT_EQ(shown.location, c.expected.location);
    EXPECT_EQ(shown.title, c.expected.title);
    EXPECT_EQ(shown.accept, c.expected.accept);
    EXPECT_EQ(shown.cancel, c.expected.cancel);
    EXPECT_EQ(shown.filter, c.expected.filter);
    EXPECT_EQ(shown.many, c.expected.many);
  }
}

TEST_F(GuiActionTest, DialogOutcomes) {
  RecordingStarter starter;
  struct Case {
    const char* name;
    std::optional<std::vector<std::string>> entries;
    std::string files;   // what the file dialog gives, its paths joined by "|"
    std::string folder;  // what the folder dialog gives
  };
  // In the last case the backslash turns into a slash, and in "/c/./d/../two.wav" the "." drops
  // out and "d/.." cancels itself, leaving "/c/two.wav". The folder dialog gives the first entry
  // and ignores the rest.
  const Case cases[] = {
      {"failure", std::nullopt, "no portal", "no portal"},
      {"cancelled", std::vector<std::string>{}, "", ""},
      {"chosen", std::vector<std::string>{"/a/one.wav", "/b c/two.wav"}, "/a/one.wav|/b c/two.wav", "/a/one.wav"},
      {"normalised", std::vector<std::string>{"/z\\one.wav", "/c/./d/../two.wav", "/a/three.wav"},
       "/z/one.wav|/c/two.wav|/a/three.wav", "/z/one.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    starter.entries = c.entries;
    const Result<Array<Path>> files = runner().run(ShowNativeFileDialog{}, EntityId{0});
    // After a failure this holds the error text and the loop below has nothing to add, so one
    // string covers both outcomes.
    std::string joined = files ? "" : std::string(files.error().message());
    for (const Path& path : files ? *files : Array<Path>{}) {
      joined += (joined.empty() ? "" : "|") + std::string(path.text());
    }
    EXPECT_EQ(joined, c.files);
    const Result<Path> chosen = runner().run(ShowNativeFolderDialog{}, EntityId{0});
    EXPECT_EQ(chosen ? std::string(chosen->text()) : std::string(chosen.error().message()), c.folder);
    // Cancelling is no error: the folder dialog succeeds with an invalid Path, whose text is
    // empty.
    if (chosen && c.folder.empty()) {
      EXPECT_FALSE(chosen->valid()) << "cancelled: the empty Path";
    }
  }
}

TEST_F(GuiActionTest, OneDialogAtATime) {
  RecordingStarter starter;
  std::vector<std::string> refusals;
  // Runs inside the outer dialog's starter, so both nested actions find a dialog still open.
  starter.duringDialog = [&] {
    refusals.push_back(outcome(runner().run(ShowNativeFolderDialog{}, EntityId{0})));
    refusals.push_back(outcome(runner().run(ShowNativeFileDialog{}, EntityId{0})));
  };
  starter.entries = std::vector<std::string>{"/x"};
  // The refusals do not disturb the outer dialog, which still gets its answer.
  EXPECT_EQ(outcome(runner().run(ShowNativeFileDialog{}, EntityId{0})), "success");
  EXPECT_EQ(refusals, std::vector<std::string>(2, "Multiple file dialogs can not be open at the same time"));
  EXPECT_EQ(starter.shown.size(), 1u) << "the refused dialogs were not shown";

  // Without this reset the next dialogs would run the nested ones again.
  starter.duringDialog = nullptr;
  starter.entries = std::nullopt;
  EXPECT_EQ(outcome(runner().run(ShowNativeFolderDialog{}, EntityId{0})), "no portal");
  EXPECT_EQ(outcome(runner().run(ShowNativeFolderDialog{}, EntityId{0})), "no portal") << "opens again after a failure";
  // One dialog from the first part and the two that failed; the refused ones never reached the
  // starter.
  EXPECT_EQ(starter.shown.size(), 3u);
}

// The answer of a portal dialog: SDL delivers it on the main thread while that one handles events.
struct LateAnswer {
  SDL_DialogFileCallback callback = nullptr;
  void* userdata = nullptr;
};

// Runs on the main thread from SDL's queue. The payload is a local of the test, which stays alive
// because the action waits for this answer.
void SDLCALL deliverLateAnswer(void* payload) {
  auto* late = static_cast<LateAnswer*>(payload);
  answer(late->callback, late->userdata, std::vector<std::string>{"/portal/choice"});
}

TEST_F(GuiActionTest, AnAnswerThatNeedsEventsArrivesWhileTheMainThreadWaits) {
  // The video subsystem also brings up SDL's events, and pumping those is what runs queued
  // main-thread calls.
  ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
  LateAnswer late;
  const gui::detail::ScopedNativeDialogStarter starter(
      [&](SDL_FileDialogType, SDL_DialogFileCallback callback, void* userdata, SDL_PropertiesID) {
        // Filled in before the thread starts, so the queued call finds both values.
        late = {callback, userdata};
        // Queued from another thread, it runs only when the main thread pumps events.
        std::thread([&] { SDL_RunOnMainThread(&deliverLateAnswer, &late, false); }).join();
      });
  // Nothing in the test pumps events, so this returns only if the waiting action does so itself.
  const Result<Path> chosen = runner().run(ShowNativeFolderDialog{}, EntityId{0});
  ASSERT_TRUE(chosen) << chosen.error().message();
  EXPECT_EQ(*chosen, Path("/portal/choice"));
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(GuiActionTest, ADialogStartedFromAWorkerIsShownOnTheMainThread) {
  testing::bindRunNested();
  ASSERT_TRUE(host().system().start());
  RecordingStarter starter;
  starter.entries = std::vector<std::string>{"/from/worker"};
  const std::optional<Result<Any>> result = testing::runNestedOnWorker(host(), Any(ShowNativeFolderDialog{}));
  ASSERT_TRUE(result.has_value());
  ASSERT_TRUE(*result) << (*result).error().message();
  ASSERT_EQ(starter.threads.size(), 1u);
  // The starter noted the thread it was called on. Matching the test's own thread shows the worker
  // handed the dialog over.
  EXPECT_EQ(starter.threads.front(), std::this_thread::get_id());
}

// The callbacks as SDL calls them, with a heap-held share of the record as user data.
template <typename T>
std::shared_ptr<gui::detail::NativeDialogResult<T>> answered(SDL_DialogFileCallback callback,
                                                            const std::optional<std::vector<std::string>>& entries) {
  auto record = std::make_shared<gui::detail::NativeDialogResult<T>>();
  // The callback is handed a share of its own, which is not deleted here. `record` is a second
  // share, so the caller can read the result whatever the callback does with the first.
  answer(callback, new std::shared_ptr<gui::detail::NativeDialogResult<T>>(record), entries);
  return record;
}

TEST(NativeDialogCallbackTest, TheCallbacksFillTheRecord) {
  using gui::detail::onNativeFileDialogResult;
  using gui::detail::onNativeFolderDialogResult;
  struct Case {
    const char* name;
    std::optional<std::vector<std::string>> entries;
    std::string files;   // the file dialog's paths joined by "|", or its error
    std::string folder;  // the folder dialog's path, or its error
  };
  const Case cases[] = {
      {"failure: SDL's error text", std::nullopt, "no portal", "no portal"},
      {"cancelled", std::vector<std::string>{}, "", ""},
      {"three chosen", std::vector<std::string>{"/a/1.wav", "/b/2.wav", "/c d/3.wav"}, "/a/1.wav|/b/2.wav|/c d/3.wav",
       "/a/1.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto files = answered<Array<Path>>(&onNativeFileDialogResult, c.entries);
    // The done flag is checked ahead of the value, which is only there once an answer has been
    // written.
    ASSERT_TRUE(files->isDone.load());
    ASSERT_TRUE(files->value.has_value());
    // The value is an optional Result: one star reaches the Result, two reach the paths.
    std::string joined = *files->value ? "" : std::string(files->value->error().message());
    for (const Path& path : *files->value ? **files->value : Array<Path>{}) {
      joined += (joined.empty() ? "" : "|") + std::string(path.text());
    }
    EXPECT_EQ(joined, c.files);
    const auto folder = answered<Path>(&onNativeFolderDialogResult, c.entries);
    ASSERT_TRUE(folder->isDone.load());
    const Result<Path>& chosen = *folder->value;
    EXPECT_EQ(chosen ? std::string(chosen->text()) : std::string(chosen.error().message()), c.folder);
  }
}

TEST(NativeDialogCallbackDeathTest, ASecondAnswerIsAProgrammingError) {
  // The statement runs in a child process and the pattern is matched against its stderr, so
  // assertions are sent there first. The first answer marks the record done; the second brings a
  // new share of the same record and trips the assertion.
  EXPECT_EXIT(
      {
        fyrne::testing::reportAssertionsToStderr();
        auto record = answered<Path>(&gui::detail::onNativeFolderDialogResult, std::vector<std::string>{"/x"});
        answer(&gui::detail::onNativeFolderDialogResult, new std::shared_ptr<gui::detail::FolderDialogResult>(record),
               std::vector<std::string>{"/y"});
      },
      ::testing::ExitedWithCode(1), "!result->isDone");
}

TEST(NativeDialogCallbackTest, AnAnswerAfterTheActionGaveUpWritesIntoTheSharedRecord) {
  SDL_DialogFileCallback callback = nullptr;
  void* userdata = nullptr;
  std::atomic<bool> shown{false};
  // This starter never answers. It keeps the callback and user data for the test to use later.
  const gui::detail::ScopedNativeDialogStarter starter(
      [&](SDL_FileDialogType, SDL_DialogFileCallback dialogCallback, void* data, SDL_PropertiesID) {
        callback = dialogCallback;
        userdata = data;
        // Set last, when the callback and user data are stored. It flips the predicate passed to
        // showNativeDialog from true to false, and false is what cancels the wait.
        shown = true;
      });
  // The action is canceled while the dialog is open; it stops waiting at once.
  const Result<Path> chosen = gui::detail::showNativeDialog<Path>(
      SDL_FILEDIALOG_OPENFOLDER, 0, &gui::detail::onNativeFolderDialogResult, [&] { return !shown.load(); });
  ASSERT_FALSE(chosen);
  EXPECT_EQ(chosen.error().message(), "Action was canceled");
  // Shows that the dialog was really started; a cancel before that would leave this null.
  ASSERT_NE(userdata, nullptr);
  // SDL answers later from a thread of its own; the record it writes is still alive.
  std::thread([&] { answer(callback, userdata, std::vector<std::string>{"/late/choice"}); }).join();
}

TEST(NativeDialogCallbackTest, TheMainThreadCallbackRunsOnTheMainThread) {
  ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
  ASSERT_TRUE(SDL_IsMainThread());
  std::atomic<bool> ran{false};
  std::thread::id ranOn;
  // SDL passes user data as a plain void pointer, so the address of this const function goes
  // through a const_cast below.
  const std::function<void()> function = [&] {
    ranOn = std::this_thread::get_id();
    ran = true;
  };
  // Ends the pumping loop. The worker sets it once SDL_RunOnMainThread returns, whether or not
  // that call succeeded, so a failure cannot hang the test.
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    EXPECT_FALSE(SDL_IsMainThread());
    // The true makes the worker wait until the function has run. The main thread therefore has to
    // pump events first and join afterwards; joining straight away would leave each waiting for
    // the other.
    EXPECT_TRUE(SDL_RunOnMainThread(&gui::detail::runOnMainThreadCallback,
                                    const_cast<std::function<void()>*>(&function), true));
    returned = true;
  });
  // SDL runs queued main-thread calls while the main thread handles events.
  while (!returned.load()) {
    SDL_PumpEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // `ranOn` is not atomic; it is read only after the worker has been joined.
  worker.join();
  EXPECT_TRUE(ran.load());
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace fyrne::gui
