#pragma once

#include "app/model/ExtractionProtocol.h"
#include "fyrne/Path.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Writes an extraction protocol file; yields its path. Its members are set by the code that
// runs it and are not bound as fields.
struct SaveExtractionProtocol {
  // The protocol to write.
  model::ExtractionProtocol protocol;
  // Writes the temporary file name, for an extraction that ended early.
  bool isTemporary = false;

  fyrne::Result<fyrne::Path> operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::app::actions
