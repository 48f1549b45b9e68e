/*
 * Makes the cleanup step and its progress record known to the type database, and returns the
 * detail::unavailable result from each run without reading the four delete flags.
 */
#include "app/actions/PerformProductTaskCleanupStep.h"

#include "app/actions/detail/Unavailable.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::actions {

fyrne::Result<bool> PerformProductTaskCleanupStep::operator()(fyrne::ActionContext&) const {
  return detail::unavailable("PerformProductTaskCleanupStep");
}

void PerformProductTaskCleanupStep::bindFields(fyrne::TypeBuilder<PerformProductTaskCleanupStep>& t) {
  // The record goes in through the database behind t, with a builder of its own, p, so its field
  // names stay separate from those of the step.
  t.db().registerModel<ProductTaskCleanupProgress>(
      "ProductTaskCleanupProgress", fyrne::TypeOptions::kTransient,
      [](fyrne::TypeBuilder<ProductTaskCleanupProgress>& p) {
        p.bindField<&ProductTaskCleanupProgress::totalItemCount>("totalItemCount");
        p.bindField<&ProductTaskCleanupProgress::processedItemCount>("processedItemCount");
        p.bindField<&ProductTaskCleanupProgress::currentItemPath>("currentItemPath");
      });
  // The flags are bound one by one and default to false, so a caller names each kind of data to
  // delete.
  t.bindField<&PerformProductTaskCleanupStep::deletePreviousVersionData>("deletePreviousVersionData");
  t.bindField<&PerformProductTaskCleanupStep::deleteIncompleteData>("deleteIncompleteData");
  t.bindField<&PerformProductTaskCleanupStep::deleteTemporaryData>("deleteTemporaryData");
  t.bindField<&PerformProductTaskCleanupStep::deleteProtocols>("deleteProtocols");
}

}  // namespace qeth::app::actions
