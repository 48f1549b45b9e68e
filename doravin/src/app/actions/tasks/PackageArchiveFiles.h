#pragma once

#include "fyrne/Path.h"
#include "fyrne/Result.h"

namespace qeth::app::actions {

// Beside a package archive in a task's temporary folder, while the archive is partial: the
// validator of the answer whose bytes it holds, in a hidden sibling ("." + the archive's name +
// ".validator"), which a resumed download sends as "If-Range".
fyrne::Path makeArchiveValidatorPath(const fyrne::Path& archive);

// Fails when someone other than this user could rename or replace an entry on the way to the
// archive's folder (what is checked there could be swapped before it is used), or the folder
// is missing: with a ProductTaskError of kInvalidTempPath that names the folder and says why in
// plain words (its requestErrorDetails). Task planning refuses such a folder; a task kept from
// an earlier version may still name one.
fyrne::Result<fyrne::Nothing> checkArchiveFolder(const fyrne::Path& archive);

// Sets the archive and its validator aside when either is anything but a regular file of the
// user's (a link, a directory, another user's file), so that nothing planted under their names
// is used and the package is downloaded afresh; a warning names each. A link is removed, never
// followed; a directory is renamed to a hidden sibling. Fails, naming the entry, when one cannot
// be set aside.
fyrne::Result<fyrne::Nothing> setAsideUntrustedArchiveFiles(const fyrne::Path& archive);

// Removes the archive and its validator, so that the next download starts from the first byte;
// what is missing is skipped and failures are ignored. Nothing is removed in a folder that
// checkArchiveFolder refuses.
void discardPackageArchive(const fyrne::Path& archive);

}  // namespace qeth::app::actions
