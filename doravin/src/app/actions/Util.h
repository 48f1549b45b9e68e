#pragma once

#include <cstdint>

#include "app/model/AppStatus.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace qeth::app::actions {

// What the precondition gate checks on the action's entity before an action runs.
enum class ActionRequirement : std::uint32_t {
  kNone = 0,
  kAppData = 1,                // has AppData
  kPartner = 2,                // has Partner
  kProductList = 3,            // has Partner, or else AppData
  kNotConnectedToPartner = 4,  // has no PartnerUserAssociation
  kUnused = 5,                 // no check; no caller passes it
  kProduct = 6,                // has ProductVariant and AvailableProductVariantVersion
  kDownloadableProduct = 7,    // kProduct without ProductInstalledTag
  kUpdatableProduct = 8,       // kProduct with ProductInstalledTag
  kLocalProduct = 9,           // has LocalProductVariant
  kProductTask = 10,           // has LocalProductVariant and ProductTask
  kNoActiveTask = 11,          // the task's phase, if any, is not kActive
  kNoPendingTask = 12,         // the task's phase, if any, is not kPending
  kAnyEntity = 13,             // no check; for actions that may run on any entity
};

// The gate every application action passes first. Refuses with an InternalError record:
// severity kFatal and "Invalid application state" while the status is kUnknown or kUnstable
// (whatever is required); severity kError and "The action can not be performed at this time"
// when `requiredStatus` is not kUnknown (0, any status) and differs from the status; severity
// kError and the requirement's own message when the action's entity fails its check. A storage
// that is gone has no components and no task phase.
fyrne::Result<fyrne::Nothing> checkActionPreconditions(fyrne::ActionContext& context, AppStatus requiredStatus,
                                                       ActionRequirement requirement);

// The gate's check of the entity alone (its third step): the requirement's refusal, or success.
fyrne::Result<fyrne::Nothing> checkEntityRequirement(const fyrne::EntityHandle& entity, ActionRequirement requirement);

// The status held in the AppState of the data root entity; both are created when missing (a new
// AppState holds kStartup).
AppStatus getAppStatus(fyrne::ActionContext& context);

// The data root entity: the first root-level entity with a SingletonTag, created when missing.
fyrne::EntityId getAppEntity(fyrne::ActionContext& context);

}  // namespace qeth::app::actions
