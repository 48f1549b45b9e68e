#pragma once

#include "fyrne/fwd.h"

namespace fyrne::core {

// Registers the core value types, in this order and under these names, with their operation
// tables and conversions: Int32, Int64, UInt32, UInt64, Float32, Float64, String, Bool,
// StringView, BinaryBlob, Any, the containers Dictionary and Array, the identifiers EntityId,
// ModuleId, TypeId and FieldId, ByteSize (with its nested ByteSizeDisplayUnit), TimePoint,
// Path, TypeSet and LogLevel. Runs inside the bind step of the module "core", first; the
// rest of the core catalogue follows it.
void registerValueTypes(TypeDb& db);

}  // namespace fyrne::core
