#pragma once

#include "fyrne/Path.h"

namespace qeth::app {

// The application settings folder holds the sign-in tokens, the telemetry records, the download
// cache with its addresses and the extraction protocols: what an earlier version left open to
// others there is narrowed to its owner. The folder and every folder below it get at most mode
// 0700, every regular file at most 0600. Links are neither followed nor changed (the folder
// itself may be one), entries of other users and other kinds of entries are left as they are,
// and nothing outside the folder is touched. A missing folder is left alone; the application
// creates it owner-only when it first needs it. Failures leave the entry as it was.
void narrowSettingsFolder(const fyrne::Path& folder);

}  // namespace qeth::app
