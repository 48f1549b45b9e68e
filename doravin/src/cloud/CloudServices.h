#pragma once

#include <spdlog/fwd.h>

#include <memory>
#include <mutex>
#include <utility>

#include "fyrne/fwd.h"
#include "fyrne/platform/CriticalSection.h"

#include "cloud/Endpoints.h"
#include "cloud/PendingSignIns.h"

namespace qeth::cloud {

// What the cloud actions share while the System lives: the endpoints (read once when the cloud
// module loads), the sign-ins that await their redirect, the lock that serialises token
// refreshes and the module's logger. The cloud module makes it when it loads and owns it; the
// actions reach it through cloudServices(), never through the module.
//
// The refresh lock is re-entrant: the request road holds it while the refresh it starts (a nested
// ApiSignIn on the same thread) takes it again. It is taken before any storage lock and is never
// held while waiting for the main thread.
struct CloudServices {
  CloudServices(Endpoints origins, std::shared_ptr<spdlog::logger> moduleLogger)
      : endpoints(std::move(origins)), pendingSignIns(moduleLogger), logger(std::move(moduleLogger)) {}

  const Endpoints endpoints;
  PendingSignIns pendingSignIns;
  fyrne::CriticalSection refreshMutex{fyrne::LockRank::kCloudAuthRefresh, "CloudServices::refreshMutex"};
  const std::shared_ptr<spdlog::logger> logger;
};

// The cloud services of the action's System. Every cloud action is registered by the cloud
// module, so running one without it is a programming error, raised as one ("Module not
// available"). Defined in CloudModule.cpp, beside the module that holds them.
CloudServices& cloudServices(const fyrne::ActionContext& context);

}  // namespace qeth::cloud
