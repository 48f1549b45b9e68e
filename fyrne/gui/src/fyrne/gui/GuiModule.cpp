/*
 * Runs the GUI's windows for the main loop: it creates them, updates their DOMs, draws the frames
 * that are due and keeps window size and position in the storage. GuiModule forwards its
 * life-cycle calls to a Pimpl made in prepare(), which therefore has to come first. In each pass
 * update() flushes events, removes a closed window and saves the config on a timer, then
 * postUpdate() updates the DOMs again, renders and presents. Both work on m_windows and tell the
 * loop through requestPassAt() when they next need a pass.
 */
#include "fyrne/gui/GuiModule.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "fyrne/ActionRunner.h"
#include "fyrne/Assert.h"
#include "fyrne/DenseMap.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/EventListener.h"
#include "fyrne/EventManager.h"
#include "fyrne/Logger.h"
#include "fyrne/LoopSchedule.h"
#include "fyrne/ResourceManager.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"
#include "fyrne/gfx/FontRef.h"
#include "fyrne/gfx/RenderBackend.h"
#include "fyrne/gfx/RenderContext.h"
#include "fyrne/gfx/TextureRef.h"
#include "fyrne/gfx/Vector2Format.h"
#include "fyrne/gui/FrameworkRecords.h"
#include "fyrne/gui/GuiBackend.h"
#include "fyrne/gui/GuiClock.h"
#include "fyrne/gui/GuiTypes.h"
#include "fyrne/gui/NativeWindow.h"
#include "fyrne/gui/WindowState.h"
#include "fyrne/gui/actions/LoadGuiConfig.h"
#include "fyrne/gui/actions/SaveGuiConfig.h"
#include "backend/SDLPlatformQueries.h"
#include "dom/DomWindow.h"
#include "registry/FrameRequest.h"
#include "script/GuiScriptConversions.h"
#include "elements/ScrollBoxElement.h"
#include "elements/TableElement.h"
#include "fyrne/gui/events/AppQuitEvent.h"
#include "fyrne/script/ScriptModule.h"
#include "fyrne/script/actions/ScriptActions.h"
#include "fyrne/vfs/VfsModule.h"

namespace fyrne::gui {
namespace {

constexpr double kConfigSaveInterval = 30.0;
// Open windows one update drives; further ones wait for an update with room.
constexpr std::size_t kMaxUpdatedWindows = 16;
// The root element's property that holds the id of the window's WindowState entity. createWindow()
// writes it and saveWindowState() reads it back.
constexpr PropId kEntityProp = static_cast<PropId>(StringId{"entity"}.value);
// Frames per second where the display does not say.
constexpr double kDefaultRefreshRate = 60.0;

// Seconds between two frames of the window's display.
double frameInterval(const NativeWindow& window) {
  // A rate of 60 gives about 0.0167 seconds. Zero or a negative rate counts as unknown and takes
  // the default, which also keeps the division away from zero.
  const double rate = detail::sdlDisplayRefreshRate(window.displayId());
  return 1.0 / (rate > 0 ? rate : kDefaultRefreshRate);
}

}  // namespace

// The steady clock does not jump when the system time is set. Its starting point is arbitrary, so
// only differences between two readings mean something. Nanoseconds become seconds: 1500000000
// gives 1.5.
double GuiClock::fallback() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count()) * 1e-9;
}

// Holds the state and the work of the module. It is shared because the action hook and the unload
// callbacks keep weak pointers to it and can outlast it.
struct GuiModule::Pimpl : std::enable_shared_from_this<Pimpl> {
  Pimpl(const SystemContext& context, GuiBackend* backend)
      : m_context(context), m_guiBackend(backend), m_renderBackend(backend->renderBackend()) {}

  Result<Nothing> prepare();
  void start();
  void postStart();
  using WindowList = std::array<std::shared_ptr<detail::DomWindow>, kMaxUpdatedWindows>;
  // Flushes the events of the open windows and updates their DOMs, at most kMaxUpdatedWindows
  // of them (listed in `listed`, a fixed array that allocates nothing); the listed ones. With
  // `closed`, a closed window's id goes there and the windows left out are logged.
  std::span<const std::shared_ptr<detail::DomWindow>> updateWindows(WindowList& listed,
                                                                    std::optional<std::uint32_t>* closed);
  void update();
  void postUpdate();
  void shutdown();
  void saveGuiConfig(bool async);
  Result<Window> createWindow(const std::string& name, WindowOptions options);
  EntityId restoreWindowState(const std::string& name, WindowOptions& options);
  void saveWindowState(detail::DomWindow* window);
  int collectGarbage();
  void onQuit(const events::AppQuitEvent& event);
  // Asks the main loop for a pass by `time` on the GUI clock (infinity: none).
  void requestPassAt(double time) const;

  // Hands the value of every T that an entity of the main storage loses to `release` of the
  // render back end. The resource manager outlives the module: the callback sees it go.
  template <typename T>
  Result<Nothing> releaseOnUnload(void (gfx::RenderBackend::*release)(T)) {
    // The weak pointer does not keep the Pimpl alive; lock() holds it just for the call. Once it
    // is gone, the component is still read and checked but nothing is released.
    return m_context.resources->setUnloadCallback(
        typeInfo<T>().id, [weak = weak_from_this(), release](BasicEntityHandle<0> handle) {
          auto component = handle.get<T>();
          FYRNE_ASSERT(component && component->data().value() != nullptr, "the removed component is readable");
          if (std::shared_ptr<Pimpl> self = weak.lock()) {
            (self->m_renderBackend->*release)(*component->data().value());
          }
        });
  }

  const std::shared_ptr<spdlog::logger>& logger() const { return *m_context.logger; }

  SystemContext m_context;
  GuiBackend* m_guiBackend;
  // Taken from the GUI back end once, at construction; prepare() asserts that it is not null.
  gfx::RenderBackend* m_renderBackend;
  MouseCursor m_cursor = MouseCursor::kNone;  // what the back end shows; kNone forces the first update
  // Dense order is insertion order, but erasing moves the last window into the gap.
  DenseMap<std::uint32_t, std::shared_ptr<detail::DomWindow>> m_windows;
  // The first window created. This second reference keeps the object alive after update() has
  // erased the closed window from m_windows, so onQuit() can still ask whether it is valid.
  std::shared_ptr<detail::DomWindow> m_mainWindow;
  EventHandler<events::AppQuitEvent> m_quitHandler{[this](const events::AppQuitEvent& event) { onQuit(event); }};
  // Time on the GUI clock from which update() saves the config again. postStart() and each async
  // save set it to kConfigSaveInterval after the current time.
  double m_nextConfigSave = 0;
};

Result<Nothing> GuiModule::Pimpl::prepare() {
  FYRNE_ASSERT(m_renderBackend != nullptr);
  if (Result<Nothing> fonts = releaseOnUnload<gfx::FontRef>(&gfx::RenderBackend::releaseFont); !fonts) {
    return fonts;
  }
  if (Result<Nothing> textures = releaseOnUnload<gfx::TextureRef>(&gfx::RenderBackend::destroyTexture); !textures) {
    return textures;
  }
  std::weak_ptr<Pimpl> weak = weak_from_this();
  // While the Pimpl lives, the hook's answer comes from collectGarbage(); afterwards the incoming
  // result is passed through unchanged.
  return m_context.actionRunner->registerActionHook<script::actions::CollectGarbage>(
      [weak](ActionContext*, const script::actions::CollectGarbage&, int&& result) {
        std::shared_ptr<Pimpl> self = weak.lock();
        return self != nullptr ? self->collectGarbage() : result;
      });
}

// The event manager gets the address of the member handler, not a copy of it.
void GuiModule::Pimpl::start() { m_context.eventManager->connect<events::AppQuitEvent>(&m_quitHandler); }

// Quitting takes two steps. A first, non-final event is handed to an open main window, whose own
// listeners can then deal with it. Without such a window a final event is queued on the system's
// event manager, the one this handler listens to, so it comes back here and the isFinal test keeps
// it from being queued again.
void GuiModule::Pimpl::onQuit(const events::AppQuitEvent& event) {
  if (event.isFinal) {
    return;
  }
  // No window yet counts as a closed main window: the quit is final at once.
  if (m_mainWindow != nullptr && m_mainWindow->nativeWindow().isValid()) {
    m_mainWindow->eventManager().queueEvent(event);
    return;
  }
  events::AppQuitEvent final;
  final.isFinal = true;
  m_context.eventManager->queueEvent(final);
}

void GuiModule::Pimpl::postStart() {
  // A failed load is only logged at debug level and does not stop the start.
  Result<Nothing> loaded = m_context.actionRunner->run(actions::LoadGuiConfig{});
  if (loaded) {
    logger()->info("Loaded GUI config");
  } else {
    logger()->debug("Failed to load GUI config: {}", loaded.error().message());
  }
  m_nextConfigSave = guiClockNow() + kConfigSaveInterval;
}

std::span<const std::shared_ptr<detail::DomWindow>> GuiModule::Pimpl::updateWindows(
    WindowList& listed, std::optional<std::uint32_t>* closed) {
  std::size_t count = 0;
  // The windows are listed first and worked on afterwards. Event handlers thus run when the walk
  // over m_windows is over, and one that adds a window cannot disturb it. The shared pointers in
  // the list keep the windows alive meanwhile.
  for (const auto& [id, window] : m_windows) {
    if (!window->nativeWindow().isValid()) {
      // A later closed window overwrites an earlier one: if 3 and 5 are both closed and 5 comes
      // later in the map, 5 is reported now and 3 in a following update.
      if (closed != nullptr) {
        *closed = id;
      }
    } else if (count < listed.size()) {
      listed[count++] = window;
    } else if (closed != nullptr) {
      logger()->debug("Skipping window {} in this update: more than {} open windows", id, kMaxUpdatedWindows);
    }
  }
  const auto windows = std::span<const std::shared_ptr<detail::DomWindow>>(listed.data(), count);
  for (const auto& window : windows) {
    // Events go first, so that what their handlers change is already part of this DOM update.
    window->eventManager().flush();
    window->dom().update();
  }
  return windows;
}

void GuiModule::Pimpl::update() {
  // Before the first window there is nothing to update, and no periodic config save takes place
  // either.
  if (m_mainWindow == nullptr) {
    return;
  }
  WindowList listed;
  std::optional<std::uint32_t> closed;
  updateWindows(listed, &closed);
  // The window is looked up again by id, because the map may have changed while handlers ran. Its
  // state has to be saved before the erase, which may destroy the window.
  if (const auto found = closed ? m_windows.find(*closed) : m_windows.end(); found != m_windows.end()) {
    saveWindowState(found->second.get());
    m_windows.erase(found);
  }
  if (guiClockNow() >= m_nextConfigSave) {
    saveGuiConfig(true);
  }
  // Without this an idle loop could sleep past the next save. After a save the time is already one
  // interval ahead.
  requestPassAt(m_nextConfigSave);
}

void GuiModule::Pimpl::postUpdate() {
  if (m_mainWindow == nullptr) {
    return;
  }
  // The DOMs again: the observers and callbacks of the tick's commits changed them since the update.
  WindowList listed;
  // Windows found closed here are only left out; the next update() saves and erases them.
  const auto windows = updateWindows(listed, nullptr);
  // A window draws only when its DOM asks for a frame, and at most at its display's rate.
  const double now = guiClockNow();
  std::array<bool, kMaxUpdatedWindows> drawn{};
  for (std::size_t i = 0; i < windows.size(); ++i) {
    detail::DomWindow& window = *windows[i];
    if (window.nativeWindow().renderContext() == nullptr) {
      continue;  // nothing to draw into
    }
    detail::GuiRegistry& registry = window.dom().registry();
    // A reference, so the read of lastFrame after render() sees the value the drawing left.
    const auto& timing = registry.ctx().get<detail::FrameTiming>();
    const double interval = frameInterval(window.nativeWindow());
    // The earliest time for the next frame. At 60 Hz with the last frame at 10.000 it is about
    // 10.017, so a pass at 10.010 does not draw but asks for one at that time or later. A window
    // not drawn yet may draw at once.
    double pacedAt = timing.drawn > 0 ? timing.lastFrame + interval : now;
    if (detail::frameDue(registry, now) && pacedAt <= now) {
      drawn[i] = window.render();
      pacedAt = timing.lastFrame + interval;
    }
    double next = detail::nextFrameTime(registry);
    // While something moves, the next frame is wanted no later than one display interval from now.
    if (timing.moving) {
      next = std::min(next, now + interval);
    }
    // The later of the two times, so a wish for an early frame does not beat the display's pace.
    // If no frame is wanted the time is infinite and stays so, and no pass is requested.
    requestPassAt(std::max(next, pacedAt));
  }
  for (std::size_t i = 0; i < windows.size(); ++i) {
    NativeWindow& native = windows[i]->nativeWindow();
    // Tested again because other windows were rendered since the first loop looked at this one.
    if (drawn[i] && native.isValid() && native.renderContext() != nullptr) {
      if (Result<Nothing> presented = native.renderContext()->renderFrame(); !presented) {
        logger()->error("Error presenting frame: {}", presented.error().message());
        detail::requestFrame(windows[i]->dom().registry());  // what it showed did not arrive: drawn again
      }
    }
  }
  // Stays the default when no listed window has the mouse. The back end is called only when the
  // cursor differs from the one last set.
  MouseCursor cursor = MouseCursor::kDefault;
  for (const auto& window : windows) {
    if (window->nativeWindow().hasMouseFocus()) {
      cursor = window->getMouseCursor();
    }
  }
  if (cursor != m_cursor) {
    static_cast<void>(m_guiBackend->setMouseCursor(cursor));
    m_cursor = cursor;
  }
}

void GuiModule::Pimpl::requestPassAt(double time) const {
  // Has to come before the conversion below, because an infinite number of seconds does not fit
  // into the clock's duration.
  if (time == std::numeric_limits<double>::infinity()) {
    return;
  }
  const double wait = time - guiClockNow();
  // A time already reached gets a pass right away; otherwise 12.5 asked for at 12.0 gives one in
  // half a second.
  if (wait <= 0) {
    LoopSchedule::main().requestPass();
    return;
  }
  LoopSchedule::main().requestPassIn(
      std::chrono::duration_cast<LoopSchedule::Clock::duration>(std::chrono::duration<double>(wait)));
}

void GuiModule::Pimpl::saveGuiConfig(bool async) {
  if (async) {
    logger()->trace("Saving GUI config (async)");
    (void)m_context.actionRunner->runAsync("_default", actions::SaveGuiConfig{});
    // Set when the save is started, not when it ends, so the updates that follow do not start
    // another one each. The synchronous path is used at shutdown and leaves the timer alone.
    m_nextConfigSave = guiClockNow() + kConfigSaveInterval;
    return;
  }
  if (Result<Nothing> saved = m_context.actionRunner->run(actions::SaveGuiConfig{})) {
    logger()->info("Saved GUI config");
  } else {
    logger()->debug("Failed to save GUI config: {}", saved.error().message());
  }
}

// The order matters: window states go into the storage first, then the config is saved
// synchronously, and only then are the windows let go, since saveWindowState() reads from them.
void GuiModule::Pimpl::shutdown() {
  for (const auto& [id, window] : m_windows) {
    if (window != nullptr) {
      saveWindowState(window.get());
    }
  }
  saveGuiConfig(false);
  m_windows = {};
  m_mainWindow.reset();
}

Result<Window> GuiModule::Pimpl::createWindow(const std::string& name, WindowOptions options) {
  // Comes before the native window is created because it changes the options that window is made
  // from. The options are a local copy, so the caller's stay as they were.
  const EntityId stateEntity = restoreWindowState(name, options);
  Result<std::shared_ptr<NativeWindow>> native = m_guiBackend->createWindow(name, options);
  if (!native) {
    return native.error();
  }
  std::shared_ptr<detail::DomWindow> window = detail::DomWindow::create(m_context, m_guiBackend, std::move(*native));
  Element root = window->dom().root();
  root.setProp(kEntityProp, Any(stateEntity));
  if (m_mainWindow == nullptr) {
    m_mainWindow = window;
  }
  // An entry still kept under the same native id is replaced.
  m_windows.insert_or_assign(window->nativeWindow().windowId(), window);
  return Window(window);
}

// Finds or creates the WindowState entity with this name, copies its saved size and position into
// the options, then writes the resulting options back. With restoreState off the entity is still
// reused, but the caller's values overwrite the saved ones.
EntityId GuiModule::Pimpl::restoreWindowState(const std::string& name, WindowOptions& options) {
  Storage& storage = *m_context.storage;
  // Held from the lookup to the write, so nobody else who takes this lock can add a second entity
  // for the name in between.
  const std::lock_guard lock(storage);
  EntityId entity{0};
  if (Result<EntityId> found = storage.find(EntityId{0}, typeInfo<WindowState>().id, Any(name))) {
    entity = *found;
    Result<ComponentData<WindowState>> saved = storage.get<WindowState>(entity);
    if (saved && saved->value() != nullptr && options.restoreState) {
      const WindowState& state = *saved->value();
      options.size = state.size;
      // A zero position stands for none, as the write below stores zero when the options have no
      // position. In that case the caller's position, if given, stays and only the size is
      // restored.
      if (state.position != gfx::Vector2<int>{}) {
        options.position = state.position;
      }
      if (options.position) {
        logger()->trace("Restoring window size and position of \"{}\": pos {}, size {}", name, *options.position,
                        options.size);
      } else {
        logger()->trace("Restoring window size of \"{}\": size {}", name, options.size);
      }
    }
  } else {
    entity = storage.create();
  }
  (void)storage.assignOrUpdate(entity, WindowState{name, options.position.value_or(gfx::Vector2<int>{}), options.size});
  FYRNE_ASSERT(entity != EntityId{}, "windowStateEnt != EntityId{}");
  return entity;
}

// Also called for a window that is already closed, so windowState() must still answer then.
void GuiModule::Pimpl::saveWindowState(detail::DomWindow* window) {
  FYRNE_ASSERT(window != nullptr, "domWindow != nullptr");
  const auto* entity = window->dom().root().getProp(kEntityProp).tryGet<EntityId>();
  if (entity == nullptr || *entity == EntityId{0}) {
    return;
  }
  Storage& storage = *m_context.storage;
  // The entity may have been removed since the window was created; nothing is written for it then.
  if (storage.contains(*entity)) {
    (void)storage.assignOrUpdate(*entity, window->nativeWindow().windowState());
  }
}

int GuiModule::Pimpl::collectGarbage() {
  int before = 0;
  int after = 0;
  int result = 0;
  for (const auto& [id, window] : m_windows) {
    if (!window->nativeWindow().isValid()) {
      continue;
    }
    // Memory is measured right before and after each window's own collection. Both sums serve the
    // log line only; the returned number is the sum of what the collections report.
    before += window->getScriptMemoryKb();
    result += window->collectScriptGarbage();
    after += window->getScriptMemoryKb();
  }
  logger()->debug("GuiModule::collectGarbage: {} -> {}", before, after);
  return result;
}

GuiModule::GuiModule(GuiBackend* backend) : m_backend(backend) { FYRNE_ASSERT(m_backend != nullptr); }

GuiModule::~GuiModule() = default;

void GuiModule::bindTypes(TypeDb& db) {
  registerGuiValueTypes(db);
  registerGuiEnums(db);
  ScrollBoxElement::registerTypes(db);
  TableElement::registerTypes(db);
  registerGuiHandleTypes(db);
  registerGuiStateTypes(db);
  registerGuiEvents(db);
  registerGuiActions(db);
  // From here on the calls take no type database; they register file formats, properties and tags
  // elsewhere.
  registerGuiFileFormats();
  registerFrameworkProps();
  registerFrameworkTags();
}

Result<Nothing> GuiModule::prepare() {
  // The VFS and script modules are loaded before the Pimpl is set up, which hooks into a script
  // action.
  if (Result<vfs::VfsModule*> files = loadModule<vfs::VfsModule>(); !files) {
    return Error("Failed to load VFS module: {}", files.error().message());
  }
  if (Result<script::ScriptModule*> scripts = loadModule<script::ScriptModule>(); !scripts) {
    return Error("Failed to load script module: {}", scripts.error().message());
  }
  detail::registerScriptConverters();
  // The Pimpl must be owned by a shared pointer before its prepare() runs, because
  // weak_from_this() is empty until then. That is why the hooks are not set in its constructor.
  m_pimpl = std::make_shared<Pimpl>(context(), m_backend);
  return m_pimpl->prepare();
}

Result<Nothing> GuiModule::start() {
  m_pimpl->start();
  return Nothing{};
}

Result<Nothing> GuiModule::postStart() {
  m_pimpl->postStart();
  return Nothing{};
}

void GuiModule::update() { m_pimpl->update(); }

void GuiModule::postUpdate() { m_pimpl->postUpdate(); }

void GuiModule::shutdown() { m_pimpl->shutdown(); }

// An open main window is returned as it is, and the name and options are then ignored. They count
// only when a window has to be created.
Result<Window> GuiModule::getOrCreateMainWindow(const std::string& name, WindowOptions options) {
  if (m_pimpl->m_mainWindow != nullptr && m_pimpl->m_mainWindow->nativeWindow().isValid()) {
    return Window(m_pimpl->m_mainWindow);
  }
  if (!m_backend->canCreateWindows()) {
    return Error("Main window not available, window creation not possible");
  }
  Result<Window> created = m_pimpl->createWindow(name, std::move(options));
  if (!created) {
    return Error("Failed to create main window: {}", created.error().message());
  }
  return created;
}

// Can be called before prepare() and gives an empty Window then. It does not test whether the
// native window is still open.
Window GuiModule::mainWindow() const {
  return m_pimpl != nullptr && m_pimpl->m_mainWindow != nullptr ? Window(m_pimpl->m_mainWindow) : Window();
}

}  // namespace fyrne::gui

namespace fyrne::gui {

// A closed window can still be found until an update() erases it. An unknown id, or a call before
// prepare(), gives an empty Window.
Window GuiModule::findWindow(std::uint32_t nativeWindowId) const {
  if (m_pimpl == nullptr) {
    return Window();
  }
  const auto found = m_pimpl->m_windows.find(nativeWindowId);
  return found != m_pimpl->m_windows.end() ? Window(found->second) : Window();
}

}  // namespace fyrne::gui
