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

std::optional<std::vector<std::uint8_t>> protocolBytes(const qeth::app::model::ExtractionProtocol& protocol) {
  fyrne::Serializer serializer;
  serializer.mode = fyrne::Serializer::kAnnotated;
  const auto document = serializer.toJson(fyrne::Any(protocol));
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
  if (auto protocol = qeth::app::actions::readExtractionProtocol(std::span<const std::uint8_t>(data, size))) {
    fuzzing::checkWritesBack(*protocol, &protocolBytes, [](const std::vector<std::uint8_t>& bytes) {
      return qeth::app::actions::readExtractionProtocol(bytes);
    });
  }
  return 0;
}
