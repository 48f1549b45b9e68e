#pragma once

#include "fyrne/Path.h"

namespace qeth::app::actions {

// Where a file is written before it is moved over `target`: a hidden sibling in the same folder,
// "." + the target's name + ".part". A name that would pass the 255-byte limit keeps a prefix of
// the target's name, cut on a character boundary, and a hash of the whole name. The cleanup of
// an interrupted extraction removes what is left under this name.
fyrne::Path makePartialFilePath(const fyrne::Path& target);

}  // namespace qeth::app::actions
