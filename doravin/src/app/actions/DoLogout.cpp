#include "app/actions/DoLogout.h"

#include "app/actions/DoSyncUserCatalog.h"
#include "app/actions/Util.h"
#include "cloud/actions/ApiSignOut.h"
#include "cloud/model/PartnerUserAssociation.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> DoLogout::operator()(fyrne::ActionContext& context) const {
  if (auto gate = checkActionPreconditions(context, AppStatus::kUnknown, ActionRequirement::kNone); !gate) {
    return gate.error();
  }
  const fyrne::EntityId root = getAppEntity(context);
  // The user is signed out here even when the server cannot be told.
  (void)context.run(cloud::actions::ApiSignOut{}, root);
  (void)context.storage()->removeFromChildren(root, fyrne::typeInfo<cloud::model::PartnerUserAssociation>().id);
  // Without the partner accounts this leaves the catalog in its signed-out form.
  (void)context.run(DoSyncUserCatalog{}, root);
  return fyrne::Nothing{};
}

}  // namespace qeth::app::actions
