// The bodies of the audio actions. Each finds the module "audio" through the runner's module
// table; a missing module, or one without engine or back end, counts as no audio support.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "fyrne/ActionContext.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/ModuleMap.h"
#include "fyrne/audio/AudioModule.h"
#include "fyrne/audio/actions/CreateAudioFilePeakData.h"
#include "fyrne/audio/actions/CreateSound.h"
#include "fyrne/audio/actions/CreateSoundSource.h"
#include "fyrne/audio/actions/GetBackendConfig.h"
#include "fyrne/audio/actions/GetBackendStatus.h"
#include "fyrne/audio/actions/SetBackendConfig.h"

namespace fyrne::audio::actions {
namespace {

constexpr char kUnavailable[] = "Audio support not available";

AudioModule* findModule(const ActionContext& context) {
  const ActionRunner* runner = context.runner();
  const ModuleMap* modules = runner != nullptr ? runner->context().modules : nullptr;
  return modules != nullptr ? dynamic_cast<AudioModule*>(modules->find(AudioModule::kId)) : nullptr;
}

AudioEngine* findEngine(const ActionContext& context) {
  AudioModule* module = findModule(context);
  return module != nullptr ? module->getEngine() : nullptr;
}

AudioBackend* findBackend(const ActionContext& context) {
  AudioModule* module = findModule(context);
  return module != nullptr ? module->getBackend() : nullptr;
}

// The peak word of one block: the minimum in the low and the maximum in the high half, each
// clamped to full scale and truncated toward zero.
unsigned int peakWord(float minimum, float maximum) {
  const auto toInt16 = [](float sample) {
    return static_cast<std::int16_t>(std::clamp(sample, -1.0f, 1.0f) * 32767.0f);
  };
  return static_cast<unsigned int>(static_cast<std::uint16_t>(toInt16(minimum))) |
         (static_cast<unsigned int>(static_cast<std::uint16_t>(toInt16(maximum))) << 16);
}

// A block is read in pieces of at most this many frames, so that the buffer stays small
// whatever length a file's header declares (a block of a 2^36-frame claim spans 2^26 frames).
constexpr std::uint32_t kPieceFrames = 65536;

}  // namespace

AudioBackendStatus GetBackendStatus::operator()(ActionContext& context) const {
  AudioBackend* backend = findBackend(context);
  return backend != nullptr ? backend->getStatus() : AudioBackendStatus::kUnavailable;
}

AudioBackendConfig GetBackendConfig::operator()(ActionContext& context) const {
  AudioBackend* backend = findBackend(context);
  return backend != nullptr ? backend->getConfig() : AudioBackendConfig{};
}

Result<Nothing> SetBackendConfig::operator()(ActionContext& context) const {
  AudioBackend* backend = findBackend(context);
  if (backend == nullptr) {
    return kUnavailable;
  }
  if (Result<Nothing> applied = backend->applyConfig(config); !applied) {
    return applied;
  }
  if (prepare) {
    return backend->start();
  }
  return Nothing{};
}

Result<SoundSource> CreateSoundSource::operator()(ActionContext& context) const {
  AudioEngine* engine = findEngine(context);
  if (engine == nullptr) {
    return kUnavailable;
  }
  return engine->createSoundSource(path, loadStrategy);
}

// The handle's one reference moves from the engine's result into the run's result.
Result<Sound> CreateSound::operator()(ActionContext& context) const {
  AudioEngine* engine = findEngine(context);
  if (engine == nullptr) {
    return kUnavailable;
  }
  return engine->createSound(path, loadStrategy);
}

Result<AudioFilePeakData> CreateAudioFilePeakData::operator()(ActionContext& context) const {
  if (maxResolution == 0) {
    return "Max resolution must be > 0";
  }
  if (!sourcePath.valid()) {
    return "Invalid path";
  }
  Result<SoundSource> opened = context.run(CreateSoundSource{sourcePath, SoundLoadStrategy::kAuto}, context.entityId());
  if (!opened) {
    return opened.error();
  }
  SoundSource source = std::move(opened).value();
  const std::optional<unsigned long long> totalFrames = source.frameCount();
  if (!totalFrames) {
    return "Failed to get frame count from sound source";
  }
  AudioFilePeakData peaks;
  if (*totalFrames == 0) {
    return peaks;
  }
  const detail::SoundFormatDetails* format = source.formatDetails();
  const std::uint32_t channels = std::min(format != nullptr ? format->channelCount : 0U, maxChannelCount);
  if (channels == 0) {
    return "Sound source has zero channels";
  }
  constexpr std::uint32_t kMaxChannels = 8;
  if (channels > kMaxChannels) {
    return "Sound source has too many channels";
  }
  peaks.channelCount = channels;
  peaks.forceCompression = forceCompression;
  const float frames = static_cast<float>(*totalFrames);
  const float perValue = std::ceil(frames / static_cast<float>(std::min<unsigned long long>(maxResolution, *totalFrames)));
  // Only a header claiming more than 2^32 blocks of frames gets here; no display needs it.
  if (perValue >= static_cast<float>(std::numeric_limits<std::uint32_t>::max())) {
    return "Sound source has too many frames";
  }
  peaks.framesPerValue = static_cast<std::uint32_t>(perValue);
  const std::uint32_t pieceFrames = std::min(peaks.framesPerValue, kPieceFrames);
  std::vector<float> buffer(static_cast<std::size_t>(channels) * pieceFrames);
  if (!context.shouldRun()) {
    return "Action was canceled";
  }
  const auto blockCount = static_cast<std::uint32_t>(std::ceil(frames / static_cast<float>(peaks.framesPerValue)));
  peaks.values.reserve(static_cast<std::size_t>(blockCount) * channels);
  // The read itself sleeps until the next page is decoded.
  const SoundSource::WaitCallback wait = [&context](std::uint32_t) { return context.shouldRun(); };
  float minimum[kMaxChannels];
  float maximum[kMaxChannels];
  for (std::uint32_t block = 0; block < blockCount; ++block) {
    context.setProgressFraction(static_cast<float>(block) / static_cast<float>(blockCount));
    std::uint32_t blockRead = 0;
    // A piece that reads less than asked ends the block: the source has no more for now.
    for (std::uint32_t wanted = peaks.framesPerValue; blockRead < wanted;) {
      const std::uint32_t asked = std::min(pieceFrames, wanted - blockRead);
      const SoundSource::ReadResult read = source.read({buffer.data(), channels, channels, asked}, wait);
      if (read.status == SoundSource::ReadStatus::kUnavailable || read.status == SoundSource::ReadStatus::kError) {
        return Error("Failed to read from sound source, frames read {} - status {} ({})", blockRead + read.framesRead,
                     read.status, read.code);
      }
      std::uint32_t first = 0;
      if (blockRead == 0 && read.framesRead > 0) {
        std::copy_n(buffer.data(), channels, minimum);
        std::copy_n(buffer.data(), channels, maximum);
        first = 1;
      }
      for (std::uint32_t frame = first; frame < read.framesRead; ++frame) {
        const float* samples = buffer.data() + static_cast<std::size_t>(frame) * channels;
        for (std::uint32_t c = 0; c < channels; ++c) {
          minimum[c] = std::min(minimum[c], samples[c]);
          maximum[c] = std::max(maximum[c], samples[c]);
        }
      }
      blockRead += read.framesRead;
      if (read.framesRead < asked) {
        break;
      }
    }
    for (std::uint32_t c = 0; c < channels; ++c) {
      peaks.values.push_back(blockRead == 0 ? 0U : peakWord(minimum[c], maximum[c]));
    }
    if (!context.shouldRun()) {
      return "Action was canceled";
    }
  }
  context.setProgressFraction(1.0f);
  return peaks;
}

}  // namespace fyrne::audio::actions
