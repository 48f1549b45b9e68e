#include "cloud/actions/ApiGetPackageDownload.h"

#include <fmt/format.h>

#include "cloud/actions/ApiRequest.h"
#include "cloud/actions/AuthorizedRequest.h"
#include "cloud/actions/Util.h"
#include "fyrne/ActionContext.h"

namespace qeth::cloud::actions {

fyrne::Result<model::QvDownload> ApiGetPackageDownload::operator()(fyrne::ActionContext& context) const {
  if (fyrne::Result<fyrne::Nothing> root = checkDataRootEntity(context); !root) {
    return root.error();
  }
  return performAuthorizedRequest<model::QvDownload>(context, makeApiGet(context, fmt::format("/packages/{}/download", packageId)));
}

}  // namespace qeth::cloud::actions
