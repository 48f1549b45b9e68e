/*
 * Registers the two login fields by name and answers each run with the detail::unavailable result;
 * neither the fields nor the context are read.
 */
#include "app/actions/DoLoginAndSync.h"

#include "app/actions/detail/Unavailable.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> DoLoginAndSync::operator()(fyrne::ActionContext&) const {
  return detail::unavailable("DoLoginAndSync");
}

void DoLoginAndSync::bindFields(fyrne::TypeBuilder<DoLoginAndSync>& t) {
  t.bindField<&DoLoginAndSync::authCode>("authCode");
  t.bindField<&DoLoginAndSync::referrerId>("referrerId");
}

}  // namespace qeth::app::actions
