// The binary encodings (BSON, BJData, CBOR, MessagePack, UBJSON): the first byte picks the
// encoding, the rest is decoded and read as a plain record and as an annotated document.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "FuzzRecords.h"
#include "fyrne/Serializer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::registerFuzzTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const int format = data[0] % 5;
  auto document = fyrne::Serializer::decodeBinary(std::span<const std::uint8_t>(data + 1, size - 1), format);
  if (!document) {
    return 0;
  }
  fyrne::Serializer plain;
  (void)plain.fromJson(*document, fyrne::typeInfo<fuzzing::Record>());
  fyrne::Serializer annotated;
  annotated.mode = fyrne::Serializer::kAnnotated;
  if (auto value = annotated.fromJson(*document, fyrne::TypeInfo::invalid())) {
    (void)annotated.toJson(*value);
  }
  (void)fyrne::Serializer::encodeBinary(*document, format);
  return 0;
}
