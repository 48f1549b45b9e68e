/*
 * Describes the settings screen's state and its page enum to the type database. The enum is
 * registered inside the model's callback, ahead of the one field that uses it.
 */
#include "app/model/SettingsViewState.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::model {

void registerSettingsViewState(fyrne::TypeDb& db) {
  db.registerModel<SettingsViewState>("SettingsViewState", [](fyrne::TypeBuilder<SettingsViewState>& t) {
    using enum SettingsCategory;
    t.db().registerEnum<SettingsCategory>(
        "SettingsCategory", {{kDownload, "kDownload"}, {kAccount, "kAccount"}, {kPrivacy, "kPrivacy"}},
        [](fyrne::TypeBuilder<SettingsCategory>& e) {
          e.valueLabel(kDownload, "Download");
          e.valueLabel(kAccount, "Account");
          e.valueLabel(kPrivacy, "Privacy");
        });
    // A new state starts on the download page, the member's default.
    t.bindField<&SettingsViewState::category>("category");
  });
}

}  // namespace qeth::app::model
