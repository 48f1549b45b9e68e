// The serializer reading JSON text into a registered record (plain), and an annotated value
// document; what reads is written again.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzRecords.h"
#include "fyrne/Serializer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::registerFuzzTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const fyrne::TypeInfo& record = fyrne::typeInfo<fuzzing::Record>();
  if (auto value = fyrne::Serializer::valueFromText(text, record, true)) {
    fyrne::Serializer plain;
    (void)plain.toJson(*value);
  }
  if (auto value = fyrne::Serializer::anyFromText(text)) {
    (void)fyrne::Serializer::anyToText(*value);
  }
  return 0;
}
