#include "cloud/actions/ApiSendTelemetry.h"

#include "cloud/actions/ApiRequest.h"
#include "cloud/actions/AuthorizedRequest.h"
#include "cloud/actions/Util.h"
#include "fyrne/ActionContext.h"

namespace qeth::cloud::actions {

fyrne::Result<fyrne::Nothing> ApiSendTelemetry::operator()(fyrne::ActionContext& context) const {
  if (logs.empty() && metrics.empty()) {
    return fyrne::Nothing{};
  }
  if (fyrne::Result<fyrne::Nothing> root = checkDataRootEntity(context); !root) {
    return root.error();
  }
  fyrne::net::actions::HttpPost post = makeApiPost(context, "/telemetry");
  post.suppressLogging = true;
  post.timeLimitMs = timeLimitMs;
  // An empty list is left out of the body rather than sent as [].
  if (!logs.empty()) {
    post.params["logs"] = fyrne::Any(logs);
  }
  if (!metrics.empty()) {
    post.params["metrics"] = fyrne::Any(metrics);
  }
  return performAuthorizedRequest<fyrne::Nothing>(context, std::move(post));
}

}  // namespace qeth::cloud::actions
