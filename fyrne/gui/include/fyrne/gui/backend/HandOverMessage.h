#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "fyrne/Result.h"
#include "fyrne/gui/events/AppStartEvent.h"

namespace fyrne::gui::backend {

// The message a later instance hands to the first: the serializer's text of one AppStartEvent
// whose arguments are UTF-8 text. Large enough for any address a browser passes on.
inline constexpr std::size_t kMaxHandOverMessageSize = 64 * 1024;

// The message for `event`; refused when an argument is not UTF-8 text or the message would be
// longer than kMaxHandOverMessageSize, with a reason the user can read.
Result<std::string> encodeHandOverMessage(const events::AppStartEvent& event);

// Reads a message as it arrived from another process: any bytes. The event, or why the bytes
// are no message (too long, not UTF-8, not the serializer's text, no AppStartEvent).
Result<events::AppStartEvent> parseHandOverMessage(std::string_view bytes);

}  // namespace fyrne::gui::backend
