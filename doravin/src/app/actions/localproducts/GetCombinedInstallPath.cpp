/*
 * Builds a product's install folder from the names in the entity's ProductVariant, each turned
 * into a portable folder name before use. Base folder, optional brand folder and product folder
 * are joined in that order, and an invalid path stands for failure.
 */
#include "app/actions/localproducts/GetCombinedInstallPath.h"

#include <fmt/format.h>

#include <string>

#include "app/actions/data/GetContentPath.h"
#include "app/model/ProductVariant.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::actions {

fyrne::Path GetCombinedInstallPath::operator()(fyrne::ActionContext& context) const {
  fyrne::Result<fyrne::ComponentData<model::ProductVariant>> read =
      context.storage()->get<model::ProductVariant>(context.entityId());
  if (!read || read->value() == nullptr) {
    return {};
  }
  const model::ProductVariant& variant = *read->value();
  const std::string product = fyrne::Path::makePortableName(variant.productName);
  const std::string variantName = fyrne::Path::makePortableName(variant.variantName.value_or(""));
  const std::string brand = fyrne::Path::makePortableName(variant.brandName.value_or(""));
  // Tested after the conversion, on the name that would really be used: without it the result
  // could end at the base or brand folder, which belongs to no single product.
  if (product.empty()) {
    return {};
  }
  fyrne::Path folder = basePath ? *basePath : context.run(GetContentPath{true});
  if (!folder.valid()) {
    return {};
  }
  if (!brand.empty() && folderStructure == ProductFolderStructure::kBrandProduct) {
    folder = folder.append(brand);
  }
  // Product "Piano" with variant "Lite" gives "Piano - Lite"; a bundle part gives "Piano" even
  // when it has a variant name.
  if (variant.isBundlePart || variantName.empty()) {
    return folder.append(product);
  }
  // Each part fits a folder name on its own; joined they may not, and are shortened again.
  return folder.append(fyrne::Path::makePortableName(fmt::format("{} - {}", product, variantName)));
}

void GetCombinedInstallPath::bindFields(fyrne::TypeBuilder<GetCombinedInstallPath>& t) {
  t.bindField<&GetCombinedInstallPath::basePath>("basePath");
  t.bindField<&GetCombinedInstallPath::folderStructure>("folderStructure");
}

}  // namespace qeth::app::actions
