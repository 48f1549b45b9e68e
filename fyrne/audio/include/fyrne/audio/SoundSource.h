#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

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
  // Asked while the data is loading, with the frames read so far; false stops the read, true
  // lets the read sleep until the engine has finished its next load job (or 50 ms have passed)
  // and try again.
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

// A read status formats as its enumerator's name ("kReady"); an unknown value as empty text.
// Width, fill and alignment apply as to text.
template <>
struct fmt::formatter<fyrne::audio::SoundSource::ReadStatus> : fmt::formatter<std::string_view> {
  template <typename FormatContext>
  auto format(fyrne::audio::SoundSource::ReadStatus status, FormatContext& context) const {
    using enum fyrne::audio::SoundSource::ReadStatus;
    std::string_view name;
    switch (status) {
      case kUnavailable: name = "kUnavailable"; break;
      case kLoading: name = "kLoading"; break;
      case kReady: name = "kReady"; break;
      case kAtEnd: name = "kAtEnd"; break;
      case kError: name = "kError"; break;
    }
    return fmt::formatter<std::string_view>::format(name, context);
  }
};
