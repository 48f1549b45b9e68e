#include "cloud/actions/ApiGetPackageFiles.h"

#include <fmt/format.h>

#include "cloud/actions/ApiRequest.h"
#include "cloud/actions/AuthorizedRequest.h"
#include "cloud/actions/Util.h"
#include "fyrne/ActionContext.h"

namespace qeth::cloud::actions {

fyrne::Result<fyrne::Array<model::QvPackageFile>> ApiGetPackageFiles::operator()(fyrne::ActionContext& context) const {
  if (fyrne::Result<fyrne::Nothing> root = checkDataRootEntity(context); !root) {
    return root.error();
  }
  return performAuthorizedRequest<fyrne::Array<model::QvPackageFile>>(context, makeApiGet(context, fmt::format("/packages/{}/files", packageId)));
}

}  // namespace qeth::cloud::actions
