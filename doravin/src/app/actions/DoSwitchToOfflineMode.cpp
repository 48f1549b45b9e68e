/*
 * Returns the detail::unavailable result for this name; the application status is neither read nor
 * changed.
 */
#include "app/actions/DoSwitchToOfflineMode.h"

#include "app/actions/detail/Unavailable.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> DoSwitchToOfflineMode::operator()(fyrne::ActionContext&) const {
  return detail::unavailable("DoSwitchToOfflineMode");
}

}  // namespace qeth::app::actions
