#pragma once

#include "fyrne/Any.h"
#include "fyrne/Result.h"
#include "fyrne/script/Script.h"

namespace fyrne::script {

// The value an event argument stands for: an EventData instance gives a copy of its committed
// value, or the error of its write-back; an EventType object the default value of its type;
// anything else an empty Any.
Result<Any> eventValueFromRef(const ScriptRef& value);

}  // namespace fyrne::script
