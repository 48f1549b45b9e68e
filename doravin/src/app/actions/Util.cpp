#include "app/actions/Util.h"

#include <initializer_list>
#include <string_view>

#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductTask.h"
#include "app/model/ProductVariant.h"
#include "cloud/model/Partner.h"
#include "cloud/model/PartnerUserAssociation.h"
#include "common/model/InternalError.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Assert.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeSet.h"
#include "fyrne/core/SingletonTag.h"

namespace qeth::app::actions {
namespace {

using common::model::InternalError;
using fyrne::LogLevel;

fyrne::Error refusal(LogLevel severity, std::string_view message) {
  return fyrne::Error(fyrne::Any(InternalError(severity, message)));
}

// Whether the entity has every component of `types`; no when the storage is gone.
bool hasAll(const fyrne::EntityHandle& entity, std::initializer_list<fyrne::TypeId> types) {
  return entity.isStorageAlive() && entity.storage()->hasAll(entity.entity(), fyrne::TypeSet(types));
}

// The phase of the entity's task; kComplete when it cannot be read (no task, storage gone).
ProductTaskPhase taskPhase(const fyrne::EntityHandle& entity) {
  if (!entity.isStorageAlive()) {
    return ProductTaskPhase::kComplete;
  }
  auto phase = entity.storage()->getField<&model::ProductTask::phase>(entity.entity());
  return phase ? *phase : ProductTaskPhase::kComplete;
}

// The message of the requirement's refusal, or an empty view when the entity passes.
std::string_view checkRequirement(const fyrne::EntityHandle& entity, ActionRequirement requirement) {
  using namespace model;
  using cloud::model::Partner;
  using cloud::model::PartnerUserAssociation;
  using fyrne::typeInfo;
  const fyrne::TypeId product = typeInfo<ProductVariant>().id;
  const fyrne::TypeId available = typeInfo<AvailableProductVariantVersion>().id;
  switch (requirement) {
    case ActionRequirement::kNone:
    case ActionRequirement::kUnused:
    case ActionRequirement::kAnyEntity:
      return {};
    case ActionRequirement::kAppData:
      return entity.has<AppData>() ? std::string_view{} : "Application data not found";
    case ActionRequirement::kPartner:
      return entity.has<Partner>() ? std::string_view{} : "Partner not found";
    case ActionRequirement::kProductList:
      return entity.has<Partner>() || entity.has<AppData>() ? std::string_view{} : "Product list not found";
    case ActionRequirement::kNotConnectedToPartner:
      return !entity.has<PartnerUserAssociation>() ? std::string_view{} : "Already connected to pa";
    case ActionRequirement::kProduct:
      return hasAll(entity, {product, available}) ? std::string_view{} : "Product not available";
    case ActionRequirement::kDownloadableProduct:
      return hasAll(entity, {product, available}) && !entity.has<ProductInstalledTag>()
                 ? std::string_view{}
                 : "Product not available for download";
    case ActionRequirement::kUpdatableProduct:
      return hasAll(entity, {product, available, typeInfo<ProductInstalledTag>().id})
                 ? std::string_view{}
                 : "Product not available for update";
    case ActionRequirement::kLocalProduct:
      return entity.has<LocalProductVariant>() ? std::string_view{} : "Local product not found";
    case ActionRequirement::kProductTask:
      return hasAll(entity, {typeInfo<LocalProductVariant>().id, typeInfo<ProductTask>().id})
                 ? std::string_view{}
                 : "Product task not found";
    case ActionRequirement::kNoActiveTask:
      return taskPhase(entity) != ProductTaskPhase::kActive ? std::string_view{}
                                                            : "An active task prevents the operation";
    case ActionRequirement::kNoPendingTask:
      return taskPhase(entity) != ProductTaskPhase::kPending ? std::string_view{}
                                                             : "A pending task prevents the operation";
  }
  return {};
}

}  // namespace

fyrne::Result<fyrne::Nothing> checkActionPreconditions(fyrne::ActionContext& context, AppStatus requiredStatus,
                                                       ActionRequirement requirement) {
  const AppStatus status = getAppStatus(context);
  if (status == AppStatus::kUnknown || status == AppStatus::kUnstable) {
    return refusal(LogLevel::kFatal, "Invalid application state");
  }
  if (requiredStatus != AppStatus::kUnknown && status != requiredStatus) {
    return refusal(LogLevel::kError, "The action can not be performed at this time");
  }
  return checkEntityRequirement(context.entity(), requirement);
}

fyrne::Result<fyrne::Nothing> checkEntityRequirement(const fyrne::EntityHandle& entity, ActionRequirement requirement) {
  const std::string_view message = checkRequirement(entity, requirement);
  if (!message.empty()) {
    return refusal(LogLevel::kError, message);
  }
  return fyrne::Nothing{};
}

AppStatus getAppStatus(fyrne::ActionContext& context) {
  fyrne::Storage& storage = *context.storage();
  const fyrne::EntityId root = getAppEntity(context);
  const bool assured = storage.getOrAssign<model::AppState>(root).hasValue();
  FYRNE_ASSERT(assured);
  auto status = storage.getField<&model::AppState::status>(root);
  FYRNE_ASSERT(status, "status");
  return *status;
}

fyrne::EntityId getAppEntity(fyrne::ActionContext& context) {
  return context.storage()->assure<fyrne::core::SingletonTag>().first;
}

}  // namespace qeth::app::actions
