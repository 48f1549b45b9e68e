#pragma once

#include <SDL3/SDL_dialog.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_keycode.h>
#include <SDL3/SDL_video.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/AppStatus.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Storage.h"
#include "fyrne/gfx/Image.h"
#include "fyrne/gfx/Rect.h"
#include "fyrne/gfx/sdl/RenderCounters.h"
#include "fyrne/gui/Element.h"
#include "fyrne/gui/PropId.h"
#include <fyrne/gui/PropOrDefault.h>
#include "backend/NativeDialogStarter.h"
#include "support/EnvironmentGuard.h"
#include "support/LogCapture.h"
#include "support/ScreenshotSeries.h"

namespace fyrne {
class System;
}

namespace qeth::program::testing {

class ProgramFolders;

// Drives the program in the test's own process, as a user meets it: SDL's four callbacks of the
// real program (appInit, then SDL's events into appEvent and appIterate frame after frame, appQuit
// at the end), the main window's element tree read to find what it shows, and SDL events pushed at
// the elements as a user's mouse and keyboard would send them. Waits run frames until a condition
// holds; nothing sleeps. One driver per test; main thread only.
//
// A test's steps, in short:
//
//   ProgramDriver driver(folders);             // the program's environment: the folders' variables
//   driver.prependPath(standIn.binFolder());   // more environment before start()
//   ASSERT_TRUE(driver.start());
//   ASSERT_TRUE(driver.waitUntil("the sign-in view", [&] { return driver.byId("signInView").isValid(); }));
//   driver.screenshot("sign-in");
//   driver.click(driver.byText("Work offline"));
//   ASSERT_TRUE(driver.waitUntil("offline", [&] { return driver.status() == app::AppStatus::kOffline; }));
//
// The environment is set in the test process while the driver lives and restored after it.
class ProgramDriver {
public:
  // Sets the program's environment: the variables of `folders` that point it at its private
  // folders and services (HOME, the XDG folders, the DORAVIN_ variables, the Vulkan loader's VK_
  // ones; LOCALAPPDATA unset).
  explicit ProgramDriver(const ProgramFolders& folders);
  ProgramDriver(const ProgramDriver&) = delete;
  ProgramDriver& operator=(const ProgramDriver&) = delete;
  // Stops a program that still runs.
  ~ProgramDriver();

  // Sets (or with no value unsets) a variable of the program's environment.
  void setEnvironment(const std::string& name, const std::optional<std::string>& value);
  // Puts `folder` first on PATH (where the program looks for the desktop's programs).
  void prependPath(const std::filesystem::path& folder);

  // Makes every later start() fail at once with `reason`, for a program whose services are missing.
  void refuseStarts(std::string reason) { m_refusal = std::move(reason); }
  // Runs appInit as the first instance and waits for the main window's first frames; false (with a
  // failure) when the program did not start.
  bool start(const std::vector<std::string>& arguments = {});
  // Runs appQuit (stopping the System) and ends SDL; nothing when the program is not running.
  void stop();
  bool running() const noexcept { return m_state != nullptr; }
  // What appIterate answered when the program ended by itself (a closed main window); none while
  // it runs.
  std::optional<SDL_AppResult> endResult() const noexcept { return m_endResult; }

  // ---- Frames and waits -------------------------------------------------------------------
  // One turn of SDL's loop: all queued SDL events to appEvent, then appIterate. False when the
  // program is not running or has just ended.
  bool frame();
  void frames(int count);
  // Runs frames until `condition` holds. False after `limit` (stretched like the other tests'
  // limits) or when the program ended first; the failure names `what` and carries the last log
  // lines and the file of a "failure" screenshot.
  bool waitUntil(std::string_view what, const std::function<bool()>& condition,
                 std::chrono::milliseconds limit = std::chrono::seconds(30));

  // Frames the main window drew since it opened; 0 while there is none.
  std::uint64_t framesDrawn() const;
  // The GUI clock (fyrne::gui::guiClockNow) when the main window's last frame was recorded,
  // before its presentation; 0 while there is none.
  double lastFrameTime() const;
  // Runs passes of the loop for `duration` of real time (each pass sleeps as the program's loop
  // does when nothing is due); the frames the main window drew meanwhile.
  std::uint64_t framesOver(std::chrono::milliseconds duration);
  // What the main window's last frame sent to the GPU: its passes and the pixels they drew
  // (all the window's for a frame drawn whole); none while there is no main window.
  std::optional<fyrne::gfx::RenderCounters> lastFrameCounters() const;
  // What the X server shows of the main window, read once it shows what its frames drew over
  // each other into layer 1 (or after 10 s), then the latest frame drawn again whole and read
  // back from layer 1; empty images while there is no main window.
  std::pair<fyrne::gfx::Image, fyrne::gfx::Image> shownAndDrawnWhole();
  // The main window's next frame is drawn whole, as after the window was exposed.
  void damageWholeWindow();

  // ---- The element tree of the main window ------------------------------------------------
  // The document's root; invalid while there is no main window.
  fyrne::gui::Element root() const;
  // The displayed element with this id; invalid when none shows.
  fyrne::gui::Element byId(std::string_view id) const;
  // The first element with this id below `within` (a card's or an entry's own parts, whose ids
  // repeat across the document), displayed or not: a list keeps its children that lie out of
  // view undisplayed. Invalid when there is none.
  static fyrne::gui::Element byId(std::string_view id, const fyrne::gui::Element& within);
  // The element's children in document order, displayed or not.
  static std::vector<fyrne::gui::Element> children(const fyrne::gui::Element& element);
  // The value of one of the element's props as it applies (its default when unset); none when
  // the prop holds another type.
  template <typename T>
  static std::optional<T> prop(const fyrne::gui::Element& element, fyrne::gui::PropId id) {
    const T* value = fyrne::gui::detail::propOrDefault(element, id).tryGet<T>();
    return value != nullptr ? std::optional<T>(*value) : std::nullopt;
  }
  // The displayed element whose "text" is exactly `text`, below `within` when that is valid.
  fyrne::gui::Element byText(std::string_view text, const fyrne::gui::Element& within = {}) const;
  // The texts of the displayed elements in document order, below `within` when that is valid.
  std::vector<std::string> texts(const fyrne::gui::Element& within = {}) const;
  // The element that has the focus; invalid when none.
  fyrne::gui::Element focused() const;
  // The element's border box in window coordinates.
  static fyrne::gfx::Rect<float> rect(const fyrne::gui::Element& element);
  // The element's "fillColor" as it applies (a document global resolved) as 0xRRGGBB; none when
  // it has no colour.
  static std::optional<std::uint32_t> fillColor(const fyrne::gui::Element& element);
  // A colour as the style document writes it ("#rrggbb", ...) as 0xRRGGBB; none when it is none.
  static std::optional<std::uint32_t> colorOf(std::string_view text);
  static std::string text(const fyrne::gui::Element& element);

  // ---- Input, queued on SDL's queue for the next frame ---------------------------------------
  // A motion to (x, y); (dx, dy) is the step it reports, which a drag moves by.
  void moveMouse(float x, float y, float dx = 0, float dy = 0);
  // Moves to the centre of the element's window rectangle, presses and releases the left button.
  void click(const fyrne::gui::Element& element);
  // The same for the displayed text element `text`; false (with a failure) when none shows.
  bool clickText(std::string_view text);
  // A turn of the wheel by `delta` notches over the element's centre (positive: away from the user).
  void scroll(const fyrne::gui::Element& element, float delta);
  // Presses and releases a key.
  void pressKey(SDL_Keycode key, SDL_Keymod modifiers = SDL_KMOD_NONE);
  // Types text as a keyboard's text input does.
  void typeText(std::string text);

  // ---- What the X server shows ---------------------------------------------------------------
  // The window's pixel at window coordinates as 0xRRGGBB; none when it cannot be read.
  std::optional<std::uint32_t> pixel(int x, int y) const;
  // Saves the next numbered screenshot of the test (`<NN>-<step>.png`); the file, or empty.
  std::filesystem::path screenshot(std::string_view step);
  // The same for an image read back from the GPU.
  std::filesystem::path screenshot(const fyrne::gfx::Image& image, std::string_view step);
  const std::filesystem::path& screenshotFolder() const noexcept { return m_screenshots.folder(); }

  // ---- The running program's data --------------------------------------------------------------
  fyrne::System& system();
  fyrne::Storage& storage();
  // The data root entity, which holds AppState, AppData and the application's records.
  fyrne::EntityId dataRoot();
  // The data root's AppState.status; kUnknown when there is none.
  app::AppStatus status();
  void setStatus(app::AppStatus status);
  // A copy of the entity's T, or none.
  template <typename T>
  std::optional<T> component(fyrne::EntityId entity) {
    auto stored = storage().get<T>(entity);
    return stored && stored->value() != nullptr ? std::optional<T>(*stored->value()) : std::nullopt;
  }
  template <typename T>
  bool assign(fyrne::EntityId entity, T value) {
    return storage().assignOrUpdate(entity, std::move(value)).hasValue();
  }

  // ---- Logs -------------------------------------------------------------------------------------
  // Every line the program's loggers wrote since the driver was made, as "[logger] text".
  std::vector<std::string> logLines() const;
  // The last `count` of them, one a line.
  std::string lastLogLines(std::size_t count = 40) const;
  // Whether one of them is `line` ("[app] text").
  bool logged(std::string_view line) const;

  // ---- Native dialogs -----------------------------------------------------------------------
  // The answer of the next file or folder dialog the program shows: the chosen paths, or none
  // for a cancelled dialog. A dialog without a prepared answer is cancelled.
  void answerNextDialog(std::optional<std::vector<std::string>> paths);
  // Makes every later dialog fail as on a desktop without a dialog program: SDL's error `reason`
  // and no answer.
  void failDialogs(std::string reason);
  // How many dialogs the program showed.
  int dialogsShown() const;

  // The main window of SDL; null while there is none.
  SDL_Window* sdlWindow() const;
  // Sets the main window to the size at the screen's corner (a window partly off the screen cannot
  // be read for a screenshot) and waits until its root is laid out at it, then five more frames.
  bool resizeWindow(int width, int height);

  // ---- More input, queued like the other -----------------------------------------------------
  // Presses (`down`) or releases the left button at window coordinates; `clicks` counts the
  // clicks of a multiple click (2 for the second press of a double click).
  void mouseButton(float x, float y, bool down, int clicks = 1);
  // Two clicks at the centre of the element's window rectangle, the second a double click.
  void doubleClick(const fyrne::gui::Element& element);
  // Presses the left button at `from`, moves to `to` in a few steps and releases it there, with
  // frames between the steps as a hand's drag spreads over them.
  void drag(float fromX, float fromY, float toX, float toY);

  // A colour prop of the element as it applies (as fillColor() reads "fillColor").
  static std::optional<std::uint32_t> colorProp(const fyrne::gui::Element& element, fyrne::gui::PropId id);

  // Calls `visit` with `from` and every displayed element below it, in document order; nothing
  // when `from` is invalid or not displayed.
  template <typename Visit>
  static void visitDisplayed(const fyrne::gui::Element& from, const Visit& visit) {
    if (!from.isValid() || !from.displayed()) {
      return;
    }
    visit(from);
    for (const fyrne::gui::Element child : from.domChildren()) {
      visitDisplayed(child, visit);
    }
  }

private:
  void push(SDL_Event& event);
  void answerDialog(SDL_DialogFileCallback callback, void* userdata);

  fyrne::vfs::test::EnvironmentGuard m_environment;
  app::testing::LogCapture m_log;
  ScreenshotSeries m_screenshots;
  void* m_state = nullptr;
  std::optional<SDL_AppResult> m_endResult;
  std::string m_refusal;
  std::deque<std::string> m_typedTexts;

  mutable std::mutex m_dialogMutex;
  std::deque<std::optional<std::vector<std::string>>> m_dialogAnswers;
  int m_dialogsShown = 0;
  std::optional<std::string> m_dialogFailure;
  fyrne::gui::detail::ScopedNativeDialogStarter m_dialogStarter;
};

}  // namespace qeth::program::testing
