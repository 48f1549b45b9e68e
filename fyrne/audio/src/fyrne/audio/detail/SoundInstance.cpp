/*
 * Each render() call first applies the requests waiting in SoundData, then pulls source frames
 * through the decode buffer, the channel converter and the resampler into the device block, and
 * applies the gain last. Frames the resampler does not take stay in the decode buffer for the next
 * block, so the read size is independent of the device's block size. An instance goes through
 * construct(), prepare(), render() and release() in that order, as prepare() needs the channel
 * count that construct() stores. Without a converter, render() still carries out seeks and
 * commands.
 */
#include "fyrne/audio/detail/SoundInstance.h"

#include <algorithm>
#include <cstring>
#include <span>

#include <fmt/format.h>

#include "fyrne/Assert.h"
#include "fyrne/audio/detail/ControlBlock.h"

namespace fyrne::audio::detail {
namespace {

// Rates this close to 0 (pitch 0) neither consume nor produce frames.
bool nearZero(double rate) { return rate > -1e-10 && rate < 1e-10; }

void zeroFrames(AudioBufferView<float> view, std::uint32_t from) noexcept {
  for (std::uint32_t f = from; f < view.frameCount; ++f) {
    std::fill_n(view.data + static_cast<std::size_t>(f) * view.stride, view.channelCount, 0.0f);
  }
}

}  // namespace

SoundInstance::~SoundInstance() { uninitConverter(); }

void SoundInstance::construct(RefCountedHandle handle, SoundData& sound, std::uint32_t poolId) {
  FYRNE_ASSERT(m_poolId == 0, "constructing an instance that is in use");
  const std::uint32_t channels = sound.format.channelCount;
  FYRNE_ASSERT(channels != 0, "a sound without channels");
  m_handle = std::move(handle);
  m_sound = &sound;
  m_decodeChannels = channels;
  // With 2 channels, 8192 / 2 = 4096 is cut to 512 frames; with 32 channels the buffer sets the
  // limit, 256. The cap keeps one converted read within render()'s scratch view.
  m_decodeFrames = std::min(kDecodeSamples / channels, kMaxReadFrames);
  reset();
  m_poolId = poolId;
}

Result<Nothing> SoundInstance::prepare(std::uint32_t sampleRate, std::uint32_t channelCount) {
  if (m_decodeStorage.empty()) {
    m_decodeStorage.assign(kDecodeSamples, 0.0f);
  }
  // The sample rate is not compared, since the converter only maps channels. uninitConverter()
  // zeroes both counts, so the call after a failed init tries again.
  if (m_decodeChannels != m_converterIn || channelCount != m_converterOut || !m_converterReady) {
    uninitConverter();
    if (sampleRate != 0 && channelCount != 0) {
      const ma_channel_converter_config config = ma_channel_converter_config_init(
          ma_format_f32, m_decodeChannels, nullptr, channelCount, nullptr, ma_channel_mix_mode_default);
      const ma_result result = ma_channel_converter_init(&config, nullptr, &m_converter);
      if (result != MA_SUCCESS) {
        return Error(fmt::format("Failed to init channel converter, error code {}", static_cast<int>(result)));
      }
      m_converterIn = m_decodeChannels;
      m_converterOut = channelCount;
      m_converterReady = true;
    }
  }
  m_resampler.prepare(channelCount);
  m_ramp.reset();
  return Nothing{};
}

void SoundInstance::release() {
  m_poolId = 0;
  releasePending = false;
  m_handle.reset();
  uninitConverter();
  m_sound = nullptr;
}

void SoundInstance::reset() noexcept {
  m_resampler.reset();
  m_ramp.reset();
  m_pendingStart = 0;
  m_pendingCount = 0;
}

void SoundInstance::uninitConverter() noexcept {
  if (m_converterReady) {
    ma_channel_converter_uninit(&m_converter, nullptr);
    m_converterReady = false;
  }
  m_converterIn = 0;
  m_converterOut = 0;
}

void SoundInstance::render(AudioBufferView<float> target, AudioBufferView<float> scratch, std::uint32_t sampleRate) noexcept {
  SoundData& sd = *m_sound;
  const std::uint32_t channels = target.channelCount;
  const std::uint32_t frames = target.frameCount;

  sd.appliedGain = std::clamp(sd.gain.load(std::memory_order_relaxed), 0.0f, 2.0f);
  sd.appliedPan = std::clamp(sd.pan.load(std::memory_order_relaxed), -1.0f, 1.0f);
  sd.appliedPitch = std::clamp(sd.pitch.load(std::memory_order_relaxed), 0.0f, 16.0f);
  // NaN requests fall through clamp unchanged; they play as silence at the original pitch.
  if (sd.appliedGain != sd.appliedGain) {
    sd.appliedGain = 0.0f;
  }
  if (sd.appliedPitch != sd.appliedPitch) {
    sd.appliedPitch = 1.0f;
  }

  // A request is cleared only if it is still the one applied: one that came meanwhile (a stop
  // right after a start, a second seek) stays for the next step instead of being lost.
  long long seekTarget = sd.seekTarget.load(std::memory_order_acquire);
  // Seeks are applied before commands, so a seek and a start requested together play from the new
  // position.
  if (seekTarget != SoundData::kNoSeek) {
    if (ma_resource_manager_data_source_seek_to_pcm_frame(&sd.dataSource, static_cast<ma_uint64>(seekTarget)) == MA_SUCCESS) {
      sd.framePosition.store(static_cast<unsigned long long>(seekTarget), std::memory_order_relaxed);
    }
    // Moved away from the end, also while stopped: a start then plays from there.
    sd.atEnd.store(false, std::memory_order_relaxed);
    reset();
    sd.seekTarget.compare_exchange_strong(seekTarget, SoundData::kNoSeek, std::memory_order_acq_rel);
  }
  std::uint32_t command = sd.command.load(std::memory_order_acquire);
  if (command != SoundData::kNoCommand) {
    const bool playing = command == SoundData::kStart;
    // A repeated start skips the reset, which would drop decoded frames in mid-sound.
    if (playing != sd.playing.load(std::memory_order_relaxed)) {
      sd.playing.store(playing, std::memory_order_relaxed);
      reset();
    }
    sd.command.compare_exchange_strong(command, SoundData::kNoCommand, std::memory_order_acq_rel);
  }

  if (sampleRate == 0 || channels == 0) {
    return;
  }
  // Pitch scales the input rate: a 44100 Hz sound at pitch 2 on a 48000 Hz device gives 88200 /
  // 48000 = 1.8375 input frames per output frame.
  const double rateIn = static_cast<double>(sd.format.sampleRate) * sd.appliedPitch;
  const double rateOut = sampleRate;
  // An instance whose preparation failed has no converter: it renders silence.
  if (!sd.playing.load(std::memory_order_relaxed) || !m_converterReady || nearZero(rateIn) || nearZero(rateOut)) {
    zeroFrames(target, 0);
    return;
  }
  const double ratio = rateIn / rateOut;

  std::uint32_t written = 0;
  unsigned long long consumed = 0;
  ma_result lastRead = MA_SUCCESS;
  bool forceRead = false;
  while (written < frames) {
    if (m_pendingCount == 0 || forceRead) {
      const std::uint32_t have = m_pendingCount;
      if (have < m_decodeFrames) {
        ma_uint64 got = 0;
        const ma_result r = ma_resource_manager_data_source_read_pcm_frames(
            &sd.dataSource, m_decodeStorage.data() + static_cast<std::size_t>(have) * m_decodeChannels, m_decodeFrames - have, &got);
        lastRead = r;
        // The new frames were read in behind the `have` older ones. Index 0 is the right start
        // because either none were left or the memmove below has brought them to the front.
        m_pendingStart = 0;
        m_pendingCount = have + static_cast<std::uint32_t>(got);
        forceRead = false;
        // MA_AT_END passes this test, so frames delivered with it still play, and once none come
        // the tail is drained. Frames that arrive with another result stay pending for the next
        // block.
        if ((r == MA_SUCCESS && got == 0) || (r != MA_SUCCESS && r != MA_AT_END)) {
          break;  // no data yet (busy), or a read error: the rest of the block stays silent
        }
      }
      forceRead = false;
    }
    if (m_pendingCount > 0) {
      const std::uint32_t available = m_pendingCount;
      const float* pending = m_decodeStorage.data() + static_cast<std::size_t>(m_pendingStart) * m_decodeChannels;
      // All pending frames are converted, though the resampler may take only some; the rest are
      // converted again in the next round. With 512 pending and 300 used, 212 remain from index
      // 300.
      const ma_result converted = ma_channel_converter_process_pcm_frames(&m_converter, scratch.data, pending, available);
      FYRNE_ASSERT(converted == MA_SUCCESS, "the channel converter failed");
      const SincResampler::Frames step =
          m_resampler.process(std::span<const float>(scratch.data, static_cast<std::size_t>(available) * channels),
                              std::span<float>(target.data + static_cast<std::size_t>(written) * channels,
                                               static_cast<std::size_t>(frames - written) * channels),
                              ratio);
      // Counts source frames only, so the zeros fed by drain() do not move the position.
      consumed += step.used;
      written += step.produced;
      m_pendingStart += step.used;
      m_pendingCount -= step.used;
      if (step.used == 0 && step.produced == 0) {
        if (m_pendingCount == m_decodeFrames) {
          break;  // a full buffer that the resampler does not take: nothing more this block
        }
        // `pending` still marks the first unconsumed frame, as this step used none. The two ranges
        // can overlap, hence memmove.
        std::memmove(m_decodeStorage.data(), pending, static_cast<std::size_t>(m_pendingCount) * m_decodeChannels * sizeof(float));
        m_pendingStart = 0;
        forceRead = true;
      }
    } else if (m_resampler.tail() > 0.0) {
      const std::uint32_t produced = m_resampler.drain(
          std::span<float>(target.data + static_cast<std::size_t>(written) * channels, static_cast<std::size_t>(frames - written) * channels),
          ratio);
      written += produced;
      if (produced == 0) {
        break;
      }
    } else if (lastRead == MA_AT_END) {
      break;
    }
  }

  // The ramp covers the whole block, including frames not written; zeroFrames() clears those
  // afterwards.
  m_ramp.apply({target.data, target.stride, channels, frames}, sd.appliedGain);
  sd.framePosition.fetch_add(consumed, std::memory_order_relaxed);
  // Both flags describe this block's last read; a block served from pending frames alone stores
  // false in both.
  sd.atEnd.store(lastRead == MA_AT_END, std::memory_order_relaxed);
  sd.busy.store(lastRead == MA_BUSY, std::memory_order_relaxed);
  // The sound counts as playing until the tail is used up, which can take further blocks; stopping
  // at the end of the data would cut off what the kernels still hold.
  if (lastRead == MA_AT_END && !(m_resampler.tail() > 0.0)) {
    sd.playing.store(false, std::memory_order_relaxed);
  }
  zeroFrames(target, written);
}

}  // namespace fyrne::audio::detail
