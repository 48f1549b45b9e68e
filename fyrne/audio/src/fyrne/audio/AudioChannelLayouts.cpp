/*
 * Translates between a channel layout and its ordered list of channels, with one table serving
 * both directions. The reverse lookup picks candidates by channel count and compares them through
 * the forward lookup, so a layout is recognised only when it stands in both the table and the
 * candidate list.
 */
#include "fyrne/audio/AudioChannelLayouts.h"

#include <unordered_map>

namespace fyrne::audio {

namespace {

using enum AudioChannelType;
using Layouts = std::unordered_map<AudioChannelLayout, Array<AudioChannelType>>;

const Layouts& layouts() {
  // Built on first use and never changed afterwards, so pointers into it stay valid until static
  // destruction.
  static const Layouts table = {
      {AudioChannelLayout::kMono, {kMono}},
      {AudioChannelLayout::kStereo, {kFrontLeft, kFrontRight}},
      {AudioChannelLayout::k2_1, {kFrontLeft, kFrontRight, kLFE}},
      {AudioChannelLayout::k3_0, {kFrontLeft, kFrontRight, kFrontCenter}},
      {AudioChannelLayout::kQuad, {kFrontLeft, kFrontRight, kBackLeft, kBackRight}},
      {AudioChannelLayout::k5_0, {kFrontLeft, kFrontRight, kFrontCenter, kSideLeft, kSideRight}},
      {AudioChannelLayout::k5_1, {kFrontLeft, kFrontRight, kFrontCenter, kLFE, kSideLeft, kSideRight}},
      {AudioChannelLayout::k6_1, {kFrontLeft, kFrontRight, kFrontCenter, kLFE, kBackCenter, kSideLeft, kSideRight}},
      {AudioChannelLayout::k7_1,
       {kFrontLeft, kFrontRight, kFrontCenter, kLFE, kBackLeft, kBackRight, kSideLeft, kSideRight}},
  };
  return table;
}

}  // namespace

const Array<AudioChannelType>* channelsOfLayout(AudioChannelLayout layout) {
  const Layouts& table = layouts();
  const auto found = table.find(layout);
  return found == table.end() ? nullptr : &found->second;
}

AudioChannelLayout channelLayoutOf(const Array<AudioChannelType>& channels) {
  using enum AudioChannelLayout;
  // The candidates for each channel count, in the order they are tried.
  static constexpr AudioChannelLayout kCandidates[9][2] = {
      {kUnknown, kUnknown}, {kMono, kUnknown}, {kStereo, kUnknown}, {k3_0, k2_1}, {kQuad, kUnknown},
      {k5_0, kUnknown},     {k5_1, kUnknown},  {k6_1, kUnknown},    {k7_1, kUnknown},
  };
  // Keeps the size within the candidate rows, 0 to 8.
  if (channels.empty() || channels.size() > 8) {
    return kUnknown;
  }
  // Order counts: {kFrontRight, kFrontLeft} is tried against kStereo, differs and gives kUnknown.
  // The filler kUnknown has no table entry, so its null list is skipped.
  for (AudioChannelLayout candidate : kCandidates[channels.size()]) {
    const Array<AudioChannelType>* list = channelsOfLayout(candidate);
    if (list != nullptr && *list == channels) {
      return candidate;
    }
  }
  return kUnknown;
}

}  // namespace fyrne::audio
