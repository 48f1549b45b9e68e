/*
 * Binds the destination path and the verify flag by name; a run returns the detail::unavailable
 * result without reading either field or the context's entity.
 */
#include "app/actions/LocateLocalProductVariant.h"

#include "app/actions/detail/Unavailable.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> LocateLocalProductVariant::operator()(fyrne::ActionContext&) const {
  return detail::unavailable("LocateLocalProductVariant");
}

void LocateLocalProductVariant::bindFields(fyrne::TypeBuilder<LocateLocalProductVariant>& t) {
  t.bindField<&LocateLocalProductVariant::destinationPath>("destinationPath");
  t.bindField<&LocateLocalProductVariant::verifyContents>("verifyContents");
}

}  // namespace qeth::app::actions
