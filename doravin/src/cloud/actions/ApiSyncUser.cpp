#include "cloud/actions/ApiSyncUser.h"

#include <string>

#include "cloud/actions/ApiRequest.h"
#include "cloud/actions/AuthorizedRequest.h"
#include "cloud/actions/ClientIdentity.h"
#include "cloud/actions/Util.h"
#include "cloud/model/Partner.h"
#include "cloud/model/PartnerUserAssociation.h"
#include "cloud/model/User.h"
#include "fyrne/ActionContext.h"
#include "fyrne/DenseSet.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/platform/Process.h"

namespace qeth::cloud::actions {

fyrne::Result<fyrne::Nothing> ApiSyncUser::operator()(fyrne::ActionContext& context) const {
  const fyrne::EntityId root = dataRootEntity(context);

  fyrne::net::actions::HttpPost request = makeApiPost(context, "/users");
  request.params["AppHash"] = fyrne::Any(std::string(kAppHash));
  request.params["AppVersion"] = fyrne::Any(kAppVersion.toString());
  request.params["Platform"] = fyrne::Any(std::string(kPlatformName));
  request.params["PlatformVersion"] = fyrne::Any(fyrne::getOsVersionString());
  fyrne::Result<model::User> user = performAuthorizedRequest<model::User>(context, std::move(request));
  if (!user) {
    return user.error();
  }

  fyrne::Storage& storage = *context.storage();
  const fyrne::TypeId partnerType = fyrne::typeInfo<model::Partner>().id;
  fyrne::DenseSet<long long> linked;
  for (const model::PartnerUserAssociation& association : user->partners) {
    fyrne::Result<fyrne::EntityId> partner = storage.find(root, partnerType, fyrne::Any(association.partnerId));
    if (!partner) {
      continue;
    }
    linked.insert(association.partnerId);
    (void)storage.assignOrUpdate(*partner, association);
  }

  for (const fyrne::EntityHandle& partner : storage.view<model::Partner>(root)) {
    fyrne::Result<long long> id = storage.getField<&model::Partner::id>(partner.entity());
    if (id && !linked.contains(*id)) {
      (void)storage.remove(partner.entity(), fyrne::typeInfo<model::PartnerUserAssociation>().id);
    }
  }
  return fyrne::Nothing{};
}

}  // namespace qeth::cloud::actions
