#pragma once

#include "app/model/AvailableProductVariantVersion.h"
#include "fyrne/Array.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// The versions of the context's product that the account can install.
struct GetAllAvailableVersions {
  fyrne::Result<fyrne::Array<model::AvailableProductVariantVersion>> operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::app::actions
