#pragma once

#include "fyrne/Array.h"
#include "fyrne/audio/AudioChannelLayout.h"
#include "fyrne/audio/AudioChannelType.h"

namespace fyrne::audio {

// The channel lists of the speaker layouts, built once per process and read-only afterwards,
// so any thread may ask.

// The channels of `layout` in channel order; null for kUnknown and values beyond the last.
const Array<AudioChannelType>* channelsOfLayout(AudioChannelLayout layout);

// The layout whose channel list equals `channels` element by element (for three channels
// k3_0 before k2_1); kUnknown when none does, and for no channels or more than eight.
AudioChannelLayout channelLayoutOf(const Array<AudioChannelType>& channels);

}  // namespace fyrne::audio
