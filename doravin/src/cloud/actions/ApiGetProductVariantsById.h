#pragma once

#include "fyrne/Array.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

#include "cloud/model/QvProductVariantsDetailsWithPagination.h"

namespace qeth::cloud::actions {

// The details of chosen product variants of a partner.
struct ApiGetProductVariantsById {
  long long partnerId = 0;
  fyrne::Array<long long> variantIds;  // sent as "ids"

  fyrne::Result<model::QvProductVariantsDetailsWithPagination> operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::cloud::actions
