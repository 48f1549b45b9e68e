#pragma once

#include "fyrne/Path.h"

namespace qeth::app {

// The application settings folder holds the sign-in tokens: an existing folder that others may
// enter or read is narrowed to its owner (mode 0700). A missing folder is left alone; the
// application creates it owner-only when it first needs it.
void narrowSettingsFolder(const fyrne::Path& folder);

}  // namespace qeth::app
