#include "cloud/actions/GetPartnerLoginUrl.h"

#include <optional>

#include "cloud/CloudServices.h"
#include "cloud/actions/PartnerEntity.h"
#include "cloud/actions/Util.h"
#include "fyrne/ActionContext.h"

namespace qeth::cloud::actions {

fyrne::Result<std::string> GetPartnerLoginUrl::operator()(fyrne::ActionContext& context) const {
  fyrne::Result<std::string> alias = readPartnerAlias(context);
  if (!alias) {
    return alias.error();
  }
  const std::optional<std::string> redirectUrl = readPartnerRedirectUrl(context);
  CloudServices& services = cloudServices(context);
  // A pending sign-in with its own state and verifier: only its redirect is taken back.
  return services.pendingSignIns.begin(services.endpoints.signIn, *alias, redirectUrl);
}

}  // namespace qeth::cloud::actions
