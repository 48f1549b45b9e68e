// Storage snapshots in the annotated form: JSON text read into a scratch storage, once
// tolerating missing fields (as storageFromText does) and once refusing them. What loads
// writes a snapshot that loads again and writes the same.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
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
  if (auto loaded = fyrne::Serializer::storageFromText(text)) {
    fuzzing::checkWritesBack(
        *loaded,
        [](const std::unique_ptr<fyrne::detail::ScratchStorage>& storage) {
          return fuzzing::present(fyrne::Serializer::storageToText(*storage));
        },
        [](const std::string& written) { return fyrne::Serializer::storageFromText(written); });
  }
  auto document = fyrne::Serializer::parseJson(text);
  if (document) {
    fyrne::Serializer strict;
    strict.mode = fyrne::Serializer::kAnnotated;
    if (auto loaded = strict.loadSnapshot(*document, fyrne::Serializer::universalSchema())) {
      fuzzing::checkSnapshotWritesBack(*loaded, strict, fyrne::Serializer::universalSchema(), &fuzzing::wholeStorage);
    }
  }
  return 0;
}
