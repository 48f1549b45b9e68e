#pragma once

#include "fyrne/Any.h"
#include "fyrne/Identifiers.h"
#include "fyrne/fwd.h"

namespace fyrne::gui::actions {

// The clipboard's text as a std::string when `dataType` is 0 or String's id and the clipboard
// holds text; an empty Any otherwise. Registered as "GetClipboardData"; main thread.
struct GetClipboardData {
  TypeId dataType{};  // not a registered field

  Any operator()(ActionContext& context) const;
};

}  // namespace fyrne::gui::actions
