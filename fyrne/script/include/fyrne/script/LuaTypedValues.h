#pragma once

#include "fyrne/fwd.h"

namespace fyrne::script {

// Installs the script hooks (toScript, fromScript, tryFromScript) of the core value types: the
// numbers, Bool, String, StringView, ResourceHandle, Path, TypeSet, ByteSize and TimePoint.
// Before the type database is frozen; a second call changes nothing.
void installValueHooks(TypeDb& db);

}  // namespace fyrne::script
