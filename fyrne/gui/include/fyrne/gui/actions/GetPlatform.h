#pragma once

#include <string>

#include "fyrne/fwd.h"

namespace fyrne::gui::actions {

// The platform's name as SDL reports it ("Linux" here). Registered as "GetPlatform", allowed on
// a worker thread.
struct GetPlatform {
  std::string operator()(ActionContext& context) const;
};

}  // namespace fyrne::gui::actions
