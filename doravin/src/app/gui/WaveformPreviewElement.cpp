#include "app/gui/WaveformPreviewElement.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <fmt/format.h>

#include "fyrne/Any.h"
#include "fyrne/ComponentHandle.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/audio/AudioFilePeakData.h"
#include "fyrne/gui/GuiEnums.h"
#include "fyrne/gui/NativeElementKind.h"
#include "fyrne/gui/elements/SvgElement.h"

namespace qeth::app::gui {

namespace {

using fyrne::Any;
using fyrne::audio::AudioFilePeakData;
using fyrne::gui::Element;
using fyrne::gui::detail::kProp;

// The drawing's units: 256 slices across, the centre line at 9.5, a full-scale sample 9.5 from
// it, and a margin of 0.25 on either side so that silence still shows a line.
constexpr int kSlices = 256;
constexpr float kSliceStep = 0.00390625f;  // 1 / 256
constexpr float kCentre = 9.5f;
constexpr float kAmplitude = 9.5f;
constexpr float kMargin = 0.25f;

// The amplitude of slice i: the larger of the slice's minimum and maximum, by its magnitude.
float amplitudeAt(const AudioFilePeakData& peaks, int slice) {
  const auto [low, high] = peaks.getPeak(static_cast<float>(slice) * kSliceStep);
  return std::fabs(std::max(low, high));
}

void onPeakDataChanged(Element element, const fyrne::EntityHandle& handle) {
  if (!handle.isStorageAlive() || !handle.has<AudioFilePeakData>()) {
    element.removeProp(kProp<"text">);
    return;
  }
  // A component that cannot be read counts as an empty record.
  fyrne::ComponentHandle<AudioFilePeakData> component(handle);
  const AudioFilePeakData* peaks = component.get();
  element.setProp(kProp<"text">, Any(buildWaveformPath(peaks != nullptr ? *peaks : AudioFilePeakData{})));
}

}  // namespace

std::string buildWaveformPath(const AudioFilePeakData& peaks) {
  if (peaks.framesPerValue == 0 || peaks.channelCount == 0 ||
      static_cast<unsigned long long>(peaks.framesPerValue) * (peaks.values.size() / peaks.channelCount) == 0) {
    return {};
  }
  fmt::memory_buffer out;
  const auto append = [&out](float x, float y) {
    // Adding 0 turns a negative zero into one that prints as "0".
    fmt::format_to(std::back_inserter(out), "L{} {}", static_cast<int>(x), y + 0.0f);
  };
  fmt::format_to(std::back_inserter(out), "<path fill=\"white\" d=\"M0 {}", kCentre);
  for (int slice = 0; slice < kSlices; ++slice) {
    append(static_cast<float>(slice), kCentre - amplitudeAt(peaks, slice) * kAmplitude - kMargin);
  }
  for (int slice = kSlices - 1; slice >= 0; --slice) {
    append(static_cast<float>(slice), amplitudeAt(peaks, slice) * kAmplitude + kCentre + kMargin);
  }
  fmt::format_to(std::back_inserter(out), "\"/>");
  return fmt::to_string(out);
}

void WaveformPreviewElement::create(const fyrne::gui::ElementPrototype& prototype, fyrne::gui::detail::GuiEntity parentHint) {
  fyrne::gui::SvgElement::create(prototype, parentHint);
  Element element = prototype.element();
  element.setProp(kProp<"viewBox">, Any(std::string("0 0 256 20")));
  element.setProp(kProp<"objectFit">, Any(fyrne::gui::ObjectFit::kFill));
  auto& attachment = fyrne::gui::detail::ElementImpl::getOrCreateState<fyrne::gui::detail::MultiAttachment>(element);
  const fyrne::TypeId type = fyrne::typeInfo<AudioFilePeakData>().id;
  if (!attachment.hasConnection(type)) {
    attachment.connect(type, kProp<"entity">);
  }
  attachment.setOnChange(type, &onPeakDataChanged);
}

}  // namespace qeth::app::gui
