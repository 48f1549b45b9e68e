// The message a later process of the application hands to the first through the single-instance
// channel: any bytes, as they arrive from another process. Whatever the parser accepts is an
// AppStartEvent of UTF-8 arguments whose message, made again, reads back as the same event.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Check.h"
#include "GuiHost.h"
#include "fyrne/Any.h"
#include "fyrne/Result.h"
#include "fyrne/Serializer.h"
#include "fyrne/gui/backend/HandOverMessage.h"
#include "fyrne/gui/events/AppStartEvent.h"

using fyrne::gui::events::AppStartEvent;
namespace backend = fyrne::gui::backend;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::bindGuiTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const fyrne::Result<AppStartEvent> event = backend::parseHandOverMessage(bytes);
  if (!event) {
    return 0;
  }
  fuzzing::check(size <= backend::kMaxHandOverMessageSize);
  const fyrne::Result<std::string> again = backend::encodeHandOverMessage(*event);
  if (!again) {
    // Made again, the text may be longer than what arrived (escapes); that is the one refusal.
    const fyrne::Result<std::string> text = fyrne::Serializer::anyToText(fyrne::Any(*event));
    fuzzing::check(text.hasValue() && text->size() > backend::kMaxHandOverMessageSize);
    return 0;
  }
  const fyrne::Result<AppStartEvent> read = backend::parseHandOverMessage(*again);
  fuzzing::check(read.hasValue() && read->isAdditionalInstance == event->isAdditionalInstance &&
                 read->args == event->args);
  return 0;
}
