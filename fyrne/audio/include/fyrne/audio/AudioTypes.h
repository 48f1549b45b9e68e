#pragma once

#include "fyrne/StringId.h"

namespace fyrne {
class TypeDb;
}

namespace fyrne::audio {

// Attribute keys of the audio types' metadata: a type's display name and description.
inline constexpr StringId kTypeLabelKey{"type_label"};
inline constexpr StringId kTypeDescriptionKey{"type_desc"};

// Registers the audio module's types under the module being bound, in their fixed order: the
// back-end status, device type, sample type and file type enums, the peak data with its JSON
// hooks, the device configuration and device entry, the file details, metadata and UCS
// records, the sound state, the load strategy enum, the two handles and the six actions, each
// with its fields; then the channel type with its list type. The core value types must be
// registered first.
void registerTypes(TypeDb& db);

}  // namespace fyrne::audio
