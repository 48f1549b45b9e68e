/*
 * Fetches one page of audio assets by turning the action's fields into query parameters of an
 * authorised GET. Checks that can fail without the server come first, so a refused call sends no
 * asset request.
 */
#include "cloud/actions/ApiGetAudioAssetsPaginated.h"

#include <string>

#include "cloud/actions/ApiRequest.h"
#include "cloud/actions/AuthorizedRequest.h"
#include "cloud/actions/Util.h"
#include "fyrne/ActionContext.h"

namespace qeth::cloud::actions {

fyrne::Result<model::QvAudioAssetsWithPagination> ApiGetAudioAssetsPaginated::operator()(fyrne::ActionContext& context) const {
  if (fyrne::Result<fyrne::Nothing> root = checkDataRootEntity(context); !root) {
    return root.error();
  }
  if (pageSize == 0) {
    return makeInternalError(fyrne::LogLevel::kError, "Invalid page size");
  }
  fyrne::net::actions::HttpGet get = makeApiGet(context, "/assets");
  // When the flag is false the parameter is left out, so false means no filter, not "assets
  // outside cloud storage".
  if (isInCloudStorage) {
    get.params["IsInCloudStorage"] = fyrne::Any(std::string("true"));
  }
  get.params["PageIndex"] = fyrne::Any(pageIndex);
  get.params["PageSize"] = fyrne::Any(pageSize);
  // A version names its variant, so the variant is sent only without one.
  if (productVariantVersionId) {
    get.params["ProductVariantVersionId"] = fyrne::Any(*productVariantVersionId);
  } else {
    get.params["ProductVariantId"] = fyrne::Any(productVariantId);
  }
  // The request is moved from here, so parameters have to be set before this line.
  return performAuthorizedRequest<model::QvAudioAssetsWithPagination>(context, std::move(get), UnreadableRecords::kSkipUnreadable);
}

}  // namespace qeth::cloud::actions
