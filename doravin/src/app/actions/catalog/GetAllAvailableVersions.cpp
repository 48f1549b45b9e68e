#include "app/actions/catalog/GetAllAvailableVersions.h"

#include <optional>
#include <utility>

#include "app/actions/Util.h"
#include "cloud/actions/ApiGetProductVariantsById.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Assert.h"
#include "fyrne/Storage.h"

namespace qeth::app::actions {
namespace {

std::optional<model::AvailableProductVariantVersion> availableVersion(const fyrne::ActionContext& context) {
  auto component = context.storage()->get<model::AvailableProductVariantVersion>(context.entityId());
  if (!component || component->value() == nullptr) {
    return std::nullopt;
  }
  return *component->value();
}

}  // namespace

fyrne::Result<fyrne::Array<model::AvailableProductVariantVersion>> GetAllAvailableVersions::operator()(
    fyrne::ActionContext& context) const {
  if (auto gate = checkActionPreconditions(context, AppStatus::kOnline, ActionRequirement::kProduct); !gate) {
    return gate.error();
  }
  // The gate saw the component; the entity holds it still.
  const std::optional<model::AvailableProductVariantVersion> latestVersion = availableVersion(context);
  FYRNE_ASSERT(latestVersion);
  const long long partnerId = latestVersion->partnerId;

  cloud::actions::ApiGetProductVariantsById request;
  request.partnerId = partnerId;
  request.variantIds.push_back(latestVersion->variantId);
  auto answer = context.run(std::move(request), getAppEntity(context));
  if (!answer) {
    return answer.error();
  }

  // The variant records from the last to the first, each one's versions in the cloud's order.
  fyrne::Array<model::AvailableProductVariantVersion> versions;
  for (auto variant = answer->items.rbegin(); variant != answer->items.rend(); ++variant) {
    for (const cloud::model::QvProductVariantVersion& version : variant->productVariantVersions) {
      if (!version.hasAccess) {
        continue;
      }
      if (std::optional<model::AvailableProductVariantVersion> available =
              makeAvailableProductVariantVersion(partnerId, *variant, version)) {
        versions.push_back(std::move(*available));
      }
    }
  }
  return versions;
}

}  // namespace qeth::app::actions
