/*
 * Answers each run with what detail::unavailable yields for this action's name, without reading
 * the context.
 */
#include "app/actions/DoLoginWithPartner.h"

#include "app/actions/detail/Unavailable.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> DoLoginWithPartner::operator()(fyrne::ActionContext&) const {
  return detail::unavailable("DoLoginWithPartner");
}

}  // namespace qeth::app::actions
