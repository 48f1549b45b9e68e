#pragma once

#include "fyrne/Result.h"
#include "fyrne/fwd.h"

#include "cloud/model/QvDownload.h"

namespace qeth::cloud::actions {

// The download address of one package archive.
struct ApiGetPackageDownload {
  long long packageId = 0;

  fyrne::Result<model::QvDownload> operator()(fyrne::ActionContext& context) const;
};

}  // namespace qeth::cloud::actions
