#pragma once

#include "app/actions/PackageDownloadProgress.h"
#include "fyrne/ByteSize.h"
#include "fyrne/Path.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Downloads one package of the task of the context's entity into a file.
struct PerformProductTaskDownloadStep {
  long long packageId = 0;
  fyrne::Path destinationPath;
  fyrne::ByteSize expectedSize;

  fyrne::Result<PackageDownloadProgress> operator()(fyrne::ActionContext& context) const;

  // Registers the progress record, then binds the fields, while this action is registered.
  static void bindFields(fyrne::TypeBuilder<PerformProductTaskDownloadStep>& t);
};

}  // namespace qeth::app::actions
