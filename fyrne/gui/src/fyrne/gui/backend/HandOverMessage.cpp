/*
 * Turns a start event into text and back, so that one side can encode it and the other parse it.
 * Both directions apply the same size limit and the same UTF-8 check on arguments, and report
 * failures as errors.
 */
#include "fyrne/gui/backend/HandOverMessage.h"

#include <utility>

#include "fyrne/Any.h"
#include "fyrne/Serializer.h"
#include "fyrne/Unicode.h"

namespace fyrne::gui::backend {

namespace {

// The position of the first argument that is not UTF-8 text, or -1.
long firstNonUtf8Argument(const events::AppStartEvent& event) {
  // The index counts from zero: if only the second argument is bad, the result is 1.
  for (std::size_t i = 0; i < event.args.size(); ++i) {
    if (!unicode::isValidUtf8(event.args[i])) {
      return static_cast<long>(i);
    }
  }
  return -1;
}

}  // namespace

Result<std::string> encodeHandOverMessage(const events::AppStartEvent& event) {
  if (const long bad = firstNonUtf8Argument(event); bad >= 0) {
    return Error("argument {} is not UTF-8 text", bad);
  }
  Result<std::string> text = Serializer::anyToText(Any(event));
  if (!text) {
    return text.error();
  }
  // A text of exactly the limit passes, here and in the parser.
  if (text->size() > kMaxHandOverMessageSize) {
    return Error("the command line is too long ({} bytes, at most {})", text->size(), kMaxHandOverMessageSize);
  }
  return text;
}

Result<events::AppStartEvent> parseHandOverMessage(std::string_view bytes) {
  // The size is checked first, so an oversized message is neither scanned nor parsed.
  if (bytes.size() > kMaxHandOverMessageSize) {
    return Error("the message is too long ({} bytes, at most {})", bytes.size(), kMaxHandOverMessageSize);
  }
  if (!unicode::isValidUtf8(bytes)) {
    return Error("the message is not UTF-8 text");
  }
  Result<Any> value = Serializer::anyFromText(bytes);
  if (!value) {
    return value.error();
  }
  auto* event = value->tryGet<events::AppStartEvent>();
  // Text that parses well but holds a value of another type ends here.
  if (event == nullptr) {
    return Error("the message is no start request");
  }
  if (const long bad = firstNonUtf8Argument(*event); bad >= 0) {
    return Error("argument {} is not UTF-8 text", bad);
  }
  return std::move(*event);
}

}  // namespace fyrne::gui::backend
