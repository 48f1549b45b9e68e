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

// The core registration, run by the bind step of the module "core" before any other module
// registers: the value types above, then ObserverScope, the system loop events, the resource
// data and bookkeeping records, the two resource actions (allowed on worker threads), the
// profiler record, anonymously SystemContext, ResourceHandle and Nothing, and finally the JSON
// converters of Bool, the numbers, String, Path, TimePoint and ByteSize. Every
// generic part of the system names these types, so the order and names never change.
void registerTypes();

}  // namespace fyrne::core
