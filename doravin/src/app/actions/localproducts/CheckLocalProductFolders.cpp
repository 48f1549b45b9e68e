#include "app/actions/localproducts/CheckLocalProductFolders.h"

#include <utility>
#include <vector>

#include "app/actions/Util.h"
#include "app/actions/detail/ReadComponent.h"
#include "app/model/ProductFolderMissingTag.h"
#include "fyrne/ActionContext.h"
#include "fyrne/EntityHandle.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"
#include "fyrne/vfs/NativeFileSystem.h"

namespace qeth::app::actions {

// A link put in the folder's place is there, not missing: showing the folder says why it cannot
// be used (a link is never followed), where "Folder missing" would say it is gone.
void updateFolderMissingTag(fyrne::Storage& storage, fyrne::EntityId entity, const model::LocalProductVariant* local) {
  bool missing = false;
  if (local != nullptr && local->isComplete) {
    const auto file = fyrne::vfs::NativeFileSystem::instance()->getFile(local->installPath);
    missing = !file.isDirectory() && !file.isLink();
  }
  const fyrne::TypeId tag = fyrne::typeInfo<model::ProductFolderMissingTag>().id;
  if (missing == storage.has(entity, tag)) {
    return;
  }
  if (missing) {
    (void)storage.assignOrUpdate(entity, model::ProductFolderMissingTag{});
  } else {
    (void)storage.remove(entity, tag);
  }
}

fyrne::Result<fyrne::Nothing> CheckLocalProductFolders::operator()(fyrne::ActionContext& context) const {
  if (auto gate = checkActionPreconditions(context, AppStatus::kUnknown, ActionRequirement::kAnyEntity); !gate) {
    return gate.error();
  }
  const fyrne::EntityHandle handle = context.entity();
  if (!handle.isStorageAlive()) {
    return fyrne::Nothing{};
  }
  fyrne::Storage& storage = *handle.storage();
  if (auto local = detail::readComponent<model::LocalProductVariant>(storage, handle.entity())) {
    updateFolderMissingTag(storage, handle.entity(), &*local);
    return fyrne::Nothing{};
  }
  // The products are listed first and checked afterwards: the tag writes change the view.
  std::vector<std::pair<fyrne::EntityId, model::LocalProductVariant>> products;
  for (const fyrne::EntityHandle& product : storage.view<model::LocalProductVariant>(handle.entity())) {
    if (auto local = detail::readComponent<model::LocalProductVariant>(storage, product.entity())) {
      products.emplace_back(product.entity(), std::move(*local));
    }
  }
  for (const auto& [entity, local] : products) {
    updateFolderMissingTag(storage, entity, &local);
  }
  return fyrne::Nothing{};
}

}  // namespace qeth::app::actions
