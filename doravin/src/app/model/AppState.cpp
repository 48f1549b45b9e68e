/*
 * Binds the one field of the application state record, without options, so it is not read-only.
 */
#include "app/model/AppState.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::model {

void registerAppState(fyrne::TypeDb& db) {
  db.registerModel<AppState>("AppState",
                             [](fyrne::TypeBuilder<AppState>& t) { t.bindField<&AppState::status>("status"); });
}

}  // namespace qeth::app::model
