/*
 * Requests a connect address from the cloud and opens it in the browser, provided that the
 * application is online and not yet connected to the partner. Success means only that the address
 * was opened, not that the account is connected.
 */
#include "app/actions/signin/DoConnectToPartner.h"

#include <string>

#include "app/actions/Util.h"
#include "cloud/actions/ApiGetPartnerConnectUrl.h"
#include "common/model/InternalError.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Any.h"
#include "fyrne/gui/actions/OpenUrl.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> DoConnectToPartner::operator()(fyrne::ActionContext& context) const {
  if (auto allowed = checkActionPreconditions(context, AppStatus::kOnline, ActionRequirement::kNotConnectedToPartner);
      !allowed) {
    return allowed.error();
  }
  fyrne::Result<std::string> address = context.run(cloud::actions::ApiGetPartnerConnectUrl{}, context.entityId());
  if (!address) {
    return address.error();
  }
  // The browser completes the connection; nothing here waits for it.
  if (auto opened = context.run(fyrne::Any(fyrne::gui::actions::OpenUrl{*address}), fyrne::EntityId{0}); !opened) {
    // Keeps the message but wraps it as an InternalError, whereas errors of the earlier steps are
    // returned unchanged.
    return fyrne::Error(
        fyrne::Any(common::model::InternalError(fyrne::LogLevel::kError, std::string(opened.error().message()))));
  }
  return fyrne::Nothing{};
}

}  // namespace qeth::app::actions
