#pragma once

#include "fyrne/fwd.h"
#include "fyrne/script/fwd.h"

namespace fyrne::audio {

// Binds the script classes Sound (a handle held by value: one reference while the object
// lives) and AudioFilePeakData (a copy of the record), and the empty global table `audio`, into
// the state. Binding a state again reopens the classes and changes nothing else.
void bindScriptApi(script::ScriptState& state);

// Sets the script conversions of Sound and AudioFilePeakData in their operation tables. An
// entry that already holds them is left alone, so a later system of the same process (with the
// database frozen by the first) installs nothing. Both types must be registered.
void installScriptConversions(TypeDb& db);

}  // namespace fyrne::audio
