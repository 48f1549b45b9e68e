/*
 * Reads single fields of the Partner component from the storage of the action's context, turning a
 * missing storage or field into an error or an empty optional. Nothing is cached, so each call
 * sees the stored value of that moment.
 */
#include "cloud/actions/PartnerEntity.h"

#include "cloud/actions/ApiRequest.h"
#include "cloud/model/Partner.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Storage.h"

namespace qeth::cloud::actions {
namespace {

template <auto Member>
auto readField(const fyrne::ActionContext& context) -> decltype(context.storage()->getField<Member>(context.entityId())) {
  const fyrne::Storage* storage = context.storage();
  // Tested before the call below, which would otherwise go through a null pointer.
  if (storage == nullptr) {
    return fyrne::Error("No storage");
  }
  return storage->getField<Member>(context.entityId());
}

template <auto Member>
auto requirePartnerField(const fyrne::ActionContext& context) -> decltype(readField<Member>(context)) {
  auto value = readField<Member>(context);
  if (!value) {
    // Replaces whichever error readField gave, so "No storage" does not reach the caller of the id
    // and alias reads.
    return makeInternalError(fyrne::LogLevel::kWarning, "Action must be called on partner entity");
  }
  return value;
}

}  // namespace

fyrne::Result<long long> readPartnerId(const fyrne::ActionContext& context) {
  return requirePartnerField<&model::Partner::id>(context);
}

fyrne::Result<std::string> readPartnerAlias(const fyrne::ActionContext& context) {
  return requirePartnerField<&model::Partner::authAlias>(context);
}

std::optional<std::string> readPartnerRedirectUrl(const fyrne::ActionContext& context) {
  auto value = readField<&model::Partner::redirectUrl>(context);
  return value ? std::optional<std::string>(std::move(*value)) : std::nullopt;
}

}  // namespace qeth::cloud::actions
