/*
 * Signs the user in and brings the client details, partners and user up to date, as a chain of
 * cloud actions run on the application entity. The order matters: the partner records synced first
 * supply the redirect address that the sign-in takes, and the user is synced after the sign-in.
 * The first failure ends the chain, and cancellation is checked between the steps.
 */
#include "app/actions/signin/DoLoginAndSync.h"

#include "app/actions/Util.h"
#include "app/actions/catalog/detail/CatalogSync.h"
#include "app/actions/detail/ReadComponent.h"
#include "app/model/RequireSyncTag.h"
#include "cloud/actions/ApiSignIn.h"
#include "cloud/actions/ApiSyncClientDetails.h"
#include "cloud/actions/ApiSyncPartners.h"
#include "cloud/actions/ApiSyncUser.h"
#include "cloud/model/CreatedTag.h"
#include "cloud/model/Partner.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> DoLoginAndSync::operator()(fyrne::ActionContext& context) const {
  if (auto gate = checkActionPreconditions(context, AppStatus::kUnknown, ActionRequirement::kAppData); !gate) {
    return gate.error();
  }
  const fyrne::EntityId root = getAppEntity(context);
  fyrne::Storage& storage = *context.storage();

  if (auto details = context.run(cloud::actions::ApiSyncClientDetails{}, root); !details) {
    return detail::failureOrCanceled(context, details.error());
  }
  if (!detail::yieldAndGoOn(context)) {
    return detail::canceled();
  }
  if (auto partners = context.run(cloud::actions::ApiSyncPartners{}, root); !partners) {
    return detail::failureOrCanceled(context, partners.error());
  }

  // Stays unset without a referrer, or when no partner with a redirect address matches it; the
  // sign-in then runs without one.
  std::optional<std::string> redirectUrl;
  for (const fyrne::EntityHandle& partner : storage.view<cloud::model::Partner>(root)) {
    // Comes before the referrer check, so that newly created partners are marked for syncing in
    // runs without a referrer too.
    if (storage.has(partner.entity(), fyrne::typeInfo<cloud::model::CreatedTag>().id)) {
      (void)storage.assignOrUpdate(partner.entity(), model::RequireSyncTag{});
    }
    if (!referrerId) {
      continue;
    }
    const std::optional<cloud::model::Partner> record =
        detail::readComponent<cloud::model::Partner>(storage, partner.entity());
    // The partner whose sign-in page the user came through names the redirect address.
    if (record && record->redirectUrl && record->authAlias == *referrerId) {
      // The loop goes on after a match because later partners may still need their sync tag; if
      // two matched, the last would win.
      redirectUrl = record->redirectUrl;
    }
  }
  if (authCode) {
    // Tells the user interface that a fresh sign-in happened.
    (void)storage.assignOrUpdate(root, model::RequireSyncTag{});
  }
  if (!detail::yieldAndGoOn(context)) {
    return detail::canceled();
  }

  // Runs with or without an authCode, which is passed on as it is.
  if (auto signIn = context.run(cloud::actions::ApiSignIn{authCode, referrerId, redirectUrl}, root); !signIn) {
    return detail::failureOrCanceled(context, signIn.error());
  }
  if (!context.shouldRun()) {
    return detail::canceled();
  }
  if (auto user = context.run(cloud::actions::ApiSyncUser{}, root); !user) {
    return detail::failureOrCanceled(context, user.error());
  }
  // Checked even after the last step, so a run canceled during the user sync reports the
  // cancellation instead of success.
  if (!context.shouldRun()) {
    return detail::canceled();
  }
  return fyrne::Nothing{};
}

void DoLoginAndSync::bindFields(fyrne::TypeBuilder<DoLoginAndSync>& t) {
  t.bindField<&DoLoginAndSync::authCode>("authCode");
  t.bindField<&DoLoginAndSync::referrerId>("referrerId");
}

}  // namespace qeth::app::actions
