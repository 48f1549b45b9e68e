/*
 * Gives each application status two texts in the type database: a registered name, spelled like
 * the enumerator, and a label for display. The two are set in separate steps, the names in the
 * list and the labels in the callback, so a new status needs an entry in both.
 */
#include "app/model/AppStatus.h"

#include "fyrne/TypeDb.h"

namespace qeth::app {

void registerAppStatus(fyrne::TypeDb& db) {
  using enum AppStatus;
  // The names keep the leading "k": kStartupDataImport is registered as "kStartupDataImport" but
  // labelled "Importing data".
  db.registerEnum<AppStatus>("AppStatus",
                             {{kUnknown, "kUnknown"},
                              {kStartup, "kStartup"},
                              {kStartupDataImport, "kStartupDataImport"},
                              {kStartupConnect, "kStartupConnect"},
                              {kConnectionError, "kConnectionError"},
                              {kAuthError, "kAuthError"},
                              {kOffline, "kOffline"},
                              {kOnline, "kOnline"},
                              {kUpdateRequired, "kUpdateRequired"},
                              {kUnstable, "kUnstable"},
                              {kShutdown, "kShutdown"}},
                             [](fyrne::TypeBuilder<AppStatus>& t) {
                               // Labels can be reworded without touching the registered names
                               // above, which are what identifies a value by text.
                               t.valueLabel(kUnknown, "Unknown");
                               t.valueLabel(kStartup, "Starrt");
                               t.valueLabel(kStartupDataImport, "Importing data");
                               t.valueLabel(kStartupConnect, "Connecting");
                               t.valueLabel(kConnectionError, "Connection error");
                               t.valueLabel(kAuthError, "Authorization error");
                               t.valueLabel(kOffline, "Offline");
                               t.valueLabel(kOnline, "Online");
                               t.valueLabel(kUpdateRequired, "Update required");
                               t.valueLabel(kUnstable, "Unstable");
                               t.valueLabel(kShutdown, "Shutdown");
                             });
}

}  // namespace qeth::app
