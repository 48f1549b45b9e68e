/*
 * Returns the detail::unavailable result; DoLogout discards it, so an error here does not fail a
 * logout.
 */
#include "app/actions/DoSyncUserCatalog.h"

#include "app/actions/detail/Unavailable.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> DoSyncUserCatalog::operator()(fyrne::ActionContext&) const {
  return detail::unavailable("DoSyncUserCatalog");
}

}  // namespace qeth::app::actions
