/*
 * Binds `config` under the same field name as in AudioSettings, but for a separate model.
 */
#include "app/model/AudioState.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::model {

void registerAudioState(fyrne::TypeDb& db) {
  db.registerModel<AudioState>("AudioState",
                               [](fyrne::TypeBuilder<AudioState>& t) { t.bindField<&AudioState::config>("config"); });
}

}  // namespace qeth::app::model
