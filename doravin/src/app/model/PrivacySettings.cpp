/*
 * Registers the two telemetry consents as separate fields, so either can be on without the other.
 * Both are false in a default-constructed record.
 */
#include "app/model/PrivacySettings.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::model {

void registerPrivacySettings(fyrne::TypeDb& db) {
  db.registerModel<PrivacySettings>("PrivacySettings", [](fyrne::TypeBuilder<PrivacySettings>& t) {
    t.bindField<&PrivacySettings::enableDiagnostics>("enableDiagnostics");
    t.bindField<&PrivacySettings::enableUsageStatistics>("enableUsageStatistics");
  });
}

}  // namespace qeth::app::model
