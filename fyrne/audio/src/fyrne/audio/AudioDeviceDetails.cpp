#include "fyrne/audio/AudioDeviceDetails.h"

namespace fyrne::audio {

void AudioDeviceDetails::limitName(std::string& name) {
  if (name.size() <= kMaxNameBytes) {
    return;
  }
  // A cut before a continuation byte (10xxxxxx) would split a character: move back to its lead
  // byte, at most three bytes (a longer run is ill-formed text and is cut where it stands).
  std::size_t cut = kMaxNameBytes;
  while (cut + 3 > kMaxNameBytes && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
    --cut;
  }
  name.resize((static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80 ? kMaxNameBytes : cut);
}

}  // namespace fyrne::audio
