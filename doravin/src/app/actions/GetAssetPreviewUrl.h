#pragma once

#include <string>

#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// The address of the preview audio of the context's asset.
struct GetAssetPreviewUrl {
  fyrne::Result<std::string> operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::app::actions
