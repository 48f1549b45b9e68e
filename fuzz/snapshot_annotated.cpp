// Storage snapshots in the annotated form: JSON text read into a scratch storage, once
// tolerating missing fields (as storageFromText does) and once refusing them.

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
  (void)fyrne::Serializer::storageFromText(text);
  auto document = fyrne::Serializer::parseJson(text);
  if (document) {
    fyrne::Serializer strict;
    strict.mode = fyrne::Serializer::kAnnotated;
    (void)strict.loadSnapshot(*document, fyrne::Serializer::universalSchema());
  }
  return 0;
}
