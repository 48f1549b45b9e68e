// File name stems written after the Universal Category System. A parsed name writes back to the
// same stem from its fields.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Check.h"
#include "fyrne/audio/UcsFileName.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view stem(reinterpret_cast<const char*>(data), size);
  const fyrne::Result<fyrne::audio::AudioFileUCSData> parsed = fyrne::audio::parseUcsFileName(stem);
  if (!parsed) {
    return 0;
  }
  const fyrne::audio::AudioFileUCSData& ucs = *parsed;
  std::string written = ucs.catId;
  if (ucs.userCategory) {
    written += "-" + *ucs.userCategory;
  }
  written += "_" + ucs.fxName + "_" + ucs.creatorId + "_" + ucs.sourceId;
  if (ucs.userData) {
    written += "_" + *ucs.userData;
  }
  fuzzing::check(written == stem);
  fuzzing::check(!ucs.vendorCategory || ucs.fxName.starts_with(*ucs.vendorCategory + "-"));
  fuzzing::check(ucs.category().has_value());
  return 0;
}
