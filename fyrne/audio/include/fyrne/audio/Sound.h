#pragma once

#include <cstdint>
#include <optional>

#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/audio/detail/RefCountedHandle.h"

namespace fyrne::audio {

// A playable sound of the sound engine. The default handle is empty. Controls pass to the
// device thread without locks; they take effect at the mixer's next block. Once the sound is
// gone (or for an empty handle) queries answer false or 0, writes are ignored and controls fail
// with "Sound not available".
class Sound : public detail::RefCountedHandle {
public:
  using RefCountedHandle::RefCountedHandle;

  Result<Nothing> start();
  Result<Nothing> stop();
  // Moves the play position to a frame of the sound's data.
  Result<Nothing> seek(unsigned long long frame);

  // The requested frame while a seek is pending, else the frames consumed so far.
  unsigned long long position() const;
  // The state last asked for while the device thread has not taken up a start or stop yet, else
  // whether it plays.
  bool playing() const;
  // The data is still loading or buffering.
  bool loading() const;
  // The data is ready.
  bool ready() const;
  // The data is ready, loading or at its end.
  bool ok() const;
  // Played to the end of the data; false from a seek on, also one still pending.
  bool atEnd() const;
  std::uint32_t sampleRate() const;
  std::uint32_t channelCount() const;
  // Empty for an empty or gone handle and for a stream of unknown length.
  std::optional<unsigned long long> totalFrameCount() const;
  // Frames the data can deliver now without waiting.
  unsigned long long availableFrameCount() const;

  // The requested values; the mixer clamps them (gain 0 .. 2, pitch 0 .. 16, pan -1 .. 1).
  float gain() const;
  void setGain(float gain);
  float pitch() const;
  void setPitch(float pitch);
  float pan() const;
  void setPan(float pan);

  friend bool operator==(const Sound& a, const Sound& b) noexcept { return a.entity() == b.entity(); }
};

}  // namespace fyrne::audio
