#include "cloud/actions/ApiGetPartnerConnectUrl.h"

#include <optional>

#include "cloud/CloudServices.h"
#include "cloud/actions/ApiRequest.h"
#include "cloud/actions/AuthorizedRequest.h"
#include "cloud/actions/PartnerEntity.h"
#include "cloud/model/QvConnectInfo.h"
#include "common/model/BackendError.h"
#include "fyrne/ActionContext.h"

namespace qeth::cloud::actions {

fyrne::Result<std::string> ApiGetPartnerConnectUrl::operator()(fyrne::ActionContext& context) const {
  fyrne::Result<std::string> alias = readPartnerAlias(context);
  if (!alias) {
    return alias.error();
  }
  fyrne::Result<model::QvConnectInfo> connect =
      performAuthorizedRequest<model::QvConnectInfo>(context, makeApiGet(context, "/users/connect"));
  if (!connect) {
    return connect.error();
  }
  // The state is what ties the redirect to this sign-in; an empty one would let any redirect
  // that carries "state=" through.
  if (connect->state.empty()) {
    return fyrne::Error(fyrne::Any(common::model::BackendError("Connect state is empty")));
  }
  const std::optional<std::string> redirectUrl = readPartnerRedirectUrl(context);
  CloudServices& services = cloudServices(context);
  // The pending sign-in takes the state the cloud API issued, so the redirect must bring it back.
  return services.pendingSignIns.begin(services.endpoints.signIn, *alias, redirectUrl, connect->state);
}

}  // namespace qeth::cloud::actions
