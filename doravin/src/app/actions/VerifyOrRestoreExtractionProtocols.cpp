#include "app/actions/VerifyOrRestoreExtractionProtocols.h"

#include "app/actions/detail/Unavailable.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> VerifyOrRestoreExtractionProtocols::operator()(fyrne::ActionContext&) const {
  return detail::unavailable("VerifyOrRestoreExtractionProtocols");
}

void VerifyOrRestoreExtractionProtocols::bindFields(fyrne::TypeBuilder<VerifyOrRestoreExtractionProtocols>& t) {
  t.bindField<&VerifyOrRestoreExtractionProtocols::packages>("packages");
}

}  // namespace qeth::app::actions
