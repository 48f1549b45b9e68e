#pragma once

#include <string>

#include "fyrne/gui/ElementPrototype.h"
#include "fyrne/gui/NativeElementKind.h"

namespace fyrne::audio {
struct AudioFilePeakData;
}

namespace qeth::app::gui {

// The SVG markup of a waveform drawn from peak data into a box of 256 x 20 units: one filled
// path around the centre line y = 9.5, its upper edge left to right and its lower edge back,
// one point per 1/256 of the record (channel 0), at least 0.5 units thick. Empty for a record
// of no frames.
std::string buildWaveformPath(const fyrne::audio::AudioFilePeakData& peaks);

// The element type "qeth.waveformPreview": an "svg" element (viewBox "0 0 256 20", objectFit
// kFill) whose "text" is the waveform of the AudioFilePeakData component of the entity its
// "entity" prop names, rebuilt when the entity or the component changes and removed while there
// is none.
struct WaveformPreviewElement {
  // The tag's set-up: the svg element, its two props and the attachment to the peak data.
  static void create(const fyrne::gui::ElementPrototype& prototype, fyrne::gui::detail::GuiEntity parentHint);
};

}  // namespace qeth::app::gui
