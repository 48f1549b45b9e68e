#pragma once

#include "cloud/model/Package.h"
#include "fyrne/Array.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::testing {

// Stands in for the cloud module class: bound under its name "cloud" after "app", as at start-up.
struct CloudModuleStandIn {};

// Binds "cloud" the way the cloud records do: registers "Package" and, when asked, binds the
// package array again, which names the array that "app" bound before "Package" existed.
inline void bindCloudStandIn(fyrne::TypeDb& db, bool bindPackageArray) {
  db.bindModule<CloudModuleStandIn>("cloud", [bindPackageArray](fyrne::TypeDb& typeDb) {
    using cloud::model::Package;
    typeDb.registerModel<Package>("Package", [](fyrne::TypeBuilder<Package>& t) {
      t.bindField<&Package::id>("id", fyrne::FieldOptions::kIndex);
      t.bindField<&Package::size>("size");
      t.bindField<&Package::extractedSize>("extractedSize");
    });
    if (bindPackageArray) {
      (void)fyrne::typeInfo<fyrne::Array<Package>>();
    }
  });
}

}  // namespace qeth::app::testing
