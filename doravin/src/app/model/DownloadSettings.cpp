/*
 * Registers the download preferences with the type database, field by field, and ties the number
 * of parallel downloads to a clamping function.
 */
#include "app/model/DownloadSettings.h"

#include <algorithm>

#include "fyrne/TypeDb.h"

namespace qeth::app::model {
namespace {

// Corrects the value in place instead of rejecting it: 0 becomes 1, 9 becomes 4, and 3 stays as it
// is.
void clampConcurrentDownloads(int& count) { count = std::clamp(count, 1, 4); }

}  // namespace

void registerDownloadSettings(fyrne::TypeDb& db) {
  db.registerModel<DownloadSettings>("DownloadSettings", [](fyrne::TypeBuilder<DownloadSettings>& t) {
    t.bindField<&DownloadSettings::defaultContentPath>("defaultContentPath");
    t.bindField<&DownloadSettings::defaultTempPath>("defaultTempPath");
    t.bindField<&DownloadSettings::defaultFolderStructure>("defaultFolderStructure");
    t.bindField<&DownloadSettings::alwaysAskForLocation>("alwaysAskForLocation");
    t.bindConstrainedField<&DownloadSettings::maxConcurrentDownloads, &clampConcurrentDownloads>(
        "maxConcurrentDownloads");
  });
}

}  // namespace qeth::app::model
