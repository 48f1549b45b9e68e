// The extraction protocol files as LoadExtractionProtocol reads them: a BSON document of the
// serializer's annotated form, which must hold one ExtractionProtocol. What reads, written as
// SaveExtractionProtocol writes it, reads again and writes the same bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "AppModuleTypes.h"
#include "WritesBack.h"
#include "app/actions/localproducts/LoadExtractionProtocol.h"
#include "fyrne/BinaryFormat.h"
#include "fyrne/Serializer.h"

namespace {

// The protocol held by `protocol`, written as SaveExtractionProtocol writes it.
std::optional<std::vector<std::uint8_t>> protocolBytes(const fyrne::Any& protocol) {
  fyrne::Serializer serializer;
  serializer.mode = fyrne::Serializer::kAnnotated;
  const auto document = serializer.toJson(protocol);
  if (!document) {
    return std::nullopt;
  }
  auto bytes = fyrne::Serializer::encodeBinary(*document, fyrne::BinaryFormat::kBson);
  return bytes ? std::optional<std::vector<std::uint8_t>>(std::move(*bytes)) : std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::bindAppTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Held in an Any, which compares records field by field.
  const auto read = [](std::span<const std::uint8_t> bytes) -> fyrne::Result<fyrne::Any> {
    auto protocol = qeth::app::actions::readExtractionProtocol(bytes);
    if (!protocol) {
      return protocol.error();
    }
    return fyrne::Any(std::move(*protocol));
  };
  if (auto protocol = read(std::span<const std::uint8_t>(data, size))) {
    fuzzing::checkWritesBack(*protocol, &protocolBytes,
                             [&](const std::vector<std::uint8_t>& bytes) { return read(bytes); });
  }
  return 0;
}
