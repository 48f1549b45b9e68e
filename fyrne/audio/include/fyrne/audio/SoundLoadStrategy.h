#pragma once

#include <cstdint>

namespace fyrne::audio {

// How the sound engine loads the data of a sound: whole or streamed, decoded up front or as it
// plays, on the calling thread or in the background. kAuto lets the engine choose.
enum class SoundLoadStrategy : std::uint32_t {
  kAuto = 0,
  kLoad = 1,
  kLoadAsync = 2,
  kLoadDecoded = 3,
  kLoadDecodedAsync = 4,
  kStream = 5,
  kStreamUnknownSize = 6,  // streamed without asking the source for its length
};

}  // namespace fyrne::audio
