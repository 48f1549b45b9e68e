// The serializer reading JSON text into a registered record (plain), and an annotated value
// document. What reads writes a text that reads again and writes the same.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzRecords.h"
#include "WritesBack.h"
#include "fyrne/Serializer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::registerFuzzTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const fyrne::TypeInfo& record = fyrne::typeInfo<fuzzing::Record>();
  if (auto value = fyrne::Serializer::valueFromText(text, record, true)) {
    fuzzing::checkPlainTextWritesBack(*value, record, true);
  }
  if (auto value = fyrne::Serializer::anyFromText(text)) {
    fuzzing::checkWritesBack(
        *value,
        [](const fyrne::Any& v) { return fuzzing::present(fyrne::Serializer::anyToText(v)); },
        [](const std::string& written) { return fyrne::Serializer::anyFromText(written); });
  }
  return 0;
}
