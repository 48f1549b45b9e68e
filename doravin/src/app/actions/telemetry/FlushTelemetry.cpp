#include "app/actions/telemetry/FlushTelemetry.h"

#include <mutex>
#include <utility>

#include "app/actions/Util.h"
#include "app/telemetry/TelemetryOwner.h"
#include "app/telemetry/TelemetryService.h"
#include "cloud/actions/ApiSendTelemetry.h"
#include "fyrne/ActionContext.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Any.h"
#include "fyrne/BasicModule.h"
#include "fyrne/Identifiers.h"
#include "fyrne/ModuleMap.h"

namespace qeth::app::actions {
namespace {

TelemetryService* findTelemetry(const fyrne::ActionContext& context) {
  const fyrne::ActionRunner* runner = context.runner();
  const fyrne::ModuleMap* modules = runner != nullptr ? runner->context().modules : nullptr;
  constexpr fyrne::ModuleId kOwnerId = fyrne::toModuleId(TelemetryOwner::kModuleName);
  fyrne::BasicModule* module = modules != nullptr ? modules->find(kOwnerId) : nullptr;
  auto* owner = dynamic_cast<TelemetryOwner*>(module);
  return owner != nullptr ? &owner->telemetry() : nullptr;
}

}  // namespace

bool FlushTelemetry::operator()(fyrne::ActionContext& context) const {
  TelemetryService* telemetry = findTelemetry(context);
  if (telemetry == nullptr || (!telemetry->includeLogs().load() && !telemetry->includeMetrics().load())) {
    return true;
  }
  {
    const std::scoped_lock lock(telemetry->lock());
    const cloud::actions::ApiSendTelemetry& buffered = telemetry->buffered();
    if (buffered.logs.empty() && buffered.metrics.empty()) {
      return true;
    }
  }
  const fyrne::EntityId root = getAppEntity(context);
  if (root == fyrne::EntityId{0}) {
    return true;
  }
  unsigned long long discards = 0;
  {
    const std::scoped_lock lock(telemetry->lock());
    discards = telemetry->discards();
  }
  cloud::actions::ApiSendTelemetry taken = telemetry->takeBuffered();
  taken.timeLimitMs = timeLimitMs;
  if (fyrne::Result<fyrne::Any> sent = context.run(fyrne::Any(taken), root); !sent) {
    const std::scoped_lock lock(telemetry->lock());
    // Records that both switches turned off meanwhile were forgotten: they do not come back.
    if (telemetry->discards() == discards) {
      telemetry->restoreBuffered(std::move(taken));
    }
    return false;
  }
  return true;
}

}  // namespace qeth::app::actions
