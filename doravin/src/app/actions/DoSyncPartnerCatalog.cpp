/*
 * Makes forceUpdate known to the type database and returns the detail::unavailable result from
 * each run.
 */
#include "app/actions/DoSyncPartnerCatalog.h"

#include "app/actions/detail/Unavailable.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> DoSyncPartnerCatalog::operator()(fyrne::ActionContext&) const {
  return detail::unavailable("DoSyncPartnerCatalog");
}

void DoSyncPartnerCatalog::bindFields(fyrne::TypeBuilder<DoSyncPartnerCatalog>& t) {
  // Marked transient, unlike the field of the same name in DoSyncProductAssets.
  t.bindField<&DoSyncPartnerCatalog::forceUpdate>("forceUpdate", fyrne::FieldOptions::kTransient);
}

}  // namespace qeth::app::actions
