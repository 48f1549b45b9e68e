#include "cloud/actions/ApiSyncClientDetails.h"

#include <optional>
#include <string>

#include "cloud/actions/ApiRequest.h"
#include "cloud/actions/ClientIdentity.h"
#include "cloud/actions/PlainRequest.h"
#include "cloud/actions/SignInRequest.h"
#include "cloud/actions/Util.h"
#include "cloud/model/ClientDetails.h"
#include "common/Version.h"
#include "common/model/BackendError.h"
#include "common/model/VersionMismatchError.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Storage.h"

namespace qeth::cloud::actions {

fyrne::Result<fyrne::Nothing> ApiSyncClientDetails::operator()(fyrne::ActionContext& context) const {
  const fyrne::EntityId root = dataRootEntity(context);

  fyrne::net::actions::HttpGet request = makeApiGet(context, "/clientdetails");
  request.params["clientId"] = fyrne::Any(std::string(kClientId));
  request.params["os"] = fyrne::Any(std::string(kPlatformName));
  request.params["version"] = fyrne::Any(kAppVersion.toString());
  fyrne::Result<model::ClientDetails> details = performPlainRequest<model::ClientDetails>(context, request);
  if (!details) {
    return details.error();
  }

  const std::optional<common::Version> latest = common::scanVersion(details->latestVersion);
  if (!latest) {
    return fyrne::Error(fyrne::Any(common::model::BackendError("Invalid version format")));
  }
  const bool newer = *latest > kAppVersion;
  details->isNewerVersion = newer;
  const bool mandatory = details->mandatoryUpdate;
  std::string required = details->latestVersion;
  (void)context.storage()->assignOrUpdate(root, std::move(*details));
  (void)context.tick();

  if (mandatory && newer) {
    return fyrne::Error(fyrne::Any(common::model::VersionMismatchError(fyrne::LogLevel::kWarning, std::move(required))));
  }
  return fyrne::Nothing{};
}

}  // namespace qeth::cloud::actions
