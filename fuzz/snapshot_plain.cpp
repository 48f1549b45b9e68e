// Storage snapshots in the plain form: JSON text read into a scratch storage with the
// universal schema, hidden fields included and not. What loads writes a snapshot that loads
// again and writes the same.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzRecords.h"
#include "WritesBack.h"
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
  fyrne::Serializer strict;
  fyrne::Serializer lenient;
  lenient.missingFields = fyrne::Serializer::kIgnore;
  lenient.hiddenFields = fyrne::Serializer::kInclude;
  for (const fyrne::Serializer* plain : {&strict, &lenient}) {
    if (auto loaded = plain->loadSnapshot(*document, fyrne::Serializer::universalSchema())) {
      fuzzing::checkSnapshotWritesBack(*loaded, *plain, fyrne::Serializer::universalSchema(), &fuzzing::wholeStorage);
    }
  }
  return 0;
}
