/*
 * Builds the two schemas that say which components may be saved with the user data and with the
 * partner data. Each builder starts from a named schema, adds one archetype per level of the
 * entity tree, lists the required and permitted component types by id, links parent to child
 * archetype by name and finally sets the root. The user data has two levels, root and local
 * products; the partner data has three: root, partners and catalog entries. No state is kept
 * between calls, as each builder returns a fresh schema by value.
 */
#include "app/model/DataSchemas.h"

#include <initializer_list>

#include "app/model/AppData.h"
#include "app/model/AssetListViewState.h"
#include "app/model/AudioSettings.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/BrowsableProductVariantVersions.h"
#include "app/model/CatalogSyncState.h"
#include "app/model/DownloadSettings.h"
#include "app/model/FileConflictResolutionData.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/MainViewState.h"
#include "app/model/PrivacySettings.h"
#include "app/model/ProductBrowserViewState.h"
#include "app/model/ProductGroupAssociation.h"
#include "app/model/ProductImportedTag.h"
#include "app/model/ProductInstallData.h"
#include "app/model/ProductListViewState.h"
#include "app/model/ProductPartnerUrl.h"
#include "app/model/ProductTask.h"
#include "app/model/ProductTaskCompletedTag.h"
#include "app/model/ProductTaskSuspendedTag.h"
#include "app/model/ProductVariant.h"
#include "app/model/RequireDataImportTag.h"
#include "app/model/RequireSyncTag.h"
#include "app/model/SettingsViewState.h"
#include "app/model/TaskListViewState.h"
#include "app/model/TreeViewNodeCollapsedTag.h"
#include "app/model/TreeViewNodeSelectedTag.h"
#include "cloud/model/AuthData.h"
#include "cloud/model/Partner.h"
#include "cloud/model/ProductGroup.h"
#include "fyrne/TypeInfo.h"

namespace qeth::app {
namespace {

using fyrne::detail::JsonSnapshotSchema;

// Reduces a compile-time type to its runtime id, so that component types with nothing in common
// fit into one initializer list for `allow`.
template <typename T>
fyrne::TypeId idOf() {
  return fyrne::typeInfo<T>().id;
}

// Every component is stored under its type's registered name.
void allow(JsonSnapshotSchema::EntitySchema& archetype, std::initializer_list<fyrne::TypeId> types) {
  for (const fyrne::TypeId type : types) {
    archetype.allowComponent(type);
  }
}

JsonSnapshotSchema namedSchema(const char* name, const char* title) {
  JsonSnapshotSchema schema;
  schema.name = name;
  schema.title = title;
  return schema;
}

}  // namespace

JsonSnapshotSchema makeUserDataSchema() {
  using namespace model;
  JsonSnapshotSchema schema = namedSchema("Doravin User Data", "User data");

  JsonSnapshotSchema::EntitySchema& userData = schema.addArchetype("UserData");
  // The root must carry AppData; settings, view states and sign-in data are merely permitted, so a
  // root that lacks some of them still fits the schema.
  userData.requireComponent(idOf<AppData>());
  allow(userData, {idOf<cloud::model::AuthData>(), idOf<MainViewState>(), idOf<SettingsViewState>(),
                   idOf<TaskListViewState>(), idOf<ProductBrowserViewState>(), idOf<ProductListViewState>(),
                   idOf<AssetListViewState>(), idOf<DownloadSettings>(), idOf<PrivacySettings>(),
                   idOf<AudioSettings>(), idOf<RequireDataImportTag>(), idOf<RequireSyncTag>()});

  // `userData` is used again below, after this second addArchetype call, so the code relies on the
  // earlier reference staying valid while archetypes are added.
  JsonSnapshotSchema::EntitySchema& userItem = schema.addArchetype("UserItem");
  userItem.requireComponent(idOf<LocalProductVariant>());
  // The per-file decisions of a task's conflicts are the user's choices too: a restart keeps them.
  allow(userItem, {idOf<ProductImportedTag>(), idOf<ProductTask>(), idOf<ProductInstallData>(),
                   idOf<ProductTaskCompletedTag>(), idOf<ProductTaskSuspendedTag>(),
                   idOf<FileConflictResolutionData>()});

  // The link is by name: this text has to match the one given to addArchetype above, and the
  // compiler cannot check that.
  userData.childArchetype = "UserItem";
  userData.childrenKey = "items";
  schema.setRootArchetype(userData);
  return schema;
}

JsonSnapshotSchema makePartnerDataSchema() {
  using namespace model;
  JsonSnapshotSchema schema = namedSchema("Doravin Partner Data", "Partner data");

  JsonSnapshotSchema::EntitySchema& partnerData = schema.addArchetype("PartnerData");
  partnerData.requireComponent(idOf<AppData>());

  JsonSnapshotSchema::EntitySchema& partner = schema.addArchetype("Partner");
  partner.requireComponent(idOf<cloud::model::Partner>());
  allow(partner, {idOf<CatalogSyncState>(), idOf<ProductListViewState>()});

  // No component is required here because one archetype serves both product groups and product
  // variants, and requiring either type would shut out the entries that carry the other.
  JsonSnapshotSchema::EntitySchema& partnerItem = schema.addArchetype("PartnerItem");
  allow(partnerItem, {idOf<cloud::model::ProductGroup>(), idOf<TreeViewNodeSelectedTag>(),
                      idOf<TreeViewNodeCollapsedTag>(), idOf<ProductVariant>(),
                      idOf<AvailableProductVariantVersion>(), idOf<BrowsableProductVariantVersions>(),
                      idOf<ProductGroupAssociation>(), idOf<ProductPartnerUrl>()});

  // The catalog entries go under the serializer's default key "entities".
  partner.childArchetype = "PartnerItem";
  partnerData.childArchetype = "Partner";
  partnerData.childrenKey = "items";
  schema.setRootArchetype(partnerData);
  return schema;
}

}  // namespace qeth::app
