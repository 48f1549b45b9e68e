#include "fyrne/audio/SoundSource.h"

#include <chrono>
#include <vector>

#include "fyrne/audio/detail/ControlBlock.h"
#include "fyrne/audio/detail/JobProgress.h"

namespace fyrne::audio {
namespace {

using ReadStatus = SoundSource::ReadStatus;

// How long a read sleeps at most between two questions to its wait callback while no load job
// finishes (a download that stalls, say), so that a callback that cancels is asked soon enough.
constexpr std::chrono::milliseconds kLongestWait{50};

// Asks the wait callback whether to go on and, if so, sleeps until a load job of the engine has
// finished since `seen` (or kLongestWait has passed). Without progress to wait on, it only asks.
bool waitForData(const SoundSource::WaitCallback& wait, std::uint32_t framesRead, const detail::JobProgress* progress,
                 std::uint64_t seen) {
  if (!wait || !wait(framesRead)) {
    return false;
  }
  if (progress != nullptr) {
    (void)progress->waitPast(seen, kLongestWait);
  }
  return true;
}

ReadStatus statusOf(ma_result result) {
  switch (result) {
    case MA_SUCCESS:
      return ReadStatus::kReady;
    case MA_UNAVAILABLE:
      return ReadStatus::kUnavailable;
    case MA_AT_END:
      return ReadStatus::kAtEnd;
    case MA_BUSY:
      return ReadStatus::kLoading;
    default:
      return ReadStatus::kError;
  }
}

// Reads up to `frames` frames into `destination` (the source's channels), going on while the
// source is busy and the wait callback agrees. Returns the last read result.
ma_result readFrames(ma_resource_manager_data_source& source, float* destination, std::uint32_t channels, std::uint32_t frames,
                     const SoundSource::WaitCallback& wait, const detail::JobProgress* progress, std::uint32_t& framesRead) {
  ma_result result = MA_SUCCESS;
  do {
    const std::uint64_t seen = progress != nullptr ? progress->count() : 0;
    ma_uint64 got = 0;
    result = ma_resource_manager_data_source_read_pcm_frames(&source, destination + static_cast<std::size_t>(framesRead) * channels,
                                                             frames - framesRead, &got);
    framesRead += static_cast<std::uint32_t>(got);
    if (result != MA_BUSY || framesRead == frames || !waitForData(wait, framesRead, progress, seen)) {
      break;
    }
  } while (true);
  return result;
}

}  // namespace

const detail::SoundFormatDetails* SoundSource::formatDetails() const { return live() ? block()->format : nullptr; }

std::optional<unsigned long long> SoundSource::frameCount() const {
  const detail::SoundFormatDetails* details = formatDetails();
  return details != nullptr ? details->frameCount : std::nullopt;
}

SoundSource::ReadResult SoundSource::read(AudioBufferView<float> output, const WaitCallback& wait) {
  ma_resource_manager_data_source* source = live() ? block()->source : nullptr;
  if (source == nullptr) {
    return {0, ReadStatus::kUnavailable, MA_UNAVAILABLE};
  }
  const detail::JobProgress* progress = block()->progress;
  std::uint64_t seen = progress != nullptr ? progress->count() : 0;
  ma_result result = ma_resource_manager_data_source_result(source);
  if (result == MA_UNAVAILABLE) {
    return {0, ReadStatus::kUnavailable, result};
  }
  while (result == MA_BUSY) {
    if (!wait) {
      return {0, ReadStatus::kLoading, result};
    }
    const bool goOn = waitForData(wait, 0, progress, seen);
    seen = progress != nullptr ? progress->count() : 0;
    result = ma_resource_manager_data_source_result(source);
    if (!goOn && result == MA_BUSY) {
      return {0, ReadStatus::kLoading, result};
    }
  }
  if (result == MA_AT_END) {
    return {0, ReadStatus::kAtEnd, result};
  }
  if (result != MA_SUCCESS) {
    return {0, ReadStatus::kError, result};
  }
  ma_format format = ma_format_unknown;
  ma_uint32 channels = 0;
  ma_uint32 sampleRate = 0;
  if (const ma_result formatResult = ma_resource_manager_data_source_get_data_format(source, &format, &channels, &sampleRate, nullptr, 0);
      formatResult != MA_SUCCESS) {
    return {0, ReadStatus::kError, formatResult};
  }
  if (format != ma_format_f32) {
    return {0, ReadStatus::kError, 0};
  }
  std::uint32_t framesRead = 0;
  if (channels == output.channelCount && output.stride == channels) {
    result = readFrames(*source, output.data, channels, output.frameCount, wait, progress, framesRead);
  } else {
    std::vector<float> frames(static_cast<std::size_t>(output.frameCount) * channels);
    result = readFrames(*source, frames.data(), channels, output.frameCount, wait, progress, framesRead);
    // Only the channels change: the same format and rate on both sides.
    std::vector<float> converted(static_cast<std::size_t>(framesRead) * output.channelCount);
    ma_convert_frames(converted.data(), framesRead, ma_format_f32, output.channelCount, 48000, frames.data(), framesRead, ma_format_f32,
                      channels, 48000);
    for (std::uint32_t f = 0; f < framesRead; ++f) {
      for (std::uint32_t c = 0; c < output.channelCount; ++c) {
        output.data[static_cast<std::size_t>(f) * output.stride + c] = converted[static_cast<std::size_t>(f) * output.channelCount + c];
      }
    }
  }
  return {framesRead, statusOf(result), result};
}

}  // namespace fyrne::audio
