#pragma once

#include "fyrne/Nothing.h"
#include "fyrne/Path.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Adopts an existing installation of the context's product found at a folder.
struct LocateLocalProductVariant {
  fyrne::Path destinationPath;
  bool verifyContents = true;

  fyrne::Result<fyrne::Nothing> operator()(fyrne::ActionContext& context) const;

  // Binds the fields while this action is registered.
  static void bindFields(fyrne::TypeBuilder<LocateLocalProductVariant>& t);
};

}  // namespace qeth::app::actions
