#pragma once

#include <optional>

#include "cloud/model/Package.h"
#include "fyrne/Array.h"
#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Checks the extraction protocols of the context's local product and restores missing ones.
struct VerifyOrRestoreExtractionProtocols {
  std::optional<fyrne::Array<cloud::model::Package>> packages;

  fyrne::Result<fyrne::Nothing> operator()(fyrne::ActionContext& context) const;

  // Binds the fields while this action is registered.
  static void bindFields(fyrne::TypeBuilder<VerifyOrRestoreExtractionProtocols>& t);
};

}  // namespace qeth::app::actions
