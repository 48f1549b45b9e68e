/*
 * Running this touches no storage or file; it returns the detail::unavailable result.
 */
#include "app/actions/DoSaveUserData.h"

#include "app/actions/detail/Unavailable.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> DoSaveUserData::operator()(fyrne::ActionContext&) const {
  return detail::unavailable("DoSaveUserData");
}

}  // namespace qeth::app::actions
