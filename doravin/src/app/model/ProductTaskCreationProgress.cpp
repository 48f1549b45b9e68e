/*
 * Describes the progress report of task creation to the type database, binding the fraction first
 * and then the three counts it is read together with.
 */
#include "app/model/ProductTaskCreationProgress.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::model {

void registerProductTaskCreationProgress(fyrne::TypeDb& db) {
  db.registerModel<ProductTaskCreationProgress>("ProductTaskCreationProgress",
                                                [](fyrne::TypeBuilder<ProductTaskCreationProgress>& t) {
                                                  // The fraction follows the processed count and not
                                                  // the valid one: 3 of 12 products handled gives
                                                  // 0.25, even if none of the 3 can start.
                                                  t.bindField<&ProductTaskCreationProgress::progress>("progress");
                                                  t.bindField<&ProductTaskCreationProgress::totalItemCount>(
                                                      "totalItemCount");
                                                  t.bindField<&ProductTaskCreationProgress::validItemCount>(
                                                      "validItemCount");
                                                  t.bindField<&ProductTaskCreationProgress::processedItemCount>(
                                                      "processedItemCount");
                                                });
}

}  // namespace qeth::app::model
