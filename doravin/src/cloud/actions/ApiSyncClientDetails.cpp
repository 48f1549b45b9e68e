#include "cloud/actions/ApiSyncClientDetails.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "cloud/actions/ApiRequest.h"
#include "cloud/actions/ClientIdentity.h"
#include "cloud/actions/PlainRequest.h"
#include "cloud/actions/SignInRequest.h"
#include "cloud/actions/Util.h"
#include "cloud/model/ClientDetails.h"
#include "common/model/BackendError.h"
#include "common/model/VersionMismatchError.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Storage.h"

namespace qeth::cloud::actions {
namespace {

// Reads "major.minor.patch" as three signed decimal numbers; the dots must be there, text after
// the third number is ignored. None when the text does not have that form.
std::optional<common::Version> scanVersion(std::string_view text) {
  common::Version version;
  const char* position = text.data();
  const char* const end = text.data() + text.size();
  int* const numbers[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    if (i > 0) {
      if (position == end || *position != '.') {
        return std::nullopt;
      }
      ++position;
    }
    const auto [next, error] = std::from_chars(position, end, *numbers[i]);
    if (error != std::errc{}) {
      return std::nullopt;
    }
    position = next;
  }
  return version;
}

}  // namespace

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

  const std::optional<common::Version> latest = scanVersion(details->latestVersion);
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
