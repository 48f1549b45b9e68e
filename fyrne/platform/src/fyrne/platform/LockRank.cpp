#include "fyrne/platform/LockRank.h"

namespace fyrne {

std::string_view lockRankName(LockRank rank) noexcept {
  switch (rank) {
    case LockRank::kActionRunner: return "ActionRunner";
    case LockRank::kResource: return "Resource";
    case LockRank::kCloudAuthRefresh: return "CloudAuthRefresh";
    case LockRank::kResourceManager: return "ResourceManager";
    case LockRank::kAudioDeviceApi: return "AudioDeviceApi";
    case LockRank::kAudioDeviceData: return "AudioDeviceData";
    case LockRank::kAudioDeviceListener: return "AudioDeviceListener";
    case LockRank::kAudioEngine: return "AudioEngine";
    case LockRank::kAudioJob: return "AudioJob";
    case LockRank::kDataFile: return "DataFile";
    case LockRank::kStorage: return "Storage";
    case LockRank::kStorageSubscriber: return "StorageSubscriber";
    case LockRank::kRenderFrame: return "RenderFrame";
    case LockRank::kRenderBackend: return "RenderBackend";
    case LockRank::kActionProgress: return "ActionProgress";
    case LockRank::kFileSystems: return "FileSystems";
    case LockRank::kScriptErrors: return "ScriptErrors";
    case LockRank::kLeaf: return "Leaf";
    case LockRank::kTelemetryLifeline: return "TelemetryLifeline";
    case LockRank::kLoggerRegistry: return "LoggerRegistry";
    case LockRank::kLogSink: return "LogSink";
    case LockRank::kTelemetrySinkLink: return "TelemetrySinkLink";
    case LockRank::kTelemetryBackup: return "TelemetryBackup";
    case LockRank::kTelemetryBuffer: return "TelemetryBuffer";
    case LockRank::kAssertionListeners: return "AssertionListeners";
  }
  return "unknown";
}

}  // namespace fyrne
