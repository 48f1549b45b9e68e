/*
 * Registers the record of per-file conflict decisions, whose single field is a dictionary of
 * policies. ExistingFilesPolicy, the type of its values, is not registered here but by a function
 * of its own.
 */
#include "app/model/FileConflictResolutionData.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::model {

void registerFileConflictResolutionData(fyrne::TypeDb& db) {
  db.registerModel<FileConflictResolutionData>("FileConflictResolutionData",
                                               [](fyrne::TypeBuilder<FileConflictResolutionData>& t) {
                                                 t.bindField<&FileConflictResolutionData::perFilePolicy>(
                                                     "perFilePolicy");
                                               });
}

}  // namespace qeth::app::model
