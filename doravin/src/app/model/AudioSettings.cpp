/*
 * Binds the user's audio configuration as one field, `config`, which holds the whole backend
 * record.
 */
#include "app/model/AudioSettings.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::model {

void registerAudioSettings(fyrne::TypeDb& db) {
  db.registerModel<AudioSettings>(
      "AudioSettings", [](fyrne::TypeBuilder<AudioSettings>& t) { t.bindField<&AudioSettings::config>("config"); });
}

}  // namespace qeth::app::model
