#include "app/actions/catalog/SyncProductAssets.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::actions {

void SyncProductAssets::bindFields(fyrne::TypeBuilder<SyncProductAssets>& t) {
  t.bindField<&SyncProductAssets::productVariantVersionId>("productVariantVersionId");
}

}  // namespace qeth::app::actions
