/*
 * Checks the SDL back end against a live X server and SDL's own state: cursors, log forwarding,
 * the clipboard, window creation and the app metadata. Two clipboard tests open a second X
 * connection that plays another client, and pump SDL's events so that the clipboard's owner, in
 * the same thread, can react. The window tests compare what the back end reports with what SDL
 * says and count the open windows. The metadata tests need no back end object: each case edits a
 * full set of texts and expects either one message with nothing copied, or the texts published to
 * both SDL and the type database.
 */
#include <fyrne/AppMetadata.h>
#include <fyrne/Attributes.h>
#include <fyrne/TypeDb.h>
#include <fyrne/gfx/FilterParams.h>
#include <fyrne/gfx/sdl/SDLRenderBackend.h>
#include <fyrne/gui/NativeWindow.h>
#include <fyrne/gui/backend/SDLGuiBackend.h>

#include <SDL3/SDL_clipboard.h>
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_mouse.h>
#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_video.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/GpuFixture.h"
#include "support/LoggerCapture.h"
#include "support/RecordingRenderBackend.h"
#include "support/TypeDbFixture.h"
#include "support/XClipboardLock.h"

// Last: Xlib defines macros (None, Bool) that other headers use as names.
#include <X11/Xlib.h>
#include <X11/Xatom.h>

namespace fyrne::gui {
namespace {

using backend::SDLGuiBackend;

// The back end under the test set-up's Xvfb with SDL's video started; windows draw through an
// SDL render back end (device in debug mode).
class SDLGuiBackendTest : public fyrne::testing::TypeDbTest {
protected:
  void SetUp() override {
    TypeDbTest::SetUp();
    gfx::testing::keepVulkanDriverLoaded();
    bindCore();
    gfx::registerFilterParamsTypes();
    // Video has to be running before the render back end is set up and windows are made. A failed
    // assertion ends SetUp here with both pointers still null, and TearDown copes with that.
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
    m_render = std::make_shared<gfx::SDLRenderBackend>();
    Result<Nothing> initialized = m_render->init(true);
    ASSERT_TRUE(initialized) << initialized.error().message();
    backend = std::make_unique<SDLGuiBackend>();
    backend->setRenderBackend(m_render);
  }
  void TearDown() override {
    // The back end was given the render back end, so it goes first; the render back end is then
    // shut down while SDL's video still runs.
    backend.reset();
    // Null when SetUp stopped before creating it.
    if (m_render != nullptr) {
      m_render->shutdown();
    }
    m_render.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    TypeDbTest::TearDown();
  }

  static int openSdlWindows() {
    int count = 0;
    // SDL allocates the returned list and the caller frees it. Only the count, written on the way,
    // is wanted, and SDL_free accepts null.
    SDL_free(SDL_GetWindows(&count));
    return count;
  }

  std::unique_ptr<SDLGuiBackend> backend;

private:
  std::shared_ptr<gfx::SDLRenderBackend> m_render;
};

TEST_F(SDLGuiBackendTest, CursorsAreMadeOncePerShapeAndOddShapesShowTheArrow) {
  ASSERT_TRUE(backend->setMouseCursor(MouseCursor::kWait));
  SDL_Cursor* wait = SDL_GetCursor();
  ASSERT_TRUE(backend->setMouseCursor(MouseCursor::kWait));
  // Equal pointers show that the second request made no new cursor.
  EXPECT_EQ(SDL_GetCursor(), wait) << "the cached cursor is set again";

  ASSERT_TRUE(backend->setMouseCursor(MouseCursor::kDefault));
  SDL_Cursor* arrow = SDL_GetCursor();
  EXPECT_NE(arrow, wait);
  // One shape that means no cursor and one value outside the table; both fall back to the arrow.
  for (const MouseCursor odd : {MouseCursor::kNone, static_cast<MouseCursor>(25)}) {
    SCOPED_TRACE(static_cast<int>(odd));
    // Moves away from the arrow in each round; otherwise a call that did nothing would pass as
    // well.
    ASSERT_TRUE(backend->setMouseCursor(MouseCursor::kWait));
    ASSERT_TRUE(backend->setMouseCursor(odd));
    EXPECT_EQ(SDL_GetCursor(), arrow);
  }
}

TEST_F(SDLGuiBackendTest, SdlLogLinesKeepTheirTextAtTheLevelOfTheirPriority) {
  testing::LoggerCapture log("gui.backend.sdl");
  // The last two priorities, 0 and 42, are outside the named ones and must still be logged, at
  // debug level.
  const std::vector<std::pair<int, std::string>> cases = {
      {SDL_LOG_PRIORITY_TRACE, "debug"}, {SDL_LOG_PRIORITY_VERBOSE, "debug"}, {SDL_LOG_PRIORITY_DEBUG, "debug"},
      {SDL_LOG_PRIORITY_INFO, "info"},   {SDL_LOG_PRIORITY_WARN, "warning"},  {SDL_LOG_PRIORITY_ERROR, "error"},
      {SDL_LOG_PRIORITY_CRITICAL, "critical"}, {0, "debug"},               {42, "debug"}};
  std::vector<std::string> expected;
  for (const auto& [priority, level] : cases) {
    // The braces would be eaten or cause an error if the text were used as a format string, so
    // they must come out unchanged.
    const std::string text = "line {} " + std::to_string(priority);
    SDLGuiBackend::forwardSdlLog(nullptr, SDL_LOG_CATEGORY_APPLICATION, static_cast<SDL_LogPriority>(priority),
                                 text.c_str());
    expected.push_back(level + "|" + text);
  }
  // A null message must add no line, which is why expected is not extended for it.
  SDLGuiBackend::forwardSdlLog(nullptr, SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_ERROR, nullptr);
  EXPECT_EQ(log.lines(), expected);
}

TEST_F(SDLGuiBackendTest, ClipboardTextGoesThereAndBack) {
  // The clipboard belongs to the X server and is shared by its clients, so the lock is held for
  // the whole test.
  const testing::XClipboardLock clipboard;
  ASSERT_TRUE(SDL_ClearClipboardData());
  // An empty clipboard is reported as no value, not as an empty string.
  EXPECT_EQ(backend->clipboardText(), std::nullopt);
  ASSERT_TRUE(backend->setClipboardText("copied {} text"));
  EXPECT_EQ(backend->clipboardText(), std::optional<std::string>("copied {} text"));
}

// A client may ask for the clipboard and close its window before the answer; writing the answer
// then fails with BadWindow, which must not end the process that owns the clipboard.
TEST_F(SDLGuiBackendTest, AClipboardRequestorThatVanishesLeavesTheOwnerRunning) {
  const testing::XClipboardLock clipboard;
  // Hidden, because it is needed only to get at the X connection that SDL itself uses.
  SDL_Window* window = SDL_CreateWindow("clipboard owner", 10, 10, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  auto* ownDisplay = static_cast<::Display*>(
      SDL_GetPointerProperty(SDL_GetWindowProperties(window), SDL_PROP_WINDOW_X11_DISPLAY_POINTER, nullptr));
  ASSERT_NE(ownDisplay, nullptr);
  ASSERT_TRUE(backend->setClipboardText("owned here"));
  XSync(ownDisplay, False);  // the server knows the owner before the other client asks

  ::Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  const ::Window requestor = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
  // The server passes this request on to the clipboard's owner, which is SDL in this process.
  XConvertSelection(other, XInternAtom(other, "CLIPBOARD", False), XInternAtom(other, "UTF8_STRING", False),
                    XInternAtom(other, "FYRNE_TEST_PASTE", False), requestor, CurrentTime);
  // The server handles one connection's requests in order, so the owner's request is already on
  // its way when the window goes. The sync below makes sure the window is gone before SDL starts
  // pumping.
  XDestroyWindow(other, requestor);
  XSync(other, False);
  XCloseDisplay(other);

  // SDL answers while it pumps events; the round trip brings the server's error back here.
  for (int i = 0; i < 5; ++i) {
    SDL_PumpEvents();
  }
  // Without an error handler of its own, Xlib ends the process on an error such as BadWindow, so
  // reaching the next line is part of the test.
  XSync(ownDisplay, False);
  EXPECT_EQ(backend->clipboardText(), std::optional<std::string>("owned here"));
  SDL_DestroyWindow(window);
}

// Notices about the clipboard can reach the owner late: that another client took it (a clear), or
// the list of another client's formats, asked for when that client took it. If this process has
// taken the clipboard back since, neither may drop the data just set, nor leave the owner serving
// freed data to the next client that pastes.
TEST_F(SDLGuiBackendTest, LateClipboardNoticesKeepTheDataSetSince) {
  const testing::XClipboardLock clipboard;
  const std::unique_ptr<SDL_Window, decltype(&SDL_DestroyWindow)> window(
      SDL_CreateWindow("clipboard owner", 10, 10, SDL_WINDOW_HIDDEN), &SDL_DestroyWindow);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  auto* ownDisplay = static_cast<::Display*>(
      SDL_GetPointerProperty(SDL_GetWindowProperties(window.get()), SDL_PROP_WINDOW_X11_DISPLAY_POINTER, nullptr));
  ASSERT_NE(ownDisplay, nullptr);
  const std::unique_ptr<::Display, decltype(&XCloseDisplay)> other(XOpenDisplay(nullptr), &XCloseDisplay);
  ASSERT_NE(other, nullptr);
  // Atoms are the same for every client of a server, so those interned here also match what SDL's
  // connection uses.
  const Atom clipboardAtom = XInternAtom(other.get(), "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(other.get(), "UTF8_STRING", False);
  const Atom formats = XInternAtom(other.get(), "SDL_FORMATS", False);
  const Atom pasted = XInternAtom(other.get(), "FYRNE_TEST_PASTE", False);

  for (const int notice : {SelectionClear, SelectionNotify}) {
    SCOPED_TRACE(notice == SelectionClear ? "a late clear" : "a late list of formats");
    // Set again in each round, so that the notice that follows is older news than this ownership.
    ASSERT_TRUE(backend->setClipboardText("owned here"));
    XSync(ownDisplay, False);
    // Asked over the other connection, so the sync above is needed for the server to know the new
    // owner by now.
    const ::Window owner = XGetSelectionOwner(other.get(), clipboardAtom);
    ASSERT_NE(owner, None);
    XEvent late{};
    if (notice == SelectionClear) {
      late.xselectionclear.type = SelectionClear;
      late.xselectionclear.window = owner;
      late.xselectionclear.selection = clipboardAtom;
      late.xselectionclear.time = CurrentTime;
    } else {
      // The answer as the other client gives it: its formats in the property asked for.
      XChangeProperty(other.get(), owner, formats, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&utf8), 1);
      // The property is written before the event that announces it, since the owner may read it as
      // soon as the event arrives.
      late.xselection.type = SelectionNotify;
      late.xselection.requestor = owner;
      late.xselection.selection = clipboardAtom;
      late.xselection.target = XInternAtom(other.get(), "TARGETS", False);
      late.xselection.property = formats;
      late.xselection.time = CurrentTime;
    }
    // With an empty event mask the server delivers the event to the client that created the
    // window, here SDL's connection.
    XSendEvent(other.get(), owner, False, NoEventMask, &late);
    // The events must have reached the server before SDL pumps, or the rounds below could pass
    // without seeing them.
    XSync(other.get(), False);
    for (int i = 0; i < 5; ++i) {
      SDL_PumpEvents();
    }
    EXPECT_EQ(backend->clipboardText(), std::optional<std::string>("owned here"));

    // Another client pastes: the owner answers while it pumps events.
    const ::Window requestor = XCreateSimpleWindow(other.get(), DefaultRootWindow(other.get()), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(other.get(), clipboardAtom, utf8, pasted, requestor, CurrentTime);
    XFlush(other.get());
    XEvent answer{};
    bool answered = false;
    // Owner and requestor share this thread, so a blocking wait would never end. Each round lets
    // SDL answer, syncs the other connection and looks without waiting; at 10 ms a round, 500
    // rounds allow about five seconds.
    for (int i = 0; i < 500 && !answered; ++i) {
      SDL_PumpEvents();
      XSync(other.get(), False);
      answered = XCheckTypedWindowEvent(other.get(), requestor, SelectionNotify, &answer) == True;
      if (!answered) {
        SDL_Delay(10);
      }
    }
    std::string text;
    // A refused request is answered with property None, which leaves the text empty and fails the
    // comparison below.
    if (answered && answer.xselection.property == pasted) {
      Atom type = None;
      int format = 0;
      unsigned long count = 0;
      unsigned long left = 0;
      unsigned char* bytes = nullptr;
      // The length is given in units of 32 bits, so 1024 allows 4096 bytes, far more than the text
      // needs.
      if (XGetWindowProperty(other.get(), requestor, pasted, 0, 1024, False, utf8, &type, &format, &count, &left,
                             &bytes) == Success &&
          bytes != nullptr) {
        // UTF8_STRING data comes in 8-bit items, so count is the length in bytes.
        text.assign(reinterpret_cast<const char*>(bytes), count);
        XFree(bytes);
      }
    }
    XDestroyWindow(other.get(), requestor);
    EXPECT_TRUE(answered);
    EXPECT_EQ(text, "owned here") << "what the other client pasted";
  }
}

TEST_F(SDLGuiBackendTest, WindowsArePlacedBySdlUnlessAPositionIsGiven) {
  // A window made by SDL alone gives the position to expect when the options name none.
  SDL_Window* plain = SDL_CreateWindow("placed by SDL", 200, 100, 0);
  ASSERT_NE(plain, nullptr) << SDL_GetError();
  // Window managers place windows asynchronously; without the sync the position read next could be
  // a passing one.
  SDL_SyncWindow(plain);
  int sdlX = 0;
  int sdlY = 0;
  SDL_GetWindowPosition(plain, &sdlX, &sdlY);
  SDL_DestroyWindow(plain);

  WindowOptions options;
  options.size = {200, 100};
  // Zero width and a height of 300: the test needs a minimum with just one dimension set.
  options.minSize = {0, 300};
  Result<std::shared_ptr<NativeWindow>> unplaced = backend->createWindow("unplaced", options);
  ASSERT_TRUE(unplaced) << unplaced.error().message();
  // An explicit (0, 0) must count as a position and not be taken for an absent one.
  options.position = gfx::Vector2<int>{0, 0};
  options.minSize = {};
  Result<std::shared_ptr<NativeWindow>> placed = backend->createWindow("placed", options);
  ASSERT_TRUE(placed) << placed.error().message();
  for (const auto* window : {unplaced->get(), placed->get()}) {
    SDL_SyncWindow(SDL_GetWindowFromID(window->windowId()));
  }
  EXPECT_EQ((*unplaced)->position(), (gfx::Vector2<int>{sdlX, sdlY}));
  EXPECT_EQ((*placed)->position(), (gfx::Vector2<int>{0, 0}));
  EXPECT_EQ((*unplaced)->title(), "unplaced");
  EXPECT_NE(SDL_GetWindowFlags(SDL_GetWindowFromID((*placed)->windowId())) & SDL_WINDOW_HIGH_PIXEL_DENSITY, 0U);

  // Started at -1 so that values SDL failed to write cannot pass for the expected 0.
  int minWidth = -1;
  int minHeight = -1;
  SDL_GetWindowMinimumSize(SDL_GetWindowFromID((*unplaced)->windowId()), &minWidth, &minHeight);
  EXPECT_EQ(minWidth, 0);
  EXPECT_EQ(minHeight, 300) << "a minimum with one dimension 0 is still applied";
}

TEST_F(SDLGuiBackendTest, AWindowWithoutRenderContextIsNotLeftOpen) {
  // Its contexts all fail with "Not supported".
  backend->setRenderBackend(std::make_shared<gfx::testing::RecordingRenderBackend>());
  WindowOptions options;
  options.size = {200, 100};
  Result<std::shared_ptr<NativeWindow>> made = backend->createWindow("no context", options);
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().message(), "Failed to create render context for SDL window: Not supported");
  // The failure comes after the SDL window exists, so the count shows that the error path
  // destroyed it again.
  EXPECT_EQ(openSdlWindows(), 0);
}

TEST_F(SDLGuiBackendTest, PopupWindowsNeedAParentSdlKnows) {
  WindowOptions options;
  options.size = {200, 100};
  Result<std::shared_ptr<NativeWindow>> parent = backend->createWindow("parent", options);
  ASSERT_TRUE(parent) << parent.error().message();
  Result<std::shared_ptr<NativeWindow>> popup = backend->createChildWindow(**parent, {{10, 20}, {50, 40}});
  ASSERT_TRUE(popup) << popup.error().message();
  EXPECT_NE(SDL_GetWindowFlags(SDL_GetWindowFromID((*popup)->windowId())) & SDL_WINDOW_POPUP_MENU, 0U);
  EXPECT_EQ(openSdlWindows(), 2);

  // Releases the popup before its parent. The parent's object then stays alive with its SDL window
  // destroyed, so the next call still gets a valid reference and must answer with an error.
  popup->reset();
  (*parent)->destroy();
  Result<std::shared_ptr<NativeWindow>> orphan = backend->createChildWindow(**parent, {{10, 20}, {50, 40}});
  ASSERT_FALSE(orphan);
  EXPECT_EQ(orphan.error().message(), "Parent window is null");
}

// The metadata's six entries, in the order they are checked.
const std::vector<std::pair<std::uint32_t, const char*>>& metadataEntries() {
  // Ties each metadata key to the SDL property that must carry the same text. The test walks the
  // list to check the published values, and allMissing walks it to blank them.
  static const std::vector<std::pair<std::uint32_t, const char*>> entries = {
      {kAppNameString, SDL_PROP_APP_METADATA_NAME_STRING},
      {kAppVersionString, SDL_PROP_APP_METADATA_VERSION_STRING},
      {kAppBundleString, SDL_PROP_APP_METADATA_IDENTIFIER_STRING},
      {kAppCreatorString, SDL_PROP_APP_METADATA_CREATOR_STRING},
      {kAppCopyrightString, SDL_PROP_APP_METADATA_COPYRIGHT_STRING},
      {kAppUrlString, SDL_PROP_APP_METADATA_URL_STRING}};
  return entries;
}

struct MetadataCase {
  std::string name;
  // Laid over a complete, valid set, so a case names just what differs.
  std::map<std::uint32_t, std::string> changes;  // an empty text leaves the entry out
  std::string expected;                          // "success" or the message
};

// Built on the type database fixture alone, since checking metadata needs neither video nor a
// render back end.
class AppMetadataTest : public fyrne::testing::TypeDbTest, public ::testing::WithParamInterface<MetadataCase> {};

TEST_P(AppMetadataTest, EntriesAreCheckedThenPublished) {
  bindCore();
  std::map<std::uint32_t, std::string> texts = {
      {kAppNameString, "Doravin"},          {kAppVersionString, "2.0.2"},
      {kAppBundleString, "com.example.doravin"}, {kAppCreatorString, "Brenthaval"},
      {kAppCopyrightString, "(c) Brenthaval"}, {kAppUrlString, "https://example.com/doravin"}};
  for (const auto& [key, text] : GetParam().changes) {
    texts[key] = text;
  }
  Attributes metadata;
  for (const auto& [key, text] : texts) {
    // The entry is left out altogether, so the case tests a missing attribute and not an empty
    // one.
    if (!text.empty()) {
      metadata.set(key, Any(text));
    }
  }
  // bindCore may have left entries behind; with them gone, the emptiness check after a failure
  // means that nothing was copied.
  db().mutableMetaData().clear();
  Result<Nothing> set = SDLGuiBackend::setAppMetadata(metadata);
  // Folds success and failure into one text, so a wrong message and an unexpected success are both
  // shown by the same comparison.
  ASSERT_EQ(set ? std::string("success") : std::string(set.error().message()), GetParam().expected);
  if (!set) {
    // The checks must be finished before the first copy, even when the last entry is the one at
    // fault.
    EXPECT_TRUE(db().mutableMetaData().values().empty()) << "nothing is copied";
    return;
  }
  for (const auto& [key, property] : metadataEntries()) {
    SCOPED_TRACE(property);
    EXPECT_STREQ(SDL_GetAppMetadataProperty(property), texts[key].c_str());
    const std::optional<Any> stored = db().mutableMetaData().get(key);
    ASSERT_TRUE(stored);
    // Stops here if the value is of another type, as the next line dereferences the pointer.
    ASSERT_NE(stored->tryGet<std::string>(), nullptr);
    EXPECT_EQ(*stored->tryGet<std::string>(), texts[key]);
  }
}

// With everything absent, the message shows which entry is checked first: the NothingSet case
// expects the name's.
std::map<std::uint32_t, std::string> allMissing() {
  std::map<std::uint32_t, std::string> changes;
  for (const auto& entry : metadataEntries()) {
    changes[entry.first] = "";
  }
  return changes;
}

// Shared by the cases whose creator ends in a space or a period or contains a colon or a question
// mark, none of which Windows accepts in a folder name.
const char* const kPathMessage = "\"[App Creator]/[App Name]\" must form a portable relative path";

// The lambda turns each case's name into part of the test's name, so names must be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppMetadataTest,
    ::testing::Values(
        MetadataCase{"AllSix", {}, "success"},
        MetadataCase{"LettersOnly", {{kAppCreatorString, "Maker"}, {kAppNameString, "Tool"}}, "success"},
        MetadataCase{"NothingSet", allMissing(),
                     "App name is not defined in meta data. Make sure to set kAppNameString in your App module bind "
                     "function"},
        MetadataCase{"NoVersion", {{kAppVersionString, ""}},
                     "App version is not defined in meta data. Make sure to set kAppVersionString in your App module "
                     "bind function"},
        MetadataCase{"NoIdentifier", {{kAppBundleString, ""}},
                     "App identifier is not defined in meta data. Make sure to set kAppBundleString in your App "
                     "module bind function"},
        MetadataCase{"NoCreator", {{kAppCreatorString, ""}},
                     "App creator is not defined in meta data. Make sure to set kAppCreatorString in your App module "
                     "bind function"},
        MetadataCase{"NoCopyright", {{kAppCopyrightString, ""}},
                     "App copyright is not defined in meta data. Make sure to set kAppCopyrightString in your App "
                     "module bind function"},
        MetadataCase{"NoUrl", {{kAppUrlString, ""}},
                     "App URL is not defined in meta data. Make sure to set kAppUrlString in your App module bind "
                     "function"},
        MetadataCase{"CreatorEndsInSpace", {{kAppCreatorString, "Brenthaval "}}, kPathMessage},
        MetadataCase{"CreatorEndsInPeriod", {{kAppCreatorString, "Brenthaval."}}, kPathMessage},
        MetadataCase{"CreatorWithColon", {{kAppCreatorString, "Brent:haval"}}, kPathMessage},
        MetadataCase{"CreatorWithQuestionMark", {{kAppCreatorString, "Brent?haval"}}, kPathMessage}),
    [](const ::testing::TestParamInfo<MetadataCase>& tested) { return tested.param.name; });

}  // namespace
}  // namespace fyrne::gui
