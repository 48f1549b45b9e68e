#include "cloud/actions/ApiGetProductVariantsById.h"

#include "cloud/actions/ApiRequest.h"
#include "cloud/actions/AuthorizedRequest.h"
#include "fyrne/ActionContext.h"

namespace qeth::cloud::actions {

fyrne::Result<model::QvProductVariantsDetailsWithPagination> ApiGetProductVariantsById::operator()(
    fyrne::ActionContext& context) const {
  fyrne::net::actions::HttpPost post = makeApiPost(context, "/productvariants/details");
  post.params["ids"] = fyrne::Any(variantIds);
  post.params["partnerId"] = fyrne::Any(partnerId);
  return performAuthorizedRequest<model::QvProductVariantsDetailsWithPagination>(context, std::move(post), UnreadableRecords::kSkipUnreadable);
}

}  // namespace qeth::cloud::actions
