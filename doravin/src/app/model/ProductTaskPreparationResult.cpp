/*
 * Describes the outcome of preparing a task to the type database, as an error kind, a list of
 * issues and a start flag. Both enums it uses are registered by registerProductTaskError, not
 * here.
 */
#include "app/model/ProductTaskPreparationResult.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::model {

void registerProductTaskPreparationResult(fyrne::TypeDb& db) {
  db.registerModel<ProductTaskPreparationResult>("ProductTaskPreparationResult",
                                                 [](fyrne::TypeBuilder<ProductTaskPreparationResult>& t) {
                                                   t.bindField<&ProductTaskPreparationResult::errorKind>("errorKind");
                                                   t.bindField<&ProductTaskPreparationResult::issues>("issues");
                                                   // Bound as a value of its own, because it cannot be
                                                   // derived from an empty issue list.
                                                   t.bindField<&ProductTaskPreparationResult::canStart>("canStart");
                                                 });
}

}  // namespace qeth::app::model
