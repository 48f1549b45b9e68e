/*
 * The detail::unavailable result converts to this action's own result type; no
 * RestoreAppDataResult is built here.
 */
#include "app/actions/DoRestoreAppData.h"

#include "app/actions/detail/Unavailable.h"

namespace qeth::app::actions {

fyrne::Result<model::RestoreAppDataResult> DoRestoreAppData::operator()(fyrne::ActionContext&) const {
  return detail::unavailable("DoRestoreAppData");
}

}  // namespace qeth::app::actions
