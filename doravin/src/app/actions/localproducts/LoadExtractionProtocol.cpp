#include "app/actions/localproducts/LoadExtractionProtocol.h"

#include <fmt/format.h>

#include <utility>

#include "app/actions/Util.h"
#include "fyrne/ActionContext.h"
#include "fyrne/BinaryFormat.h"
#include "fyrne/Serializer.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::actions {

fyrne::Result<model::ExtractionProtocol> LoadExtractionProtocol::operator()(fyrne::ActionContext& context) const {
  fyrne::Result<fyrne::vfs::File> file = getProtocolFilePath(context, fileName);
  if (!file) {
    return file.error();
  }
  if (!file->exists()) {
    return fyrne::Error("Protocol file does not exist");
  }
  if (!file->isFile()) {
    return fyrne::Error("Protocol file is not a file");
  }
  // A size the file system cannot tell passes; the read below reports that file.
  if (file->size() == 0) {
    return fyrne::Error("Protocol file is empty");
  }
  auto content = file->readContentAsBinary();
  if (!content) {
    return fyrne::Error(fmt::format("Failed to read protocol file content: {}", content.error().message()));
  }
  return readExtractionProtocol(*content);
}

fyrne::Result<model::ExtractionProtocol> readExtractionProtocol(std::span<const std::uint8_t> content) {
  auto document = fyrne::Serializer::decodeBinary(content, fyrne::BinaryFormat::kBson);
  if (!document) {
    return fyrne::Error(fmt::format("Failed to unserialize extraction protocol: {}", document.error().message()));
  }
  fyrne::Serializer reader;
  reader.mode = fyrne::Serializer::kAnnotated;
  auto value = reader.fromJson(*document, fyrne::typeInfo<model::ExtractionProtocol>());
  if (!value) {
    return fyrne::Error(fmt::format("Failed to unserialize extraction protocol: {}", value.error().message()));
  }
  // The annotated document names its own type: it may hold another record than a protocol.
  // tryGet also takes the record out of an engaged optional.
  if (auto* record = value->tryGet<model::ExtractionProtocol>()) {
    return std::move(*record);
  }
  return fyrne::Error("Unexpected error while loading extraction protocol");
}

fyrne::Result<model::ExtractionProtocol> loadExtractionProtocol(fyrne::ActionContext& context, std::string fileName) {
  return context.run(LoadExtractionProtocol{std::move(fileName)}, fyrne::EntityId{0}, {});
}

}  // namespace qeth::app::actions
