#pragma once

#include "fyrne/Result.h"
#include "fyrne/fwd.h"

#include "cloud/model/QvDownload.h"

namespace qeth::cloud::actions {

// The download address of one file (an asset preview).
struct ApiGetFileDownload {
  long long fileId = 0;

  fyrne::Result<model::QvDownload> operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::cloud::actions
