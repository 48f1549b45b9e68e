#pragma once

#include <string>
#include <string_view>

namespace fyrne::gui::detail {

// The text as it may enter an editable text: ill-formed UTF-8 becomes U+FFFD, control characters
// (category Cc, tab and carriage return among them) are dropped, and a line feed survives only
// when `singleLine` is false. The result is valid UTF-8.
std::string filterTextInput(std::string_view text, bool singleLine);

}  // namespace fyrne::gui::detail
