#pragma once

#include <string>

#include "app/model/ExtractionProtocol.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Reads an extraction protocol file. Its member is set by the code that runs it and is not bound
// as a field.
struct LoadExtractionProtocol {
  // The file name in the protocol folder, without folder.
  std::string fileName;

  fyrne::Result<model::ExtractionProtocol> operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::app::actions
