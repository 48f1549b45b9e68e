#pragma once

#include "fyrne/Path.h"

namespace qeth::app::actions {

// Beside a package archive in a task's temporary folder, while the archive is partial: the
// validator of the answer whose bytes it holds, in a hidden sibling ("." + the archive's name +
// ".validator"), which a resumed download sends as "If-Range".
fyrne::Path makeArchiveValidatorPath(const fyrne::Path& archive);

// Removes the archive and its validator, so that the next download starts from the first byte;
// what is missing is skipped and failures are ignored.
void discardPackageArchive(const fyrne::Path& archive);

}  // namespace qeth::app::actions
