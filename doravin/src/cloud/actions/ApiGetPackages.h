#pragma once

#include "fyrne/Array.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

#include "cloud/model/Package.h"

namespace qeth::cloud::actions {

// Every package of one product variant version.
struct ApiGetPackages {
  long long productVariantVersionId = 0;

  fyrne::Result<fyrne::Array<model::Package>> operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::cloud::actions
