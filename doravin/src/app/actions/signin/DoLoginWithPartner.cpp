/*
 * Opens the partner sign-in in the browser: after the gate and a status check it fetches a login
 * URL for the context's entity and passes it to OpenUrl. Success means that OpenUrl reported
 * success; nothing here waits for the user to finish signing in.
 */
#include "app/actions/signin/DoLoginWithPartner.h"

#include <string>

#include "app/actions/Util.h"
#include "cloud/actions/GetPartnerLoginUrl.h"
#include "common/model/InternalError.h"
#include "fyrne/ActionContext.h"
#include "fyrne/gui/actions/OpenUrl.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> DoLoginWithPartner::operator()(fyrne::ActionContext& context) const {
  if (auto gate = checkActionPreconditions(context, AppStatus::kUnknown, ActionRequirement::kPartner); !gate) {
    return gate.error();
  }
  // A browser sign-in is offered only while the user is not signed in.
  const AppStatus status = getAppStatus(context);
  // Any status other than these two is refused, kUnknown included.
  if (status != AppStatus::kOffline && status != AppStatus::kAuthError) {
    return fyrne::Error(fyrne::Any(
        common::model::InternalError(fyrne::LogLevel::kError, "The action can not be performed at this time")));
  }
  fyrne::Result<std::string> url = context.run(cloud::actions::GetPartnerLoginUrl{}, context.entityId());
  if (!url) {
    return url.error();
  }
  // An OpenUrl error is wrapped anew as an InternalError that keeps only its message, while a URL
  // error above goes back unchanged.
  if (auto opened = context.run(fyrne::gui::actions::OpenUrl{std::move(*url)}); !opened) {
    return fyrne::Error(
        fyrne::Any(common::model::InternalError(fyrne::LogLevel::kError, std::string(opened.error().message()))));
  }
  return fyrne::Nothing{};
}

}  // namespace qeth::app::actions
