#include "app/actions/DoConnectToPartner.h"

#include "app/actions/detail/Unavailable.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> DoConnectToPartner::operator()(fyrne::ActionContext&) const {
  return detail::unavailable("DoConnectToPartner");
}

}  // namespace qeth::app::actions
