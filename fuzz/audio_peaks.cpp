// The waveform cache of an audio file: JSON text read through the serializer into the peak data
// (its own JSON hooks, full and compact form), which must write a text that reads again and
// settles (the compact form keeps 8 bits of each value), and whose peaks stay within full scale; and the base64 decoder of the compact
// form on the raw input, whose bytes encode to a text that decodes to them again.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Check.h"
#include "ModuleTypes.h"
#include "WritesBack.h"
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
  if (const auto bytes = fyrne::decodeBase64(text)) {
    fuzzing::check(fyrne::decodeBase64(fyrne::encodeBase64(*bytes)) == bytes);
  }
  const fyrne::TypeInfo& type = fyrne::typeInfo<fyrne::audio::AudioFilePeakData>();
  if (auto value = fyrne::Serializer::valueFromText(text, type, false)) {
    if (const auto* peaks = value->tryGet<fyrne::audio::AudioFilePeakData>()) {
      constexpr float kLowest = -32768.0F / 32767.0F;
      for (const float position : {0.0F, 0.5F, 0.999F}) {
        const auto [low, high] = peaks->getPeak(position);
        fuzzing::check(low >= kLowest && low <= 1.0F && high >= kLowest && high <= 1.0F);
      }
    }
    // Fewer than 256 values a channel are written in the compact form, which keeps 8 bits each.
    fuzzing::checkPlainTextWritesBack(*value, type, false, fuzzing::Exactness::kSettles);
  }
  return 0;
}
