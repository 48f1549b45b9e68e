// The waveform cache of an audio file: JSON text read through the serializer into the peak data
// (its own JSON hooks, full and compact form) and written again, and the base64 decoder of the
// compact form on the raw input.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ModuleTypes.h"
#include "fyrne/Base64.h"
#include "fyrne/Serializer.h"
#include "fyrne/audio/AudioFilePeakData.h"
#include "fyrne/audio/AudioTypes.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::bindModuleTypes("audio", &fyrne::audio::registerTypes);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)fyrne::decodeBase64(text);
  const fyrne::TypeInfo& type = fyrne::typeInfo<fyrne::audio::AudioFilePeakData>();
  if (auto value = fyrne::Serializer::valueFromText(text, type, false)) {
    if (const auto* peaks = value->tryGet<fyrne::audio::AudioFilePeakData>()) {
      (void)peaks->getPeak(0.5f);
    }
    fyrne::Serializer writer;
    (void)writer.toJson(*value);
  }
  return 0;
}
