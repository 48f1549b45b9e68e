#pragma once

#include <string>

#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// The address of the preview audio of the context's asset, as the cloud gives it; only an
// HTTPS address is handed on ("Invalid preview address" otherwise).
struct GetAssetPreviewUrl {
  fyrne::Result<std::string> operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::app::actions
