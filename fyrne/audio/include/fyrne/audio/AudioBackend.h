#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "fyrne/Array.h"
#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/audio/AudioBackendConfig.h"
#include "fyrne/audio/AudioBackendStatus.h"
#include "fyrne/audio/AudioBufferView.h"
#include "fyrne/audio/AudioDeviceDetails.h"
#include "fyrne/audio/AudioDeviceType.h"

namespace fyrne::audio {

// An audio device back end: keeps the wanted device configuration, lists and selects devices,
// opens and starts at most one device (playback, capture or both) and closes it again. Each
// period of the running device goes to the installed processor on the device's own thread;
// status changes go to the installed listener.
class AudioBackend {
public:
  enum class StatusNotification : std::uint32_t {
    kInitialized = 0,  // start has opened the device and is about to start it
    kReleased = 1,     // release has closed the device (sent also when none was open)
    kUnlocked = 2,     // reported by the audio library
    kStarted = 3,      // reported by the audio library
    kStopped = 4,      // reported by the audio library
  };

  // Fills the output view (interleaved 32-bit floats) of one period; the input view holds the
  // captured frames of that period. Called on the device thread.
  using Processor = std::function<void(AudioBufferView<float> output, AudioBufferView<const float> input)>;
  using StatusListener = std::function<void(StatusNotification notification)>;

  AudioBackend() = default;
  AudioBackend(const AudioBackend&) = delete;
  AudioBackend& operator=(const AudioBackend&) = delete;
  virtual ~AudioBackend() = default;

  virtual std::string_view getName() const = 0;
  virtual AudioBackendStatus getStatus() const = 0;
  // A copy of the stored configuration.
  virtual AudioBackendConfig getConfig() const = 0;
  // Stores a changed configuration and selects its devices (input first, then output); a
  // changed selection closes the device. Does not open it.
  virtual Result<Nothing> applyConfig(const AudioBackendConfig& config) = 0;
  // The configuration in effect while the device runs; the empty configuration otherwise.
  virtual AudioBackendConfig getActiveConfig() const = 0;
  // The devices of one direction in the library's order; empty for kUnknown.
  virtual Array<AudioDeviceDetails> getDevices(AudioDeviceType type) const = 0;
  // The selected device of one direction; empty for kUnknown.
  virtual std::optional<AudioDeviceDetails> getDevice(AudioDeviceType type) const = 0;
  // Selects the first device of the direction matching the wanted entry by name or, when the
  // entry asks for it, by the default flag.
  virtual Result<Nothing> setDevice(AudioDeviceType type, std::optional<AudioDeviceDetails> device) = 0;
  // Of the open device (the playback side for any type but kAudioInput); 0 without one.
  virtual std::uint32_t getChannelCount(AudioDeviceType type) const = 0;
  // Frames per second of the open device; 0 without one.
  virtual std::uint32_t getSampleRate() const = 0;
  // The larger of the open device's playback and capture periods in frames, never less than
  // a processor call delivers; 0 without a device.
  virtual std::uint32_t getBufferSize() const = 0;
  // Opens and starts the selected devices; with nothing selected it succeeds and opens none.
  // Only from kUninitialized: "Audio backend must be released" otherwise.
  virtual Result<Nothing> start() = 0;
  // Stops and closes the device; then notifies kReleased.
  virtual void release() = 0;
  // Replace the installed function; an empty one removes it. Once they return, the previous
  // function is not running and is not called again.
  virtual void setProcessor(Processor processor) = 0;
  virtual void setStatusListener(StatusListener listener) = 0;
};

}  // namespace fyrne::audio
