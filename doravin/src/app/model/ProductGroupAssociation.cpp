/*
 * Registers the link between a variant and its product groups. The index is on `variantId`, so the
 * record leads from a variant to its groups; finding a group's variants means looking through the
 * `groups` arrays.
 */
#include "app/model/ProductGroupAssociation.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::model {

void registerProductGroupAssociation(fyrne::TypeDb& db) {
  db.registerModel<ProductGroupAssociation>("ProductGroupAssociation",
                                            [](fyrne::TypeBuilder<ProductGroupAssociation>& t) {
                                              t.bindField<&ProductGroupAssociation::variantId>(
                                                  "variantId", fyrne::FieldOptions::kIndex);
                                              t.bindField<&ProductGroupAssociation::groups>("groups");
                                            });
}

}  // namespace qeth::app::model
