#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "fyrne/audio/AudioBufferView.h"
#include "fyrne/audio/detail/RefCountedHandle.h"
#include "fyrne/audio/detail/SoundFormatDetails.h"

namespace fyrne::audio {

// A loaded sound data source without playback, whose frames can be read. The default handle
// is empty.
class SoundSource : public detail::RefCountedHandle {
public:
  enum class ReadStatus : std::uint32_t {
    kUnavailable = 0,  // gone, or no data
    kLoading = 1,      // still loading
    kReady = 2,        // the read finished
    kAtEnd = 3,        // the end of the data was reached
    kError = 4,        // another error, or data that is not 32-bit float
  };
  struct ReadResult {
    std::uint32_t framesRead = 0;
    ReadStatus status = ReadStatus::kUnavailable;
    std::int32_t code = 0;  // the last miniaudio result
  };
  // Asked while the data is loading, with the frames read so far; false stops the read.
  using WaitCallback = std::function<bool(std::uint32_t framesRead)>;

  using RefCountedHandle::RefCountedHandle;

  // Null when the handle is empty or gone.
  const detail::SoundFormatDetails* formatDetails() const;
  std::optional<unsigned long long> frameCount() const;
  // Fills the view with frames from the data's current position, converting the channels to
  // the view's.
  ReadResult read(AudioBufferView<float> output, const WaitCallback& wait = {});

  friend bool operator==(const SoundSource& a, const SoundSource& b) noexcept { return a.entity() == b.entity(); }
};

}  // namespace fyrne::audio
