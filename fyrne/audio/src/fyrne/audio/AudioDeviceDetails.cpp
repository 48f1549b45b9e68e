/*
 * Shortens a device name in place to a UTF-8 prefix bounded by kMaxNameBytes.
 */
#include "fyrne/audio/AudioDeviceDetails.h"

#include "fyrne/Unicode.h"

namespace fyrne::audio {

void AudioDeviceDetails::limitName(std::string& name) {
  name.resize(unicode::utf8PrefixLength(name, kMaxNameBytes));
}

}  // namespace fyrne::audio
