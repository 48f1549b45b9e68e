#pragma once

#include "fyrne/Path.h"

namespace qeth::app::actions {

// Where the extract step puts the archive entry at `entryPath`: its path below the archive
// folder `rootPath` (stored in `relative`) resolved against `destination`. Invalid when the entry
// does not lie below the root folder; the step writes only targets that are children of the
// destination.
fyrne::Path archiveEntryTarget(const fyrne::Path& destination, const fyrne::Path& rootPath,
                               const fyrne::Path& entryPath, fyrne::Path& relative);

}  // namespace qeth::app::actions
