/*
 * Runs the real program inside the test process and plays its user. start() calls the program's
 * SDL app callbacks as SDL would, and frame() hands the queued events to it and lets it iterate
 * once; the waits, multi-frame helpers and window screenshots are built on frame(). Input methods
 * push synthetic SDL events, which take effect only when a later frame drains the queue. Look-ups
 * walk the main window's document from the program state and come back empty while there is no
 * window. File dialogs are answered from a queue the test fills, and stop() or the destructor ends
 * the run so that another can start.
 */
#include "support/ProgramDriver.h"

#include <SDL3/SDL_error.h>
#include <SDL3/SDL_events.h>
#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_mouse.h>
#include <SDL3/SDL_properties.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <utility>

#include "app/AppModule.h"
#include "app/GuiController.h"
#include "app/model/AppState.h"
#include "fyrne/System.h"
#include "fyrne/TypeDb.h"
#include "fyrne/core/SingletonTag.h"
#include "fyrne/gfx/Color4.h"
#include "fyrne/gfx/ValueText.h"
#include "fyrne/gfx/sdl/SDLRenderContext.h"
#include "fyrne/gui/Document.h"
#include "fyrne/gui/backend/SDLNativeWindow.h"
#include "fyrne/gui/backend/SDLStandaloneSingletonInstance.h"
#include "dom/DomWindow.h"
#include "registry/FrameRequest.h"
#include "fyrne/gui/PropNames.h"
#include "main/Program.h"
#include "support/GpuFixture.h"
#include "support/ProgramRun.h"
#include "support/TimeScale.h"
#include "support/WindowScreenshot.h"

// Last: Xlib defines macros (None, Bool) that other headers use as names.
#include "support/XWindows.h"

namespace qeth::program::testing {
namespace {

using fyrne::gui::Element;

using fyrne::gui::detail::kProp;

// appInit() hands its state out as a void pointer, as SDL's app callbacks do; behind it is a
// Program.
Program* programOf(void* state) { return static_cast<Program*>(state); }

// Each link of the chain can be missing: the state before start() or after stop(), the host, the
// module, its controller, and the window itself once its weak pointer has expired. Callers
// therefore test the result for null. The shared pointer keeps the window alive while they use it.
std::shared_ptr<fyrne::gui::detail::DomWindow> mainWindowOf(void* state) {
  if (state == nullptr || programOf(state)->host == nullptr) {
    return nullptr;
  }
  fyrne::Result<app::AppModule*> module = programOf(state)->host->system().getModule<app::AppModule>();
  if (!module || *module == nullptr || (*module)->guiController() == nullptr) {
    return nullptr;
  }
  return (*module)->guiController()->mainWindow().lock();
}

// The render context of the main window; null while there is none.
fyrne::gfx::SDLRenderContext* mainRenderContextOf(void* state) {
  // The raw pointer does not keep the window alive, so it is fetched anew for each use and not
  // held across frames. The cast gives null for a native window that renders through another kind
  // of context.
  const std::shared_ptr<fyrne::gui::detail::DomWindow> window = mainWindowOf(state);
  return window != nullptr ? dynamic_cast<fyrne::gfx::SDLRenderContext*>(window->nativeWindow().renderContext())
                           : nullptr;
}

// Reads layer 1 back from the GPU. Without a texture for that layer the image stays empty and no
// failure is added; a texture that cannot be read fails the test but still returns.
fyrne::gfx::Image layer1Of(fyrne::gfx::SDLRenderContext& context) {
  fyrne::gfx::Image image;
  if (const auto texture = context.layerTexture({1})) {
    EXPECT_TRUE(context.backend().readTexture(*texture, image));
  }
  return image;
}

// The frames of the main window; none drawn while there is no main window.
fyrne::gui::detail::FrameTiming mainFrameTimingOf(void* state) {
  const std::shared_ptr<fyrne::gui::detail::DomWindow> window = mainWindowOf(state);
  return window != nullptr ? window->dom().registry().ctx().get<fyrne::gui::detail::FrameTiming>()
                           : fyrne::gui::detail::FrameTiming{};
}

// Clamps before scaling, so that values out of range cannot wrap in the byte: 1.2 gives 255 and
// -0.1 gives 0. Rounding is to the nearest, so 0.5 becomes 127.5 and then 128.
std::uint8_t toByte(float channel) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

// Packs the colour as 0xRRGGBB and drops alpha: (1, 0.5, 0) becomes 0xFF8000. Pixels and
// properties can so be compared as plain numbers.
std::uint32_t rgb(const fyrne::gfx::Color4<float>& color) {
  return (std::uint32_t{toByte(color.r)} << 16) | (std::uint32_t{toByte(color.g)} << 8) | toByte(color.b);
}

}  // namespace

// The dialog starter captures this driver, so the driver has to stay where it was built while
// dialogs can open.
ProgramDriver::ProgramDriver(const ProgramFolders& folders)
    : m_dialogStarter([this](SDL_FileDialogType, SDL_DialogFileCallback callback, void* userdata, SDL_PropertiesID) {
        answerDialog(callback, userdata);
      }) {
  m_environment.set("LOCALAPPDATA", std::nullopt);
  // Only names the program or its loaders read are taken over from the folders' environment;
  // rfind(prefix, 0) == 0 means "starts with". XDG_CONFIG_HOME passes, PATH does not: that one is
  // changed through prependPath().
  for (const auto& [name, value] : folders.environment()) {
    // VK_: the Vulkan loader's settings (a test's validation layer).
    if (name.rfind("XDG_", 0) == 0 || name.rfind("DORAVIN_", 0) == 0 || name.rfind("VK_", 0) == 0 || name == "HOME") {
      m_environment.set(name, value);
    }
  }
  // The requests go straight to the loopback servers.
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    m_environment.set(name, std::nullopt);
  }
}

ProgramDriver::~ProgramDriver() { stop(); }

void ProgramDriver::setEnvironment(const std::string& name, const std::optional<std::string>& value) {
  m_environment.set(name, value);
}

// With PATH "/usr/bin", the folder "/t/bin" gives "/t/bin:/usr/bin". Without a PATH the folder
// stands alone, with no colon after it, since an empty entry would mean the current directory. Of
// several calls, the last folder is searched first.
void ProgramDriver::prependPath(const std::filesystem::path& folder) {
  const char* path = std::getenv("PATH");
  m_environment.set("PATH", folder.string() + (path != nullptr ? ":" + std::string(path) : std::string()));
}

// Returns true once the main window can be read back. A false result has already added a test
// failure that says why, so callers need only stop.
bool ProgramDriver::start(const std::vector<std::string>& arguments) {
  if (running()) {
    ADD_FAILURE() << "the program runs already";
    return false;
  }
  if (!m_refusal.empty()) {
    ADD_FAILURE() << m_refusal;
    return false;
  }
  fyrne::gfx::testing::keepVulkanDriverLoaded();
  // Every start binds the program's types into an empty type database.
  fyrne::TypeDb::resetForTesting();
  // A result left from the last run would make frame() return false at once, and the new run would
  // never iterate.
  m_endResult.reset();
  std::vector<std::string> args{QETH_DORAVIN_EXECUTABLE};
  args.insert(args.end(), arguments.begin(), arguments.end());
  // The pointers are taken only after the last string is in place: growing the vector later would
  // move the strings and leave argv dangling. The strings outlive the appInit() call that reads
  // them.
  std::vector<char*> argv;
  for (std::string& argument : args) {
    argv.push_back(argument.data());
  }
  const SDL_AppResult started = appInit(&m_state, static_cast<int>(argv.size()), argv.data());
  if (started != SDL_APP_CONTINUE) {
    ADD_FAILURE() << "the program did not start as the first instance (" << static_cast<int>(started)
                  << "); log:\n" << lastLogLines();
    // A refused start still gets its appQuit() with whatever state appInit() left. Clearing the
    // state afterwards keeps stop() from quitting a second time.
    appQuit(m_state, started);
    m_state = nullptr;
    SDL_Quit();
    return false;
  }
  // The pixel has a value only once the X window exists and is viewable, so this waits for both,
  // iterating the program meanwhile.
  return waitUntil("the main window's first frame", [&] {
    SDL_Window* window = sdlWindow();
    return window != nullptr && pixel(0, 0).has_value();
  });
}

// Can be called repeatedly, and by the destructor after a test has stopped the program itself:
// without a state it does nothing. A program that ended on its own keeps its state until this
// call, and its own end result is what appQuit() receives; otherwise that is success.
void ProgramDriver::stop() {
  if (m_state == nullptr) {
    return;
  }
  // The state is cleared before appQuit() runs, so look-ups made from then on find no window
  // instead of one being torn down.
  appQuit(std::exchange(m_state, nullptr), m_endResult.value_or(SDL_APP_SUCCESS));
  SDL_Quit();
  fyrne::TypeDb::resetForTesting();
}

// False means that there is nothing to iterate or that this pass ended the program. The end result
// is kept, so later calls return false without touching the program again until the next start().
bool ProgramDriver::frame() {
  if (m_state == nullptr || m_endResult) {
    return false;
  }
  // Every queued event goes to the program in this frame. SDL_PollEvent would stop at the
  // end-of-poll marker that the last pass's wait for events (SDL_WaitEventTimeout) leaves at the
  // front of the queue, so what a test pushed since would wait for the frame after this one.
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_EVENT_FIRST, SDL_EVENT_LAST) > 0) {
    appEvent(m_state, &event);
  }
  const SDL_AppResult result = appIterate(m_state);
  if (result != SDL_APP_CONTINUE) {
    m_endResult = result;
    return false;
  }
  return true;
}

void ProgramDriver::frames(int count) {
  // A pass that draws nothing takes next to no time: each of the frames a test allows for work
  // (a dialog that opens, a result that arrives) lasts at least a display frame, as drawn ones do.
  constexpr auto kDisplayFrame = std::chrono::milliseconds(17);
  for (int i = 0; i < count; ++i) {
    const auto end = std::chrono::steady_clock::now() + kDisplayFrame;
    if (!frame()) {
      // An ended program has no more frames to give; the remaining count is dropped without a
      // failure.
      return;
    }
    std::this_thread::sleep_until(end);
  }
}

bool ProgramDriver::waitUntil(std::string_view what, const std::function<bool()>& condition,
                              std::chrono::milliseconds limit) {
  // The limit is stretched by the test's time scale, so a slow machine gets longer. The condition
  // is tested before the first frame, so one that already holds costs no frame.
  const auto deadline = std::chrono::steady_clock::now() + fyrne::testing::scaledLimit(limit);
  // A program that was stopped on purpose leaves the wait to the condition alone.
  const bool wasRunning = running();
  bool ended = false;
  while (!condition()) {
    // The condition comes before this check on each turn. It is thus tested once more after the
    // program's last pass or after the deadline, and a result that arrived just then still counts.
    if (std::chrono::steady_clock::now() > deadline || ended) {
      // The screenshot runs two frames of its own, so it is taken only of a program that can still
      // iterate.
      const std::filesystem::path shot = running() && !ended ? screenshot("failure") : std::filesystem::path();
      ADD_FAILURE() << (ended ? "The program ended while waiting for: " : "Timed out waiting for: ") << what
                    << "\nScreenshot: " << (shot.empty() ? std::string("none") : shot.string())
                    << "\nLast log lines:\n"
                    << lastLogLines();
      return false;
    }
    if (wasRunning) {
      // Iterating is what makes the awaited thing happen: events, timers and results are handled
      // in these passes, on this thread. A condition must therefore not block.
      ended = !frame();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  return true;
}

std::uint64_t ProgramDriver::framesDrawn() const { return mainFrameTimingOf(m_state).drawn; }

double ProgramDriver::lastFrameTime() const { return mainFrameTimingOf(m_state).lastFrame; }

// Counts frames drawn, not passes made: a pass without changes draws nothing, so an idle window
// can give 0 however many passes fit into the duration. It ends early when the program does.
std::uint64_t ProgramDriver::framesOver(std::chrono::milliseconds duration) {
  const std::uint64_t before = framesDrawn();
  const auto end = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < end && frame()) {
  }
  return framesDrawn() - before;
}

std::optional<fyrne::gfx::RenderCounters> ProgramDriver::lastFrameCounters() const {
  const fyrne::gfx::SDLRenderContext* context = mainRenderContextOf(m_state);
  return context != nullptr ? std::optional(context->renderCounters()) : std::nullopt;
}

// The first image is what the window shows, built up by the program's own redraws; the second is
// the same state drawn again in full. A difference between them points to a part that a partial
// redraw left stale. No pass of the program runs in between, so the document cannot change. Both
// images are empty without a render context.
std::pair<fyrne::gfx::Image, fyrne::gfx::Image> ProgramDriver::shownAndDrawnWhole() {
  fyrne::gfx::SDLRenderContext* context = mainRenderContextOf(m_state);
  if (context == nullptr) {
    return {};
  }
  // The window's last frame reaches the X server some time after its presentation.
  std::optional<fyrne::gfx::Image> shown = fyrne::gfx::testing::readWindowShowing(
      sdlWindow(), layer1Of(*context), fyrne::testing::scaledLimit(std::chrono::milliseconds(10000)));
  EXPECT_TRUE(shown) << "the main window cannot be read back";
  // This has to follow the read of the window: once the retained image is dropped, the next render
  // draws everything, and the picture under test would be gone.
  context->invalidateRetainedImage();
  const fyrne::Result<fyrne::Nothing> drawn = context->renderFrame();
  EXPECT_TRUE(drawn) << drawn.error().message();
  return {shown ? std::move(*shown) : fyrne::gfx::Image{}, layer1Of(*context)};
}

void ProgramDriver::damageWholeWindow() {
  if (const std::shared_ptr<fyrne::gui::detail::DomWindow> window = mainWindowOf(m_state)) {
    // Only asks for a frame; a later frame() draws it. Without a window nothing happens.
    fyrne::gui::detail::requestFrame(window->dom().registry());
  }
}

Element ProgramDriver::root() const {
  std::shared_ptr<fyrne::gui::detail::DomWindow> window = mainWindowOf(m_state);
  return window != nullptr ? window->document().root() : Element();
}

// The first match in document order wins; the walk goes on, but the guard keeps later ones from
// replacing it. Elements that are not displayed are not found, unlike in the overload with an
// element to search in.
Element ProgramDriver::byId(std::string_view id) const {
  Element found;
  visitDisplayed(root(), [&](const Element& element) {
    if (!found.isValid() && element.hasId() && element.id() == id) {
      found = element;
    }
  });
  return found;
}

Element ProgramDriver::byId(std::string_view id, const Element& within) {
  if (!within.isValid()) {
    return {};
  }
  // Depth first: a child is compared before its descendants, and its whole subtree before the next
  // sibling. The starting element itself is not compared, and there is no check that a match is
  // displayed.
  for (const Element child : within.domChildren()) {
    if (child.hasId() && child.id() == id) {
      return child;
    }
    if (Element found = byId(id, child); found.isValid()) {
      return found;
    }
  }
  return {};
}

std::vector<Element> ProgramDriver::children(const Element& element) {
  std::vector<Element> found;
  if (element.isValid()) {
    for (const Element child : element.domChildren()) {
      found.push_back(child);
    }
  }
  return found;
}

// The text must match in full, case and spaces included. An invalid element widens the search to
// the whole window, so a caller that means one part checks that part first.
Element ProgramDriver::byText(std::string_view wanted, const Element& within) const {
  Element found;
  visitDisplayed(within.isValid() ? within : root(), [&](const Element& element) {
    if (!found.isValid() && text(element) == wanted) {
      found = element;
    }
  });
  return found;
}

std::vector<std::string> ProgramDriver::texts(const Element& within) const {
  std::vector<std::string> shown;
  visitDisplayed(within.isValid() ? within : root(), [&](const Element& element) {
    if (std::string value = text(element); !value.empty()) {
      shown.push_back(std::move(value));
    }
  });
  return shown;
}

Element ProgramDriver::focused() const {
  // The focus chain runs from the root down: the last focused element in document order is its end.
  Element found;
  visitDisplayed(root(), [&](const Element& element) {
    if (element.focused()) {
      found = element;
    }
  });
  return found;
}

fyrne::gfx::Rect<float> ProgramDriver::rect(const Element& element) { return element.toScreen(element.getRect()); }

std::optional<std::uint32_t> ProgramDriver::fillColor(const Element& element) {
  return colorProp(element, kProp<"fillColor">);
}

std::optional<std::uint32_t> ProgramDriver::colorProp(const Element& element, fyrne::gui::PropId id) {
  const fyrne::Any& value = element.getProp(id);
  // Stays empty for a property that is unset, of another type, or a text that does not parse, so a
  // missing colour differs from black, which is 0.
  std::optional<fyrne::gfx::Color4<float>> color;
  if (const auto* stored = value.tryGet<fyrne::gfx::Color4<float>>()) {
    color = *stored;
  } else if (const auto* text = value.tryGet<std::string>()) {
    // A global of the style document holds its colour as written.
    color = fyrne::gfx::parseColor(*text);
  }
  return color ? std::optional<std::uint32_t>(rgb(*color)) : std::nullopt;
}

// Gives the same packed form as colorProp(), so a test can compare an element's colour with one
// written as text.
std::optional<std::uint32_t> ProgramDriver::colorOf(std::string_view text) {
  const std::optional<fyrne::gfx::Color4<float>> color = fyrne::gfx::parseColor(text);
  return color ? std::optional<std::uint32_t>(rgb(*color)) : std::nullopt;
}

// An element without a text property and one with an empty text both give an empty string.
std::string ProgramDriver::text(const Element& element) {
  const auto* value = element.getProp(kProp<"text">).tryGet<std::string>();
  return value != nullptr ? *value : std::string();
}

SDL_Window* ProgramDriver::sdlWindow() const {
  std::shared_ptr<fyrne::gui::detail::DomWindow> window = mainWindowOf(m_state);
  if (window == nullptr) {
    return nullptr;
  }
  auto* native = dynamic_cast<fyrne::gui::backend::SDLNativeWindow*>(&window->nativeWindow());
  return native != nullptr ? native->sdlWindow() : nullptr;
}

// Queues the event only. What it causes can be seen after the next frame(), not on return.
void ProgramDriver::push(SDL_Event& event) {
  if (!SDL_PushEvent(&event)) {
    ADD_FAILURE() << "SDL refused an event: " << SDL_GetError();
  }
}

void ProgramDriver::moveMouse(float x, float y, float dx, float dy) {
  SDL_Event event{};
  event.type = SDL_EVENT_MOUSE_MOTION;
  event.motion.windowID = SDL_GetWindowID(sdlWindow());
  event.motion.x = x;
  event.motion.y = y;
  event.motion.xrel = dx;
  event.motion.yrel = dy;
  push(event);
}

// Aims at the centre: a box at (100, 40) of 80 x 20 is clicked at (140, 50). The position is read
// now, so an element that still moves may be missed. Motion, press and release wait in the queue
// together and reach the program in one frame.
void ProgramDriver::click(const Element& element) {
  const fyrne::gfx::Rect<float> box = rect(element);
  const float x = box.xy.x + box.wh.x / 2;
  const float y = box.xy.y + box.wh.y / 2;
  moveMouse(x, y);
  mouseButton(x, y, true);
  mouseButton(x, y, false);
}

bool ProgramDriver::clickText(std::string_view wanted) {
  const Element element = byText(wanted);
  if (!element.isValid()) {
    ADD_FAILURE() << "No element shows \"" << wanted << "\"; shown:\n" << ::testing::PrintToString(texts());
    return false;
  }
  click(element);
  return true;
}

void ProgramDriver::scroll(const Element& element, float delta) {
  const fyrne::gfx::Rect<float> box = rect(element);
  const float x = box.xy.x + box.wh.x / 2;
  const float y = box.xy.y + box.wh.y / 2;
  // The pointer goes there first, so that the element under it is the one the wheel turns. A
  // positive delta scrolls as a wheel turned away from the user.
  moveMouse(x, y);
  SDL_Event event{};
  event.type = SDL_EVENT_MOUSE_WHEEL;
  event.wheel.windowID = SDL_GetWindowID(sdlWindow());
  event.wheel.y = delta;
  event.wheel.mouse_x = x;
  event.wheel.mouse_y = y;
  push(event);
}

void ProgramDriver::pressKey(SDL_Keycode key, SDL_Keymod modifiers) {
  // Press and release go out as a pair, so no key stays down. Key events carry no text: a field is
  // filled with typeText().
  for (const bool down : {true, false}) {
    SDL_Event event{};
    event.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
    event.key.windowID = SDL_GetWindowID(sdlWindow());
    event.key.key = key;
    event.key.scancode = SDL_GetScancodeFromKey(key, nullptr);
    event.key.mod = modifiers;
    event.key.down = down;
    push(event);
  }
}

void ProgramDriver::typeText(std::string text) {
  // SDL hands the pointer on as it is: the text lives as long as the driver.
  m_typedTexts.push_back(std::move(text));
  SDL_Event event{};
  event.type = SDL_EVENT_TEXT_INPUT;
  event.text.windowID = SDL_GetWindowID(sdlWindow());
  event.text.text = m_typedTexts.back().c_str();
  push(event);
}

std::optional<std::uint32_t> ProgramDriver::pixel(int x, int y) const {
  SDL_Window* window = sdlWindow();
  if (window == nullptr) {
    return std::nullopt;
  }
  const SDL_PropertiesID properties = SDL_GetWindowProperties(window);
  auto* display =
      static_cast<::Display*>(SDL_GetPointerProperty(properties, SDL_PROP_WINDOW_X11_DISPLAY_POINTER, nullptr));
  // Both handles are missing when SDL does not run on X11; the pixel then has no value.
  const auto xWindow = static_cast<::Window>(SDL_GetNumberProperty(properties, SDL_PROP_WINDOW_X11_WINDOW_NUMBER, 0));
  if (display == nullptr || xWindow == 0) {
    return std::nullopt;
  }
  // Waits until the X server has handled the requests sent so far, so the attributes and the pixel
  // are not older than they.
  XSync(display, False);
  XWindowAttributes attributes{};
  // An X window can be read only while it is viewable and only inside its bounds: at a width of
  // 800, x runs from 0 to 799.
  if (XGetWindowAttributes(display, xWindow, &attributes) == 0 || attributes.map_state != IsViewable ||
      x < 0 || y < 0 || x >= attributes.width || y >= attributes.height) {
    return std::nullopt;
  }
  return readPixel(display, xWindow, x, y);
}

// Moves the program on by two frames, so an animation or pending result may advance; the overload
// for an image saves what it is given and runs no frame.
std::filesystem::path ProgramDriver::screenshot(std::string_view step) {
  SDL_Window* window = sdlWindow();
  if (window == nullptr) {
    ADD_FAILURE() << "no window for the screenshot " << step;
    return {};
  }
  // What the last frame drew reaches the X server before it is read back.
  frames(2);
  std::filesystem::path file = m_screenshots.save(window, step);
  EXPECT_FALSE(file.empty()) << "the screenshot " << step << " was not saved";
  return file;
}

std::filesystem::path ProgramDriver::screenshot(const fyrne::gfx::Image& image, std::string_view step) {
  std::filesystem::path file = m_screenshots.save(image, step);
  EXPECT_FALSE(file.empty()) << "the screenshot " << step << " was not saved";
  return file;
}

fyrne::System& ProgramDriver::system() {
  EXPECT_NE(m_state, nullptr) << "the program is not running";
  return programOf(m_state)->host->system();
}

fyrne::Storage& ProgramDriver::storage() { return system().storage(); }

// The entity that carries the singleton tag; the program's state, such as AppState, is read from
// and assigned to it.
fyrne::EntityId ProgramDriver::dataRoot() { return storage().assure<fyrne::core::SingletonTag>().first; }

app::AppStatus ProgramDriver::status() {
  const std::optional<app::model::AppState> state = component<app::model::AppState>(dataRoot());
  return state ? state->status : app::AppStatus::kUnknown;
}

void ProgramDriver::setStatus(app::AppStatus status) {
  // Assigns the whole AppState, built from the status alone, rather than changing one field of the
  // present one.
  EXPECT_TRUE(assign(dataRoot(), app::model::AppState{status}));
}

std::vector<std::string> ProgramDriver::logLines() const {
  std::vector<std::string> lines;
  for (const app::testing::LogLine& line : m_log.lines()) {
    lines.push_back("[" + line.logger + "] " + line.text);
  }
  return lines;
}

std::string ProgramDriver::lastLogLines(std::size_t count) const {
  const std::vector<std::string> lines = logLines();
  std::string text;
  for (std::size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i) {
    text += lines[i] + "\n";
  }
  return text;
}

// Compares whole lines with their logger in front, as in "[name] text"; a part of a line does not
// match.
bool ProgramDriver::logged(std::string_view line) const {
  const std::vector<std::string> lines = logLines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Answers are used up in the order they were given, one per dialog. No value, like an empty queue,
// stands for a user who cancels.
void ProgramDriver::answerNextDialog(std::optional<std::vector<std::string>> paths) {
  const std::scoped_lock lock(m_dialogMutex);
  m_dialogAnswers.push_back(std::move(paths));
}

void ProgramDriver::failDialogs(std::string reason) {
  const std::scoped_lock lock(m_dialogMutex);
  // Holds for every later dialog, not just the next, and goes before queued answers, which stay in
  // the queue.
  m_dialogFailure = std::move(reason);
}

int ProgramDriver::dialogsShown() const {
  const std::scoped_lock lock(m_dialogMutex);
  return m_dialogsShown;
}

void ProgramDriver::answerDialog(SDL_DialogFileCallback callback, void* userdata) {
  std::optional<std::vector<std::string>> answer;
  {
    const std::scoped_lock lock(m_dialogMutex);
    // Counted before the answer is chosen, so failed and cancelled dialogs count too.
    ++m_dialogsShown;
    if (m_dialogFailure) {
      SDL_SetError("%s", m_dialogFailure->c_str());
      // SDL's dialog callback tells the outcomes apart by the list: a null list is an error, whose
      // text is in SDL_GetError(), while a list holding only the closing null is a cancelled
      // dialog.
      callback(userdata, nullptr, -1);
      return;
    }
    if (!m_dialogAnswers.empty()) {
      answer = std::move(m_dialogAnswers.front());
      m_dialogAnswers.pop_front();
    }
  }
  // The pointers refer to the strings in the local answer, so the list is valid only during the
  // callback, as SDL defines it. The -1 passed along says that no filter was chosen.
  std::vector<const char*> list;
  if (answer) {
    for (const std::string& path : *answer) {
      list.push_back(path.c_str());
    }
  }
  list.push_back(nullptr);
  callback(userdata, list.data(), -1);
}

bool ProgramDriver::resizeWindow(int width, int height) {
  // At the display's corner the window has the most room: on a screen 1920 wide, one of that width
  // fits only at x 0.
  SDL_SetWindowPosition(sdlWindow(), 0, 0);
  SDL_SetWindowSize(sdlWindow(), width, height);
  const bool resized = waitUntil("the window at " + std::to_string(width) + " x " + std::to_string(height), [&] {
    // The window system applies a size later, so the wait is for the document's root to have taken
    // it over exactly. The frames after it let the content settle in the new layout.
    const fyrne::gfx::Rect<float> box = rect(root());
    return box.wh.x == static_cast<float>(width) && box.wh.y == static_cast<float>(height);
  });
  frames(5);
  return resized;
}

void ProgramDriver::mouseButton(float x, float y, bool down, int clicks) {
  SDL_Event event{};
  event.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
  event.button.windowID = SDL_GetWindowID(sdlWindow());
  event.button.button = SDL_BUTTON_LEFT;
  event.button.down = down;
  // SDL counts quick clicks in a row here: 1 for a single click, 2 for the second press of a
  // double click.
  event.button.clicks = static_cast<Uint8>(clicks);
  event.button.x = x;
  event.button.y = y;
  push(event);
}

void ProgramDriver::doubleClick(const Element& element) {
  // Sends the sequence a real double click makes: a full single click, then a second press and
  // release with the count 2. The element sees the single click as well.
  click(element);
  const fyrne::gfx::Rect<float> box = rect(element);
  const float x = box.xy.x + box.wh.x / 2;
  const float y = box.xy.y + box.wh.y / 2;
  mouseButton(x, y, true, 2);
  mouseButton(x, y, false, 2);
}

// Moves in five equal steps: from x 100 to 200 the motions go to 120, 140, 160, 180 and 200, each
// with a delta of 20, so the deltas add up to the whole way.
void ProgramDriver::drag(float fromX, float fromY, float toX, float toY) {
  constexpr int kSteps = 5;
  moveMouse(fromX, fromY);
  // The frames between the parts put them into separate passes. Without them one frame would drain
  // the whole drag, and the GUI could not react to the press before the first motion.
  frames(2);
  mouseButton(fromX, fromY, true);
  frames(2);
  // Each motion carries its step as well: the GUI moves a drag by the motion's delta.
  float atX = fromX;
  float atY = fromY;
  for (int step = 1; step <= kSteps; ++step) {
    const float part = static_cast<float>(step) / kSteps;
    const float x = fromX + (toX - fromX) * part;
    const float y = fromY + (toY - fromY) * part;
    moveMouse(x, y, x - atX, y - atY);
    atX = x;
    atY = y;
    frames(2);
  }
  mouseButton(toX, toY, false);
  frames(2);
}

}  // namespace qeth::program::testing
