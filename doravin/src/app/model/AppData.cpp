/*
 * Describes the AppData record to the type database, binding each member under its own name. The
 * fields fall into two groups: the facts of the build, which are bound read-only, and the save
 * times, which are not.
 */
#include "app/model/AppData.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::model {

void registerAppData(fyrne::TypeDb& db) {
  db.registerModel<AppData>("AppData", [](fyrne::TypeBuilder<AppData>& t) {
    constexpr auto kReadOnly = fyrne::FieldOptions::kReadOnly;
    t.bindField<&AppData::projectName>("projectName", kReadOnly);
    t.bindField<&AppData::versionMajor>("versionMajor", kReadOnly);
    t.bindField<&AppData::versionMinor>("versionMinor", kReadOnly);
    t.bindField<&AppData::versionPatch>("versionPatch", kReadOnly);
    t.bindField<&AppData::versionName>("versionName", kReadOnly);
    t.bindField<&AppData::dataVersion>("dataVersion", kReadOnly);
    // Bound without kReadOnly, as these two change while the program runs: they are empty in a new
    // record, whereas the build facts around them are complete from the start.
    t.bindField<&AppData::userSavedAt>("userSavedAt");
    t.bindField<&AppData::partnerSavedAt>("partnerSavedAt");
    t.bindField<&AppData::isDebugVersion>("isDebugVersion", kReadOnly);
    t.bindField<&AppData::isBetaVersion>("isBetaVersion", kReadOnly);
    t.bindField<&AppData::isDeveloperVersion>("isDeveloperVersion", kReadOnly);
    t.bindField<&AppData::buildNumber>("buildNumber", kReadOnly);
    t.bindField<&AppData::buildTime>("buildTime", kReadOnly);
    t.bindField<&AppData::buildHash>("buildHash", kReadOnly);
    t.bindField<&AppData::environment>("environment", kReadOnly);
  });
}

}  // namespace qeth::app::model
