#include "app/actions/catalog/FindBrowsableVersionId.h"

#include <algorithm>
#include <utility>

#include "app/actions/Util.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/BrowsableProductVariantVersions.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductVariant.h"
#include "cloud/model/Partner.h"
#include "cloud/model/PartnerUserAssociation.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Storage.h"

namespace qeth::app::actions {
namespace {

// The version and variant ids of the product: of the version a download would install, else
// of the installed version, else of the latest version. The first component the entity carries
// decides, even when its version turns out not to be browsable. Zeros without any of them.
std::pair<long long, long long> productVersion(const fyrne::Storage& storage, fyrne::EntityId entity) {
  if (storage.has(entity, fyrne::typeInfo<model::AvailableProductVariantVersion>().id)) {
    auto available = storage.get<model::AvailableProductVariantVersion>(entity);
    if (!available || available->value() == nullptr) {
      return {0, 0};
    }
    return {available->value()->version.versionId, available->value()->variantId};
  }
  if (storage.has(entity, fyrne::typeInfo<model::LocalProductVariant>().id)) {
    auto version = storage.getField<&model::LocalProductVariant::versionId>(entity);
    auto variant = storage.getField<&model::LocalProductVariant::variantId>(entity);
    return {version ? *version : 0, variant ? *variant : 0};
  }
  if (storage.has(entity, fyrne::typeInfo<model::ProductVariant>().id)) {
    auto version = storage.getField<&model::ProductVariant::latestVersionId>(entity);
    auto variant = storage.getField<&model::ProductVariant::variantId>(entity);
    return {version ? *version : 0, variant ? *variant : 0};
  }
  return {0, 0};
}

// Whether the partner entity lists the version among the browsable versions of the variant.
bool listsBrowsable(const fyrne::Storage& storage, fyrne::EntityId partner, long long variantId, long long versionId) {
  fyrne::Result<fyrne::EntityId> entry =
      storage.find(partner, fyrne::typeInfo<model::BrowsableProductVariantVersions>().id, fyrne::Any(variantId));
  if (!entry) {
    return false;
  }
  auto versions = storage.getField<&model::BrowsableProductVariantVersions::versionIds>(*entry);
  return versions && std::ranges::find(*versions, versionId) != versions->end();
}

}  // namespace

long long FindBrowsableVersionId::operator()(fyrne::ActionContext& context) const {
  if (context.storage() == nullptr) {
    return 0;
  }
  fyrne::Storage& storage = *context.storage();
  const auto [versionId, variantId] = productVersion(storage, context.entityId());
  if (versionId == 0 || variantId == 0) {
    return 0;
  }
  // Only partners the account is connected to count; any other partner is passed over, so the
  // answer does not depend on where the partners stand in the storage.
  const fyrne::TypeId association = fyrne::typeInfo<cloud::model::PartnerUserAssociation>().id;
  for (const fyrne::EntityHandle& partner : storage.view<cloud::model::Partner>(getAppEntity(context))) {
    if (storage.has(partner.entity(), association) &&
        listsBrowsable(storage, partner.entity(), variantId, versionId)) {
      return versionId;
    }
  }
  return 0;
}

}  // namespace qeth::app::actions
