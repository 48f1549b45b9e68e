#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "app/model/ExtractionProtocol.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Reads an extraction protocol file. Its member is set by the code that runs it and is not bound
// as a field.
struct LoadExtractionProtocol {
  // The file name in the protocol folder, without folder; its extension is replaced by
  // "protocol".
  std::string fileName;

  fyrne::Result<model::ExtractionProtocol> operator()(fyrne::ActionContext& context) const;
};

// The record held in the bytes of a protocol file: the BSON form of the serializer's annotated
// document of one ExtractionProtocol. Fails with "Failed to unserialize extraction protocol: {}"
// (the decoder's or converter's text), or "Unexpected error while loading extraction protocol"
// for a document of another type.
fyrne::Result<model::ExtractionProtocol> readExtractionProtocol(std::span<const std::uint8_t> content);

// Runs LoadExtractionProtocol for `fileName` nested in `context`, without entity: the record, or
// the action's error unchanged. The one typed run of the action that its readers share.
fyrne::Result<model::ExtractionProtocol> loadExtractionProtocol(fyrne::ActionContext& context, std::string fileName);

}  // namespace qeth::app::actions
