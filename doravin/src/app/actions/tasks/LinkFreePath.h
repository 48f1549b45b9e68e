#pragma once

#include "fyrne/Path.h"

namespace qeth::app::actions {

// Whether `path` lies below `base` and is reached from it without passing through a symbolic
// link: no existing folder strictly between the two is a link. A product folder whose subfolder
// became a link since the task wrote it would lead a rename or a removal elsewhere.
bool isReachedWithoutLinks(const fyrne::Path& base, const fyrne::Path& path);

}  // namespace qeth::app::actions
