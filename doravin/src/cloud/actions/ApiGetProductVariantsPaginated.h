#pragma once

#include "fyrne/Result.h"
#include "fyrne/fwd.h"

#include "cloud/model/QvProductVariantsDetailsWithPagination.h"

namespace qeth::cloud::actions {

// One page of the product variants of the action's partner.
struct ApiGetProductVariantsPaginated {
  int pageSize = 0;
  int pageIndex = 0;

  fyrne::Result<model::QvProductVariantsDetailsWithPagination> operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::cloud::actions
