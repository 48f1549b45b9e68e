#pragma once

#include "fyrne/fwd.h"

namespace qeth::app::actions {

// Connects a partner store account; the application controller's hook does the work.
struct ConnectToPartner {
  void operator()(fyrne::ActionContext&) const {}
};

}  // namespace qeth::app::actions
