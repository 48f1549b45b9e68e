#pragma once

#include <cstdint>

namespace fyrne::gui {

// How a two-way prop link writes an element's value back into its field. Only direct writes
// into the storage exist; the value leaves room for writes through the undo manager.
enum class AttachmentUndoPolicy : std::uint8_t {
  kDirect = 0,  // setField on the attachment's storage
};

}  // namespace fyrne::gui
