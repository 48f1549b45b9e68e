// Storage snapshots in the plain form: JSON text read into a scratch storage with the
// universal schema, hidden fields included and not.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzRecords.h"
#include "fyrne/Serializer.h"
#include "fyrne/detail/ScratchStorage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::registerFuzzTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto document = fyrne::Serializer::parseJson(text);
  if (!document) {
    return 0;
  }
  fyrne::Serializer plain;
  (void)plain.loadSnapshot(*document, fyrne::Serializer::universalSchema());
  plain.missingFields = fyrne::Serializer::kIgnore;
  plain.hiddenFields = fyrne::Serializer::kInclude;
  (void)plain.loadSnapshot(*document, fyrne::Serializer::universalSchema());
  return 0;
}
