#include "cloud/actions/ApiSignOut.h"

#include <mutex>
#include <string>

#include "cloud/CloudServices.h"
#include "cloud/actions/SignInRequest.h"
#include "cloud/actions/Util.h"
#include "cloud/model/AuthData.h"
#include "cloud/model/PartnerUserAssociation.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/net/MimeTypes.h"
#include "fyrne/net/actions/HttpPost.h"

namespace qeth::cloud::actions {

fyrne::Result<fyrne::Nothing> ApiSignOut::operator()(fyrne::ActionContext& context) const {
  if (fyrne::Result<fyrne::Nothing> root = checkDataRootEntity(context); !root) {
    return root.error();
  }
  fyrne::Storage& storage = *context.storage();
  const fyrne::EntityId entity = context.entityId();
  storage.removeFromChildren(entity, fyrne::typeInfo<model::PartnerUserAssociation>().id);

  fyrne::net::actions::HttpPost post;
  {
    // A refresh in flight ends before the tokens are read, so the refresh token given up is the
    // newest one and no refresh stores tokens after they were removed.
    const std::lock_guard lock(authRefreshMutex(context));
    std::optional<model::AuthData> stored = readAuthData(context);
    if (!stored) {
      return fyrne::Nothing{};
    }
    post.url = makeLogoutEndpoint(cloudServices(context).endpoints.signIn);
    post.setContentType(fyrne::net::kMimeFormUrlEncoded);
    post.params["client_id"] = fyrne::Any(std::string(kClientId));
    post.params["refresh_token"] = fyrne::Any(std::move(stored->refresh_token));
    // The tokens are gone locally before the request leaves, whatever the server answers.
    removeAuthData(context);
  }
  // The outcome is not reported: signing out succeeds also when the server cannot be reached.
  static_cast<void>(context.run(post, entity));
  return fyrne::Nothing{};
}

}  // namespace qeth::cloud::actions
