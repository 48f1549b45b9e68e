#include "cloud/actions/ApiGetProductVariantsPaginated.h"

#include "cloud/actions/ApiRequest.h"
#include "cloud/actions/AuthorizedRequest.h"
#include "cloud/actions/PartnerEntity.h"
#include "fyrne/ActionContext.h"

namespace qeth::cloud::actions {

fyrne::Result<model::QvProductVariantsDetailsWithPagination> ApiGetProductVariantsPaginated::operator()(
    fyrne::ActionContext& context) const {
  fyrne::Result<long long> partnerId = readPartnerId(context);
  if (!partnerId) {
    return partnerId.error();
  }
  fyrne::net::actions::HttpPost post = makeApiPost(context, "/productvariants/details");
  post.params["pageIndex"] = fyrne::Any(pageIndex);
  post.params["pageSize"] = fyrne::Any(pageSize);
  post.params["partnerId"] = fyrne::Any(*partnerId);
  return performAuthorizedRequest<model::QvProductVariantsDetailsWithPagination>(context, std::move(post), UnreadableRecords::kSkipUnreadable);
}

}  // namespace qeth::cloud::actions
