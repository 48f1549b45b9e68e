// The binary encodings (BSON, BJData, CBOR, MessagePack, UBJSON): the first byte picks the
// encoding, the rest is decoded and read as a plain record and as an annotated document.
// MessagePack is also indexed without the library's decoder, which must read the same values
// (the core types' readers of indexed values included: as their readers of library values),
// and every decoded document is written by the serializer's own MessagePack writer, which must
// write the library encoder's bytes.

#include <cstddef>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "FuzzRecords.h"
#include "fyrne/BinaryFormat.h"
#include "fyrne/ByteSize.h"
#include "fyrne/Path.h"
#include "fyrne/Serializer.h"
#include "fyrne/TimePoint.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/detail/CoreJsonConverters.h"
#include "fyrne/detail/PackedDocument.h"
#include "fyrne/detail/PackedWriter.h"

namespace {

// The same value with the same kinds all the way down; NaN equals NaN here.
bool sameValue(const nlohmann::json& left, const nlohmann::json& right) {
  if (left.type() != right.type()) {
    return false;
  }
  if (left.is_array() || left.is_object()) {
    if (left.size() != right.size()) {
      return false;
    }
    for (auto l = left.begin(), r = right.begin(); l != left.end(); ++l, ++r) {
      if ((left.is_object() && l.key() != r.key()) || !sameValue(*l, *r)) {
        return false;
      }
    }
    return true;
  }
  if (left.is_number_float() && std::isnan(left.get<double>())) {
    return std::isnan(right.get<double>());
  }
  return left == right;
}

// What a reader makes of a value as a fresh default of the type: the value as text, or the error.
template <typename Read>
std::string readOutcome(const fyrne::TypeInfo& type, Read read) {
  fyrne::Any value = type.functions->factory();
  try {
    read(value);
  } catch (const nlohmann::json::exception& exception) {
    return std::string("error: ") + exception.what();
  }
  auto text = fyrne::Serializer::anyToText(value);
  return text ? *text : "unwritable: " + std::string(text.error().message());
}

// Every core type reads the indexed value as it reads the library's value of the same bytes.
bool coreReadersAgree(const fyrne::detail::PackedValue& packed, const nlohmann::json& document) {
  const fyrne::TypeInfo* types[] = {&fyrne::typeInfo<bool>(),
                                    &fyrne::typeInfo<int>(),
                                    &fyrne::typeInfo<unsigned int>(),
                                    &fyrne::typeInfo<long long>(),
                                    &fyrne::typeInfo<unsigned long long>(),
                                    &fyrne::typeInfo<float>(),
                                    &fyrne::typeInfo<double>(),
                                    &fyrne::typeInfo<std::string>(),
                                    &fyrne::typeInfo<fyrne::Path>(),
                                    &fyrne::typeInfo<fyrne::TimePoint>(),
                                    &fyrne::typeInfo<fyrne::ByteSize>()};
  for (const fyrne::TypeInfo* type : types) {
    const fyrne::detail::PackedReader reader = fyrne::detail::corePackedReader(*type);
    if (reader == nullptr ||
        readOutcome(*type, [&](fyrne::Any& value) { reader(packed, value); }) !=
            readOutcome(*type, [&](fyrne::Any& value) { type->functions->fromJson(document, value); })) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::registerFuzzTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const int format = data[0] % 5;
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);
  auto document = fyrne::Serializer::decodeBinary(bytes, format);
  if (format == fyrne::BinaryFormat::kMessagePack) {
    if (const auto packed = fyrne::detail::PackedDocument::index(bytes);
        packed != nullptr && (!document || !sameValue(packed->root().toJson(), **document) ||
                              !coreReadersAgree(packed->root(), **document))) {
      std::abort();
    }
  }
  if (!document) {
    return 0;
  }
  std::vector<std::uint8_t> written;
  if (fyrne::detail::PackedWriter(written).json(**document, 1) &&
      written != nlohmann::json::to_msgpack(**document)) {
    std::abort();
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
