/*
 * Lets a sound handle control and observe playback without calling the mixer: the methods reach
 * the shared SoundData through the handle's control block and read or write its atomics. Start,
 * stop and seek leave a request in a slot, and the state queries look at that slot before the
 * reported state, so a caller sees its own request at once. Load state and available frames come
 * from the resource manager's data source instead. Each call looks the data up afresh, and once
 * the sound is gone commands return an error, setters do nothing and getters give a neutral value.
 */
#include "fyrne/audio/Sound.h"

#include "fyrne/audio/detail/ControlBlock.h"
#include "fyrne/audio/detail/SoundData.h"

namespace fyrne::audio {
namespace {

// The sound's data while the handle leads to a live sound; null otherwise.
detail::SoundData* dataOf(const Sound& sound) { return sound.live() ? sound.block()->sound : nullptr; }

// MA_UNAVAILABLE stands for a sound that is gone, so it counts as neither loading, ready nor ok.
ma_result sourceResult(const Sound& sound) {
  const detail::SoundData* data = dataOf(sound);
  return data != nullptr ? ma_resource_manager_data_source_result(&data->dataSource) : MA_UNAVAILABLE;
}

Result<Nothing> sendCommand(const Sound& sound, std::uint32_t command) {
  detail::SoundData* data = dataOf(sound);
  if (data == nullptr) {
    return Error("Sound not available");
  }
  // There is one slot, so a newer command replaces a pending one: start() followed at once by
  // stop() leaves only kStop. Success means the command was stored, not that it has been carried
  // out.
  data->command.exchange(command, std::memory_order_acq_rel);
  return Nothing{};
}

// A requested value (gain, pitch or pan); 0 once the sound is gone.
float requested(const Sound& sound, std::atomic<float> detail::SoundData::*value) {
  const detail::SoundData* data = dataOf(sound);
  return data != nullptr ? (data->*value).load(std::memory_order_relaxed) : 0.0f;
}

// Writes a requested value; ignored once the sound is gone.
void request(const Sound& sound, std::atomic<float> detail::SoundData::*value, float wanted) {
  if (detail::SoundData* data = dataOf(sound)) {
    (data->*value).store(wanted, std::memory_order_relaxed);
  }
}

}  // namespace

Result<Nothing> Sound::start() { return sendCommand(*this, detail::SoundData::kStart); }

Result<Nothing> Sound::stop() { return sendCommand(*this, detail::SoundData::kStop); }

Result<Nothing> Sound::seek(unsigned long long frame) {
  detail::SoundData* data = dataOf(*this);
  if (data == nullptr) {
    return Error("Sound not available");
  }
  // Shares no slot with start and stop, so a seek does not displace a pending command; a second
  // seek replaces the first.
  data->seekTarget.exchange(static_cast<long long>(frame), std::memory_order_acq_rel);
  return Nothing{};
}

unsigned long long Sound::position() const {
  const detail::SoundData* data = dataOf(*this);
  if (data == nullptr) {
    return 0;
  }
  // After seek(48000) this gives 48000 while the request is pending, even if framePosition still
  // holds the old place.
  const long long pending = data->seekTarget.load(std::memory_order_acquire);
  return pending != detail::SoundData::kNoSeek ? static_cast<unsigned long long>(pending)
                                               : data->framePosition.load(std::memory_order_relaxed);
}

bool Sound::playing() const {
  const detail::SoundData* data = dataOf(*this);
  if (data == nullptr) {
    return false;
  }
  // A pending kStart reads as playing and any other pending command as not playing; the reported
  // flag counts only when the slot is empty.
  const std::uint32_t command = data->command.load(std::memory_order_acquire);
  return command != detail::SoundData::kNoCommand ? command == detail::SoundData::kStart
                                                  : data->playing.load(std::memory_order_relaxed);
}

bool Sound::loading() const { return sourceResult(*this) == MA_BUSY; }

bool Sound::ready() const { return dataOf(*this) != nullptr && sourceResult(*this) == MA_SUCCESS; }

bool Sound::ok() const {
  if (dataOf(*this) == nullptr) {
    return false;
  }
  const ma_result result = sourceResult(*this);
  // Reaching the end is no failure, so a result of MA_AT_END is ok here although ready() is false
  // for it.
  return result == MA_SUCCESS || result == MA_BUSY || result == MA_AT_END;
}

bool Sound::atEnd() const {
  // A pending seek hides the end flag, which still describes the place before the seek.
  const detail::SoundData* data = dataOf(*this);
  return data != nullptr && data->seekTarget.load(std::memory_order_acquire) == detail::SoundData::kNoSeek &&
         data->atEnd.load(std::memory_order_relaxed);
}

std::uint32_t Sound::sampleRate() const {
  const detail::SoundData* data = dataOf(*this);
  return data != nullptr ? data->format.sampleRate : 0;
}

std::uint32_t Sound::channelCount() const {
  const detail::SoundData* data = dataOf(*this);
  return data != nullptr ? data->format.channelCount : 0;
}

std::optional<unsigned long long> Sound::totalFrameCount() const {
  // A dead handle gives no value, while a live one without sound data gives 0.
  if (!live()) {
    return std::nullopt;
  }
  const detail::SoundData* data = dataOf(*this);
  return data != nullptr ? data->format.frameCount : std::optional<unsigned long long>(0);
}

unsigned long long Sound::availableFrameCount() const {
  detail::SoundData* data = dataOf(*this);
  ma_uint64 available = 0;
  // A failed query also gives 0, so 0 does not prove that the sound has no data.
  if (data == nullptr || ma_resource_manager_data_source_get_available_frames(&data->dataSource, &available) != MA_SUCCESS) {
    return 0;
  }
  return available;
}

float Sound::gain() const { return requested(*this, &detail::SoundData::gain); }

// The value is stored as given, with no clamping here.
void Sound::setGain(float gain) { request(*this, &detail::SoundData::gain, gain); }

float Sound::pitch() const { return requested(*this, &detail::SoundData::pitch); }

void Sound::setPitch(float pitch) { request(*this, &detail::SoundData::pitch, pitch); }

float Sound::pan() const { return requested(*this, &detail::SoundData::pan); }

void Sound::setPan(float pan) { request(*this, &detail::SoundData::pan, pan); }

}  // namespace fyrne::audio
