#include "app/actions/signin/DoLogout.h"

#include "app/actions/Util.h"
#include "app/actions/catalog/DoSyncUserCatalog.h"
#include "app/actions/data/DoSaveUserData.h"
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
  // The user data is written without the tokens now, while the status still allows saving: the
  // save that follows the sign-out finds kAuthError and is refused, which would leave the given-up
  // refresh token in the file until the program ends. A failed save changes nothing here.
  (void)context.run(DoSaveUserData{}, fyrne::EntityId{0});
  return fyrne::Nothing{};
}

}  // namespace qeth::app::actions
