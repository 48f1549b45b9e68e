#pragma once

#include "fyrne/Array.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

#include "cloud/model/QvPackageFile.h"

namespace qeth::cloud::actions {

// The file list of one package.
struct ApiGetPackageFiles {
  long long packageId = 0;

  fyrne::Result<fyrne::Array<model::QvPackageFile>> operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::cloud::actions
