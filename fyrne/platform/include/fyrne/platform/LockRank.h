#pragma once

#include <cstdint>
#include <string_view>

namespace fyrne {

// The order in which the program's locks are taken, outermost first. A thread that holds locks
// takes only a lock of a higher rank than every one it holds; re-entering a re-entrant lock it
// holds already is always allowed, as it does not wait. Two locks of one rank are never held
// together: no code holds two storages' locks, and no load or save holds one resource's lock
// while it takes another's. Builds with lock ranks (FYRNE_LOCK_RANKS: the test builds and Debug
// builds) check this on every lock taken and end the process at the first lock taken against
// the order, naming both locks (HeldLocks.h); other builds keep the order without checking it.
//
// Each line says why the rank sits where it sits: what its holders take afterwards, or what
// they are called under.
enum class LockRank : std::uint8_t {
  // The action runner: a synchronous run holds it through its body, hooks and commit, so
  // everything those take comes after it.
  kActionRunner,
  // A resource's load or save, taken by the action's body (under the runner's lock when the
  // run is synchronous); the body then finds resources and changes the storage.
  kResource,
  // The application's token refresh: held by a request's body (under the runner's lock when
  // the run is synchronous) while it reads, refreshes and stores an account's tokens in the
  // storage; never while waiting for the main thread.
  kCloudAuthRefresh,
  // The resource manager finds or creates a resource's entity in the storage under it.
  kResourceManager,
  // The audio device's API state: actions start, stop and configure the device under the
  // runner's lock, and the device notifies its listener and replaces the data callback's
  // processor under this one.
  kAudioDeviceApi,
  // The audio device's data callback runs under it; closing the device takes it after the API
  // lock and then notifies the listener.
  kAudioDeviceData,
  // The audio device's status listener runs under it: the sound engine's takes the engine's
  // lock when the device has started.
  kAudioDeviceListener,
  // The sound engine's registry: sounds are created under it (their files read through the
  // file systems), and its update mirrors sounds into the storage.
  kAudioEngine,
  // A job of the sound engine's job thread (a load under the engine's lock waits for it); it
  // reads files through the file systems, whose HTTP cache lives in the storage.
  kAudioJob,
  // A data file's writer, one per file: held by a save's body (under the runner's lock when the
  // run is synchronous) while it reads the live data from the storage and the file, and writes the
  // file; never while waiting for the main thread.
  kDataFile,
  // The main storage: every operation holds it and publishes the change signals under it, so
  // whatever the signals' subscribers take comes after it.
  kStorage,
  // Lists that storage subscribers write while the storage's lock is held: the GUI's pending
  // attachment changes, the resource manager's table of unload callbacks.
  kStorageSubscriber,
  // A frame's hand-over between recording and rendering; the hand-over uploads meshes and
  // registers layer textures with the render back end.
  kRenderFrame,
  // The render back end's fonts and textures: an unloaded resource releases its texture inside
  // the storage's signal, and the back end reads files and logs under it.
  kRenderBackend,
  // The progress payload of an action on a worker, written by its body and read by the main
  // thread while it publishes progress.
  kActionProgress,
  // The mount table of the virtual file system, held while a file system is asked whether it
  // serves a path.
  kFileSystems,
  // The script errors logged in the current frame; released before anything is logged.
  kScriptErrors,
  // Leaf locks: nothing else is taken while one is held (the runner's callback tables and
  // released handles, the thread pool's queue, a storage visit's failure, replaced functions
  // of tests, the sound engine's job count, the application's small tables). Logging and
  // assertions come after them.
  kLeaf,
  // The application controller's way to the telemetry service, held by the finalizers of
  // requests while they add a figure to it.
  kTelemetryLifeline,
  // The loggers by name: a logger is created (and registered with spdlog) under it.
  kLoggerRegistry,
  // The distributing log sink: every record goes through it to the sinks, which take the
  // ranks below.
  kLogSink,
  // The telemetry log sink's link to its service, held while a record is handed over and
  // while a critical record's flush saves the backup.
  kTelemetrySinkLink,
  // The telemetry service's saved backup: saving it takes the event buffer.
  kTelemetryBackup,
  // The telemetry service's event buffer.
  kTelemetryBuffer,
  // The listeners of failed assertions: a check may fail while any other lock is held.
  kAssertionListeners,
};

// The rank's name as written above, without its "k" ("ActionRunner").
std::string_view lockRankName(LockRank rank) noexcept;

}  // namespace fyrne
