/*
 * Builds the application from its modules and controllers and takes it down again. prepare() loads
 * the modules and connects logging to telemetry, start() mounts the file systems and creates the
 * controllers, postStart() runs the Startup action and opens the window, and update() ticks the
 * application and task controllers. shutdown() removes the controllers in the reverse order of
 * their creation, so that tasks end before the application controller does. The telemetry service
 * lives in the Pimpl and outlasts them all, which lets its backup be written at the very end.
 */
#include "app/AppModule.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>
#include <utility>

#include "app/AppController.h"
#include "app/AppTypes.h"
#include "app/AudioBackendChoice.h"
#include "app/AudioController.h"
#include "app/GuiController.h"
#include "app/LogSetup.h"
#include "app/TaskController.h"
#include "app/actions/Startup.h"
#include "app/actions/telemetry/FlushTelemetry.h"
#include "app/telemetry/TelemetryService.h"
#include "cloud/CloudModule.h"
#include "common/BuildInfo.h"
#include "common/CommonModule.h"
#include "db/DbModule.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/AppMetadata.h"
#include "fyrne/Assert.h"
#include "fyrne/Attributes.h"
#include "fyrne/Logger.h"
#include "fyrne/ResourceManager.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/audio/AudioBackend.h"
#include "fyrne/audio/AudioFileDetails.h"
#include "fyrne/audio/AudioFileMetaData.h"
#include "fyrne/audio/AudioFilePeakData.h"
#include "fyrne/audio/AudioModule.h"
#include "fyrne/core/SingletonTag.h"
#include "fyrne/detail/ModuleBinding.h"
#include "fyrne/gfx/TextureRef.h"
#include "fyrne/gui/GuiBackend.h"
#include "fyrne/gui/GuiModule.h"
#include "fyrne/gui/actions/GetAppSettingsPath.h"
#include "fyrne/gui/elements/SvgElement.h"
#include "fyrne/net/HttpFileSystem.h"
#include "fyrne/vfs/EmbeddedFileSystem.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "fyrne/vfs/VfsModule.h"
#include "fyrne/vfs/VirtualFileSystem.h"
#include "fyrne/vfs/ZipFileSystem.h"
#include "resourcesZip.h"

namespace qeth::app {
namespace {

// 1024 * 1024 * 1024, one GiB when counted in bytes.
constexpr unsigned long long kMaxCacheSize = 1073741824ULL;
// 7 * 24 * 3600 seconds, one week.
constexpr std::uint32_t kMaxCacheAgeSeconds = 604800;

// How many resources of a type stay loaded after nothing holds them: pictures and textures
// for going back to a view, file details and waveforms for the asset browser's rows.
struct RetentionLimit {
  fyrne::TypeId type;
  unsigned int count;
};

// The array size has to match the number of entries: one too many does not compile, but one too
// few leaves an entry of zeros that start() would pass on as a limit.
std::array<RetentionLimit, 5> retentionLimits() {
  return {{
      {fyrne::typeInfo<fyrne::gfx::TextureRef>().id, 128},
      {fyrne::typeInfo<fyrne::gui::SharedSvgCanvas>().id, 128},
      {fyrne::typeInfo<fyrne::audio::AudioFilePeakData>().id, 256},
      {fyrne::typeInfo<fyrne::audio::AudioFileMetaData>().id, 256},
      {fyrne::typeInfo<fyrne::audio::AudioFileDetails>().id, 256},
  }};
}

// Drops the module pointer and keeps only success or failure, so that prepare() can return the
// result directly. A failed load of "Db" reads "Failed to load Db module: " followed by the cause.
template <typename M>
fyrne::Result<fyrne::Nothing> loaded(fyrne::Result<M*> module, std::string_view what) {
  if (!module) {
    return fyrne::Error(fmt::format("Failed to load {} module: {}", what, module.error().message()));
  }
  return fyrne::Nothing{};
}

}  // namespace

static_assert(AppModule::kId == fyrne::toModuleId(TelemetryOwner::kModuleName),
              "the telemetry upload finds the buffer under the module's id");

struct AppModule::Pimpl {
  std::shared_ptr<spdlog::logger> logger = fyrne::getLogger("app");
  // Shared with the virtual file system that mounts it, and kept here so that shutdown() can save
  // the cache state.
  std::shared_ptr<fyrne::net::HttpFileSystem> httpFileSystem;
  std::unique_ptr<GuiController> guiController;
  std::unique_ptr<AudioController> audioController;
  std::unique_ptr<AppController> appController;
  std::unique_ptr<TaskController> taskController;
  std::unique_ptr<LogSetup> logSetup;
  // Three controllers hold a pointer to this service and LogSetup is built on it. shutdown()
  // resets them all before it saves the backup.
  TelemetryService telemetry{kTelemetryBackupName};
};

AppModule::AppModule() : m_pimpl(std::make_unique<Pimpl>()) {}

// Defined here and not in the header because unique_ptr needs the complete Pimpl to delete it.
AppModule::~AppModule() = default;

void AppModule::registerTypes(fyrne::TypeDb& db) {
  // The GUI's records come first: the application's GUI events, props and tags use them as
  // field and value types. Binding is idempotent, so the later load of "gui" finds it bound.
  fyrne::detail::bindModuleTypes<fyrne::gui::GuiModule>();
  // The audio records likewise, so that AudioSettings.config has its registered type and is
  // saved with the user's data.
  fyrne::detail::bindModuleTypes<fyrne::audio::AudioModule>();
  fyrne::ModuleInfo* module = db.currentModule();
  // The metadata below is written to the module being registered, so this works only while the
  // type database has a current module.
  FYRNE_ASSERT(module != nullptr && module->meta != nullptr);
  // Major 2, minor 5 and patch 1 give "2.5.1".
  const std::string version =
      fmt::format("{}.{}.{}", common::build::kVersionMajor, common::build::kVersionMinor, common::build::kVersionPatch);
  setAppMetadata(*module->meta);
  module->meta->setString(fyrne::kAppVersionString, version.c_str())
      .setString(fyrne::kAppBundleString, "net.brenthaval.doravin")
      .setString(fyrne::kAppCopyrightString, "Copyright (c) Brenthaval. All rights reserved.")
      .setString(fyrne::kAppUrlString, "https://www.brenthaval.net");
  registerAppTypes(db);
}

// Loads the modules one after the other; the first that fails ends the preparation with its error,
// and the later ones are not tried. The native file system is mounted as soon as the VFS module is
// there.
fyrne::Result<fyrne::Nothing> AppModule::prepare() {
  auto vfs = loadModule<fyrne::vfs::VfsModule>();
  if (auto result = loaded(vfs, "VFS"); !result) {
    return result;
  }
  (*vfs)->getVirtualFileSystem()->mount(fyrne::vfs::NativeFileSystem::instance());
  // The device is not opened here: the preview player starts it when a preview first plays.
  spdlog::logger& audioLogger = *fyrne::getLogger("app.audio");
  // getenv gives null when the variable is not set, so audioBackendNames has to accept null as
  // well as a list of names.
  const std::vector<std::string_view> drivers = audioBackendNames(std::getenv(kAudioDriverVariable), audioLogger);
  if (auto result = loaded(loadModule<fyrne::audio::AudioModule>(createAudioBackend(drivers, audioLogger)), "Audio");
      !result) {
    return result;
  }
  if (auto result = loaded(loadModule<cloud::CloudModule>(), "Cloud"); !result) {
    return result;
  }
  if (auto result = loaded(loadModule<common::CommonModule>(), "Common"); !result) {
    return result;
  }
  if (auto result = loaded(loadModule<db::DbModule>(), "Db"); !result) {
    return result;
  }
  // What saveBackup() kept at the last shutdown is loaded before LogSetup gets the service, so old
  // records are in place before this run's log lines arrive.
  m_pimpl->telemetry.loadBackup();
  // Reset first, so that an earlier LogSetup is gone before the new one is built. A plain
  // assignment would construct the new one while the old still exists. start() does the same with
  // each controller.
  m_pimpl->logSetup.reset();
  m_pimpl->logSetup = std::make_unique<LogSetup>(context(), m_pimpl->telemetry);
  return fyrne::Nothing{};
}

// Needs prepare() to have run, as it expects the VFS module. File systems are mounted before the
// controllers are created, so these can read resources from their first step on.
fyrne::Result<fyrne::Nothing> AppModule::start() {
  Pimpl& p = *m_pimpl;
  const fyrne::SystemContext& ctx = context();
  auto vfsModule = getModule<fyrne::vfs::VfsModule>();
  FYRNE_ASSERT(vfsModule.hasValue());
  const std::shared_ptr<fyrne::vfs::VirtualFileSystem> vfs = (*vfsModule)->getVirtualFileSystem();

  p.logger->info("Mounting embedded resources");
  auto embedded =
      fyrne::vfs::EmbeddedFileSystem::makeShared(std::make_unique<fyrne::vfs::EmbeddedFileSystem>("embedded"));
  const auto archive = resources::resourcesZip();
  // The ZIP file system reads from a file, so the archive compiled into the program is first
  // offered as one, in a small file system of its own that is not mounted itself.
  embedded->addFile(fyrne::Path(resources::resourcesZipName), archive.data(), archive.size());
  vfs->mount(fyrne::vfs::ZipFileSystem::create("res", embedded->getFile(fyrne::Path(resources::resourcesZipName))));

  p.httpFileSystem = fyrne::net::HttpFileSystem::create();
  const fyrne::Path settings = ctx.actionRunner->run(fyrne::gui::actions::GetAppSettingsPath{});
  // Without a usable settings path the HTTP file system is still mounted, only without a cache. A
  // cache that cannot be enabled gives a warning and does not stop the start either.
  if (const fyrne::Path cachePath = settings.append("cache"); settings.valid() && cachePath.valid()) {
    fyrne::vfs::File cacheFolder = vfs->getFile(cachePath);
    if (!cacheFolder.isDirectory()) {
      (void)cacheFolder.createDirectory(fyrne::vfs::WriteAccess::kOwnerOnly);
    }
    auto enabled = p.httpFileSystem->enableCache(ctx, fyrne::net::CacheConfiguration{cachePath, kMaxCacheSize,
                                                                                     kMaxCacheAgeSeconds});
    if (!enabled) {
      p.logger->warn("Failed to enable download cache: {}", enabled.error().message());
    }
  }
  vfs->mount(p.httpFileSystem);
  // The name comes out as "resource.https", the queue that this limit of 2 applies to.
  ctx.actionRunner->setQueueLimit(fmt::format("resource.{}", "https"), 2);
  for (const RetentionLimit& limit : retentionLimits()) {
    ctx.resources->setMaxUnretainedCount(limit.type, limit.count);
  }

  p.appController.reset();
  p.appController = std::make_unique<AppController>(ctx, fyrne::getLogger("app"), &p.telemetry);
  FYRNE_ASSERT(p.appController != nullptr);
  // A failure returns at once and leaves the controllers further down unset. That is why
  // postStart(), update(), shutdown() and the accessors allow for null controllers.
  if (auto started = p.appController->start(); !started) {
    return started;
  }
  p.taskController.reset();
  p.taskController = std::make_unique<TaskController>(ctx, fyrne::getLogger("app.tasks"), &p.telemetry);
  FYRNE_ASSERT(p.taskController != nullptr);
  if (auto initialized = p.taskController->initialize(); !initialized) {
    return initialized;
  }
  p.guiController.reset();
  p.guiController = std::make_unique<GuiController>(ctx, fyrne::getLogger("app.gui"));
  FYRNE_ASSERT(p.guiController != nullptr);
  if (auto initialized = p.guiController->initialize(); !initialized) {
    return initialized;
  }
  p.audioController.reset();
  p.audioController = std::make_unique<AudioController>(ctx, fyrne::getLogger("app.audio"), &p.telemetry);
  FYRNE_ASSERT(p.audioController != nullptr);
  return p.audioController->start();
}

// Runs after start(). The Startup action comes before the GUI controller's start, so the window
// opens on an application whose start-up has already begun.
fyrne::Result<fyrne::Nothing> AppModule::postStart() {
  const fyrne::SystemContext& ctx = context();
  // Returns the entity that carries the singleton tag and creates it if there is none yet, so the
  // action has a root to run on in either case.
  const fyrne::EntityId root = ctx.storage->assure<fyrne::core::SingletonTag>().first;
  if (auto started = ctx.actionRunner->run(fyrne::Any(actions::Startup{}), root); !started) {
    return fyrne::Error(fmt::format("Failed to start app controller: {}", started.error().message()));
  }
  // A GUI module whose back end makes no windows (the headless one that tests and tools run
  // the application on) leaves the window and its documents out.
  auto gui = getModule<fyrne::gui::GuiModule>();
  // initialize() has already run in start() even without windows; only the part that opens them is
  // left out here.
  if (m_pimpl->guiController && gui && (*gui)->backend()->canCreateWindows()) {
    if (auto started = m_pimpl->guiController->start(); !started) {
      return fyrne::Error(fmt::format("Failed to start gui controller: {}", started.error().message()));
    }
  }
  if (m_pimpl->audioController) {
    (void)m_pimpl->audioController->settingsObserver().collect();
  }
  return fyrne::Nothing{};
}

// Ticks the application controller before the task controller. Either may be missing.
void AppModule::update() {
  if (m_pimpl->appController) {
    m_pimpl->appController->tick();
  }
  if (m_pimpl->taskController) {
    m_pimpl->taskController->tick();
  }
}

// The order matters throughout: uploads first, then audio, GUI, tasks and the application
// controller, then the download cache and the logs, and the telemetry backup last. Each part is
// tested for null, so it also works after a start that stopped half-way.
void AppModule::shutdown() {
  Pimpl& p = *m_pimpl;
  // The upload never holds up the end, whatever the endpoint does: a periodic one still running
  // is cancelled (its records go back to the buffer), and the last one may take what is left of
  // the limit. What neither sends goes into the backup file below.
  const auto uploadDeadline = std::chrono::steady_clock::now() + kShutdownUploadLimit;
  (void)context().actionRunner->cancelQueue(actions::kTelemetryUploadQueue, true);
  // Measured after the cancellation, so both share one limit. With a limit of 2000 ms and 500 ms
  // spent on cancelling, the last upload gets 1500 ms; with nothing left it is skipped. The steady
  // clock keeps changes of the system time out of this.
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(uploadDeadline - std::chrono::steady_clock::now());
  if (left.count() > 0) {
    (void)context().actionRunner->run(fyrne::Any(actions::FlushTelemetry{static_cast<int>(left.count())}),
                                      fyrne::EntityId{0});
  }
  if (p.audioController) {
    // The back end is reached through the controller, so it is released before the controller is
    // reset.
    p.audioController->disconnect();
    // The device thread stops before anything it could reach goes.
    if (fyrne::audio::AudioBackend* backend = p.audioController->backend()) {
      backend->release();
    }
    p.audioController.reset();
  }
  if (p.guiController) {
    p.guiController->disconnect();
    p.guiController.reset();
  }
  if (p.taskController) {
    // Every step's finalizer runs while the controller still exists, and before the user data
    // is written.
    p.taskController->shutdown();
    p.taskController.reset();
  }
  // The last controller to go, as it was the first created. Tasks have ended by now, so the state
  // it leaves behind is final.
  if (p.appController) {
    p.appController->shutdown();
    p.appController.reset();
  }
  // A failure here costs only the cache state; it is logged and the shutdown goes on.
  if (p.httpFileSystem) {
    if (auto saved = p.httpFileSystem->saveCacheState()) {
      p.logger->trace("Saved fs cache");
    } else {
      p.logger->error("Failed to save fs cache: {}", saved.error().message());
    }
  }
  if (p.logSetup) {
    // LogSetup writes into the telemetry service, so it is flushed and removed while the service
    // can still take records.
    p.logSetup->flush();
    p.logSetup.reset();
  }
  // Last of all, so that the backup also holds what the steps above have logged. loadBackup() in
  // prepare() brings it back at the next start.
  p.telemetry.saveBackup();
}

// The service exists as long as the module does, so this can be a reference.
TelemetryService& AppModule::telemetry() { return m_pimpl->telemetry; }
// Null before start() and after shutdown(), so callers have to test it; the same goes for the
// other controllers. logSetup() is set earlier, in prepare(). The module keeps ownership of them
// all.
AppController* AppModule::appController() { return m_pimpl->appController.get(); }
TaskController* AppModule::taskController() { return m_pimpl->taskController.get(); }
LogSetup* AppModule::logSetup() { return m_pimpl->logSetup.get(); }
GuiController* AppModule::guiController() { return m_pimpl->guiController.get(); }
AudioController* AppModule::audioController() { return m_pimpl->audioController.get(); }

}  // namespace qeth::app
