// The whole registration of the application's types as one listing, in registration order.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppTypes.h"
#include "app/actions/Startup.h"
#include "app/actions/catalog/DoFilterProductAssets.h"
#include "app/actions/catalog/DoFilterProductVariants.h"
#include "app/actions/catalog/DoSortProductAssets.h"
#include "app/actions/catalog/DoSortProductVariants.h"
#include "app/actions/catalog/DoSyncPartnerCatalog.h"
#include "app/actions/catalog/DoSyncProductAssets.h"
#include "app/actions/catalog/DoSyncUserCatalog.h"
#include "app/actions/catalog/FilterProductAssets.h"
#include "app/actions/catalog/FilterProductVariants.h"
#include "app/actions/catalog/FindBrowsableVersionId.h"
#include "app/actions/catalog/GetAllAvailableVersions.h"
#include "app/actions/catalog/GetAssetPreviewUrl.h"
#include "app/actions/catalog/SortProductAssets.h"
#include "app/actions/catalog/SortProductVariants.h"
#include "app/actions/catalog/SyncCatalog.h"
#include "app/actions/catalog/SyncProductAssets.h"
#include "app/actions/data/DoRestoreAppData.h"
#include "app/actions/data/DoSavePartnerData.h"
#include "app/actions/data/DoSaveUserData.h"
#include "app/actions/data/DoSaveUserTokens.h"
#include "app/actions/data/GetContentPath.h"
#include "app/actions/data/GetContentPathProblem.h"
#include "app/actions/data/GetLogPath.h"
#include "app/actions/data/GetPrivacyPolicyUrl.h"
#include "app/actions/data/GetSystemDefaultContentPath.h"
#include "app/actions/data/GetSystemDefaultTempPath.h"
#include "app/actions/data/GetTempPath.h"
#include "app/actions/data/GetTempPathProblem.h"
#include "app/actions/data/LoadAppData.h"
#include "app/actions/data/RestoreAppData.h"
#include "app/actions/data/SavePartnerData.h"
#include "app/actions/data/SaveUserData.h"
#include "app/actions/localproducts/CheckLocalProductFolders.h"
#include "app/actions/localproducts/GetCombinedInstallPath.h"
#include "app/actions/localproducts/LoadExtractionProtocol.h"
#include "app/actions/localproducts/LocateLocalProductVariant.h"
#include "app/actions/localproducts/SaveExtractionProtocol.h"
#include "app/actions/localproducts/UpdateLocalProductTags.h"
#include "app/actions/localproducts/VerifyOrRestoreExtractionProtocols.h"
#include "app/actions/signin/ConnectToPartner.h"
#include "app/actions/signin/DoConnectToPartner.h"
#include "app/actions/signin/DoLoginAndSync.h"
#include "app/actions/signin/DoLoginWithPartner.h"
#include "app/actions/signin/DoLogout.h"
#include "app/actions/signin/DoSwitchToOfflineMode.h"
#include "app/actions/signin/LoginAndSync.h"
#include "app/actions/signin/LoginWithPartner.h"
#include "app/actions/signin/Logout.h"
#include "app/actions/signin/SwitchToOfflineMode.h"
#include "app/actions/signin/SwitchToOnlineMode.h"
#include "app/actions/tasks/CancelProductTask.h"
#include "app/actions/tasks/CancelUnfinishedProductTasks.h"
#include "app/actions/tasks/ClearCompletedProductTasks.h"
#include "app/actions/tasks/CreateProductTask.h"
#include "app/actions/tasks/CreateProductTasksForSelection.h"
#include "app/actions/tasks/DestroyProductTask.h"
#include "app/actions/tasks/ForgetLocalProductVariant.h"
#include "app/actions/tasks/PauseAllProductTasks.h"
#include "app/actions/tasks/PauseProductTask.h"
#include "app/actions/tasks/PerformProductTaskCleanupStep.h"
#include "app/actions/tasks/PerformProductTaskDownloadStep.h"
#include "app/actions/tasks/PerformProductTaskExtractStep.h"
#include "app/actions/tasks/ResumeAllProductTasks.h"
#include "app/actions/tasks/SetConflictResolutionPolicyForFile.h"
#include "app/actions/tasks/StartProductTask.h"
#include "app/actions/telemetry/FlushTelemetry.h"
#include "app/events/LoginRedirectReceivedEvent.h"
#include "app/gui/AlertBoxKind.h"
#include "app/gui/DoravinEvents.h"
#include "app/gui/IconPlacement.h"
#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/AppStatus.h"
#include "app/model/AssetIncludedByFiltersTag.h"
#include "app/model/AssetListFilterState.h"
#include "app/model/AssetListViewState.h"
#include "app/model/AssetSyncState.h"
#include "app/model/AudioSettings.h"
#include "app/model/AudioState.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/BrowsableProductVariantVersions.h"
#include "app/model/CatalogSyncState.h"
#include "app/model/DownloadSettings.h"
#include "app/model/ExistingFilesPolicy.h"
#include "app/model/ExtractionProtocol.h"
#include "app/model/FileConflictResolutionData.h"
#include "app/model/ListSortOrder.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/MainViewState.h"
#include "app/model/PrivacySettings.h"
#include "app/model/ProductAudioAsset.h"
#include "app/model/ProductBrowserViewState.h"
#include "app/model/ProductFolderStructure.h"
#include "app/model/ProductGroupAssociation.h"
#include "app/model/ProductImportedTag.h"
#include "app/model/ProductFolderMissingTag.h"
#include "app/model/ProductIncludedByFiltersTag.h"
#include "app/model/ProductInstallData.h"
#include "app/model/ProductInstalledTag.h"
#include "app/model/ProductListFilterState.h"
#include "app/model/ProductListViewState.h"
#include "app/model/ProductPartnerUrl.h"
#include "app/model/ProductSelectedTag.h"
#include "app/model/ProductTask.h"
#include "app/model/ProductTaskCleanupTag.h"
#include "app/model/ProductTaskCompletedTag.h"
#include "app/model/ProductTaskCreationProgress.h"
#include "app/model/ProductTaskError.h"
#include "app/model/ProductTaskPreparationResult.h"
#include "app/model/ProductTaskSuspendedTag.h"
#include "app/model/ProductUpdateAvailableTag.h"
#include "app/model/ProductVariant.h"
#include "app/model/ProductVariantVersion.h"
#include "app/model/RequireDataImportTag.h"
#include "app/model/RequireSyncTag.h"
#include "app/model/RestoreAppDataResult.h"
#include "app/model/SettingsViewState.h"
#include "app/model/TaskListViewState.h"
#include "app/model/TreeViewNodeCollapsedTag.h"
#include "app/model/TreeViewNodeSelectedTag.h"
#include "app/model/UserDataFromBackupTag.h"
#include "fyrne/Array.h"
#include "fyrne/Dictionary.h"
#include "fyrne/ModuleInfo.h"
#include "fyrne/StringId.h"
#include "fyrne/audio/AudioBackendConfig.h"
#include "support/AppTypesFixture.h"
#include "support/TypeListing.h"

namespace qeth::app {
namespace {

using namespace model;
using fyrne::typeInfo;

// One row of the expected registration. The position of a row in the vector carries the
// registration order, so the struct holds no index of its own. The three tests walk the same rows:
// the first sorts them into the module's per-category lists, the second checks ids, and the third
// turns them into text. Only the text test reads withFields; the other two look at nothing but the
// type.
struct Registered {
  // A pointer to one instantiation of typeInfo, not the TypeInfo itself, so building the table
  // calls none of these functions. The lookup happens when a test calls entry.type(), inside a
  // test body that already has its fixture. The function returns a reference, and the module test
  // depends on that: it keeps the address of the result and compares it with the addresses the
  // module holds, so a copied TypeInfo would not match.
  const fyrne::TypeInfo& (*type)();
  // Field rows are listed for the types whose fields this listing checks; the records' fields
  // are checked with the records.
  bool withFields;
};

// Everything registerAppTypes registers, in order, with the nested types and containers where
// their first use registers them (a result container before its action, since the action's
// result type is set before the action is added).
std::vector<Registered> registrationOrder() {
  // A new type goes where registration reaches it, not at the end or by alphabet. CatalogSyncPhase
  // stands right after CatalogSyncState, which is its parent in the golden text, and
  // PackageDownloadProgress follows PerformProductTaskDownloadStep in the same way. A container
  // used only as a result stands before its action: the array of AvailableProductVariantVersion
  // precedes GetAllAvailableVersions. The C++ name may differ from the registered one:
  // AssetSyncPhase is listed as AssetSyncStatePhase and GetTempPathW as GetTempPath. An entry
  // added, moved or removed here needs the same change in the golden text at the end.
  return {
      {&typeInfo<AppStatus>, false},
      {&typeInfo<ListSortOrder>, false},
      {&typeInfo<ExistingFilesPolicy>, false},
      {&typeInfo<ProductFolderStructure>, false},
      {&typeInfo<AppData>, false},
      {&typeInfo<DownloadSettings>, false},
      {&typeInfo<PrivacySettings>, false},
      {&typeInfo<AudioSettings>, false},
      {&typeInfo<AppState>, false},
      {&typeInfo<AudioState>, false},
      {&typeInfo<CatalogSyncState>, false},
      {&typeInfo<CatalogSyncPhase>, false},
      {&typeInfo<AssetSyncState>, false},
      {&typeInfo<AssetSyncPhase>, false},
      {&typeInfo<ExtractionProtocol>, false},
      {&typeInfo<ExtractionProtocolItem>, false},
      {&typeInfo<fyrne::Array<ExtractionProtocolItem>>, false},
      {&typeInfo<ProductVariant>, false},
      {&typeInfo<ProductVariantVersion>, false},
      {&typeInfo<LocalProductVariant>, false},
      {&typeInfo<AvailableProductVariantVersion>, false},
      {&typeInfo<BrowsableProductVariantVersions>, false},
      {&typeInfo<fyrne::Array<long long>>, false},
      {&typeInfo<ProductPartnerUrl>, false},
      {&typeInfo<ProductAudioAsset>, false},
      {&typeInfo<ProductUpdateAvailableTag>, true},
      {&typeInfo<ProductInstalledTag>, true},
      {&typeInfo<ProductSelectedTag>, true},
      {&typeInfo<ProductImportedTag>, true},
      {&typeInfo<ProductIncludedByFiltersTag>, true},
      {&typeInfo<ProductFolderMissingTag>, true},
      {&typeInfo<ProductGroupAssociation>, false},
      {&typeInfo<AssetIncludedByFiltersTag>, true},
      {&typeInfo<TreeViewNodeSelectedTag>, true},
      {&typeInfo<TreeViewNodeCollapsedTag>, true},
      {&typeInfo<RequireSyncTag>, true},
      {&typeInfo<RequireDataImportTag>, true},
      {&typeInfo<UserDataFromBackupTag>, true},
      {&typeInfo<MainViewState>, false},
      {&typeInfo<SubView>, false},
      {&typeInfo<SettingsViewState>, false},
      {&typeInfo<SettingsCategory>, false},
      {&typeInfo<ProductBrowserViewState>, false},
      {&typeInfo<ProductListViewState>, false},
      {&typeInfo<AvailabilityFilter>, false},
      {&typeInfo<ProductListLayout>, false},
      {&typeInfo<ProductListSortBy>, false},
      {&typeInfo<ProductListFilterState>, false},
      {&typeInfo<AssetListViewState>, false},
      {&typeInfo<AssetListColumn>, false},
      {&typeInfo<fyrne::Array<AssetListColumn>>, false},
      {&typeInfo<fyrne::Dictionary<float>>, false},
      {&typeInfo<AssetListFilterState>, false},
      {&typeInfo<TaskListViewState>, false},
      {&typeInfo<TaskListLayout>, false},
      {&typeInfo<ProductInstallData>, false},
      {&typeInfo<fyrne::Array<cloud::model::Package>>, false},
      {&typeInfo<ProductTask>, false},
      {&typeInfo<ProductTaskKind>, false},
      {&typeInfo<ProductTaskStage>, false},
      {&typeInfo<ProductTaskPhase>, false},
      {&typeInfo<ProductTaskError>, false},
      {&typeInfo<ProductTaskErrorKind>, false},
      {&typeInfo<ProductTaskIssue>, false},
      {&typeInfo<fyrne::Array<ProductTaskIssue>>, false},
      {&typeInfo<FileConflictResolutionData>, false},
      {&typeInfo<fyrne::Dictionary<ExistingFilesPolicy>>, false},
      {&typeInfo<ProductTaskCreationProgress>, false},
      {&typeInfo<ProductTaskPreparationResult>, false},
      {&typeInfo<ProductTaskCompletedTag>, true},
      {&typeInfo<ProductTaskSuspendedTag>, true},
      {&typeInfo<ProductTaskCleanupTag>, true},
      {&typeInfo<RestoreAppDataResult>, true},
      {&typeInfo<events::LoginRedirectReceivedEvent>, true},
      {&typeInfo<actions::Startup>, true},
      {&typeInfo<actions::RestoreAppData>, true},
      {&typeInfo<actions::SwitchToOnlineMode>, true},
      {&typeInfo<actions::SwitchToOfflineMode>, true},
      {&typeInfo<actions::LoginAndSync>, true},
      {&typeInfo<actions::Logout>, true},
      {&typeInfo<actions::LoginWithPartner>, true},
      {&typeInfo<actions::ConnectToPartner>, true},
      {&typeInfo<actions::SyncCatalog>, true},
      {&typeInfo<actions::SortProductVariants>, true},
      {&typeInfo<actions::FilterProductVariants>, true},
      {&typeInfo<actions::SortProductAssets>, true},
      {&typeInfo<actions::FilterProductAssets>, true},
      {&typeInfo<actions::SaveUserData>, true},
      {&typeInfo<actions::SavePartnerData>, true},
      {&typeInfo<actions::StartProductTask>, true},
      {&typeInfo<actions::PauseProductTask>, true},
      {&typeInfo<actions::CancelProductTask>, true},
      {&typeInfo<actions::CancelUnfinishedProductTasks>, true},
      {&typeInfo<actions::ClearCompletedProductTasks>, true},
      {&typeInfo<actions::PauseAllProductTasks>, true},
      {&typeInfo<actions::ResumeAllProductTasks>, true},
      {&typeInfo<actions::ForgetLocalProductVariant>, true},
      {&typeInfo<actions::SetConflictResolutionPolicyForFile>, true},
      {&typeInfo<actions::CreateProductTask>, true},
      {&typeInfo<actions::CreateProductTasksForSelection>, true},
      {&typeInfo<actions::LocateLocalProductVariant>, true},
      {&typeInfo<actions::CheckLocalProductFolders>, true},
      {&typeInfo<actions::SyncProductAssets>, true},
      {&typeInfo<fyrne::Array<AvailableProductVariantVersion>>, false},
      {&typeInfo<actions::GetAllAvailableVersions>, true},
      {&typeInfo<actions::FindBrowsableVersionId>, true},
      {&typeInfo<actions::GetAssetPreviewUrl>, true},
      {&typeInfo<actions::GetContentPath>, true},
      {&typeInfo<actions::GetSystemDefaultContentPath>, true},
      {&typeInfo<actions::GetTempPathW>, true},
      {&typeInfo<actions::GetSystemDefaultTempPath>, true},
      {&typeInfo<actions::GetTempPathProblem>, true},
      {&typeInfo<actions::GetContentPathProblem>, true},
      {&typeInfo<actions::GetCombinedInstallPath>, true},
      {&typeInfo<actions::GetLogPath>, true},
      {&typeInfo<actions::GetPrivacyPolicyUrl>, true},
      {&typeInfo<actions::DoRestoreAppData>, true},
      {&typeInfo<actions::DoSwitchToOfflineMode>, true},
      {&typeInfo<actions::DoLoginAndSync>, true},
      {&typeInfo<actions::DoLogout>, true},
      {&typeInfo<actions::DoLoginWithPartner>, true},
      {&typeInfo<actions::DoConnectToPartner>, true},
      {&typeInfo<actions::DoSyncUserCatalog>, true},
      {&typeInfo<actions::DoSyncPartnerCatalog>, true},
      {&typeInfo<actions::DoSyncProductAssets>, true},
      {&typeInfo<actions::DoSortProductVariants>, true},
      {&typeInfo<actions::DoFilterProductVariants>, true},
      {&typeInfo<actions::DoSortProductAssets>, true},
      {&typeInfo<actions::DoFilterProductAssets>, true},
      {&typeInfo<actions::DoSaveUserData>, true},
      {&typeInfo<actions::DoSaveUserTokens>, true},
      {&typeInfo<actions::DoSavePartnerData>, true},
      {&typeInfo<actions::DestroyProductTask>, true},
      {&typeInfo<actions::VerifyOrRestoreExtractionProtocols>, true},
      {&typeInfo<actions::PerformProductTaskDownloadStep>, true},
      {&typeInfo<actions::PackageDownloadProgress>, true},
      {&typeInfo<actions::PerformProductTaskExtractStep>, true},
      {&typeInfo<actions::PackageExtractProgress>, true},
      {&typeInfo<actions::PerformProductTaskCleanupStep>, true},
      {&typeInfo<actions::ProductTaskCleanupProgress>, true},
      {&typeInfo<actions::UpdateLocalProductTags>, true},
      {&typeInfo<actions::LoadAppData>, true},
      {&typeInfo<actions::SaveExtractionProtocol>, true},
      {&typeInfo<actions::LoadExtractionProtocol>, true},
      {&typeInfo<actions::FlushTelemetry>, true},
      {&typeInfo<gui::IconPlacement>, false},
      {&typeInfo<gui::AlertBoxKind>, false},
      {&typeInfo<gui::DoravinEvents::UpdateProductEvent>, true},
      {&typeInfo<gui::DoravinEvents::DownloadProductEvent>, true},
      {&typeInfo<gui::DoravinEvents::UpdateSelectedProductsEvent>, true},
      {&typeInfo<gui::DoravinEvents::DownloadSelectedProductsEvent>, true},
      {&typeInfo<gui::DoravinEvents::LocateProductEvent>, true},
      {&typeInfo<gui::DoravinEvents::OpenProductFolderEvent>, true},
      {&typeInfo<gui::DoravinEvents::OpenAssetBrowserEvent>, true},
      {&typeInfo<gui::DoravinEvents::RequestLogoutEvent>, true},
      {&typeInfo<gui::DoravinEvents::AssetSelectEvent>, true},
      {&typeInfo<gui::DoravinEvents::AssetSelectAndPlayEvent>, true},
  };
}

// The empty subclass gives these tests their own suite name and takes db() from the shared
// fixture. googletest creates a new fixture object for each TEST_F, so the tests hand nothing to
// one another through the class, and each one builds its own copy of the registration order.
class AppRegistrationListingTest : public testing::AppTypesTest {};

// Compares the table with what the type database really holds, in both directions. The other two
// tests only walk the table, so a type that was registered in the module but left out of the table
// shows up here, as an extra element in one of the module's lists. An entry in the table that was
// never put in the module's list, or that is listed twice, makes the expected list too long
// instead.
TEST_F(AppRegistrationListingTest, ModuleListsFollowTheRegistrationOrder) {
  // The module is looked up by the hash of its name, so the text must be exactly the registered
  // name, "app". This is also the first part of the text that the id test hashes for each type.
  const fyrne::ModuleInfo* app = db().getModule(fyrne::ModuleId{fyrne::hashStringId("app")});
  // This has to be an ASSERT, which leaves the test body at once. The lines below read
  // app->primitives and the other lists, so carrying on after a failed lookup, as an EXPECT would,
  // would dereference a null pointer.
  ASSERT_NE(app, nullptr);
  // Built once and kept in a local, because the lambda below captures it by reference and goes
  // through it again for each of the five categories.
  const std::vector<Registered> order = registrationOrder();
  // Filters the full order down to one category of this module and keeps the relative order of
  // what remains. For kEvent the result starts with LoginRedirectReceivedEvent, which stands
  // before the actions, and goes on with the ten DoravinEvents types from the end of the table,
  // although more than sixty other entries lie between them. The capture by reference is fine
  // because the lambda is used only inside this test, while app and order are still alive.
  auto expected = [&](fyrne::TypeCategory::Value category) {
    // Holds addresses, so the comparisons below are by identity: a second TypeInfo with the same
    // name and id would still count as a different type.
    std::vector<const fyrne::TypeInfo*> types;
    for (const Registered& entry : order) {
      // Bound as a reference so that &type below is the address of the object typeInfo returned.
      // With a plain value here, the vector would collect addresses of a local that ends with each
      // pass of the loop.
      const fyrne::TypeInfo& type = entry.type();
      // A container belongs to the module of its element.
      const fyrne::ModuleInfo* module = type.isContainer() ? type.containedType->module : type.module;
      // Both conditions are needed. The module test drops entries that are in the table because
      // registering the app's types pulls them in, but whose element belongs elsewhere.
      // Array<ExtractionProtocolItem> is judged by the module of ExtractionProtocolItem, and
      // Array<long long> by the module of long long, so the second one counts only if that module
      // is app. The category test then picks the list. An entry that fails either condition is
      // skipped silently here, and its row in the golden text is what still pins it.
      if (module == app && type.category == category) {
        // Appending in loop order is what makes the result comparable with the module's list;
        // sorting or collecting into a set would lose the property under test.
        types.push_back(&type);
      }
    }
    // A category without matching entries gives an empty vector, which then equals only an empty
    // list in the module.
    return types;
  };
  // The five checks are EXPECTs, so one run reports each category that differs. Vector equality
  // compares length and position: the expected primitives begin with AppStatus, ListSortOrder,
  // ExistingFilesPolicy and ProductFolderStructure, then CatalogSyncPhase, and swapping two of
  // them fails. A mismatch here is between pointers, so the readable picture of the same table is
  // in the listing test.
  EXPECT_EQ(app->primitives, expected(fyrne::TypeCategory::kPrimitive));
  // Models are chosen by category, not by C++ namespace. PackageDownloadProgress,
  // PackageExtractProgress and ProductTaskCleanupProgress are declared in actions, but the golden
  // text shows them as app.model types, so they belong at the end of this list, after
  // RestoreAppDataResult.
  EXPECT_EQ(app->models, expected(fyrne::TypeCategory::kModel));
  // Within a category the order is compared; the place of an event relative to an action or a
  // model is not visible in these separate lists. That interleaving is written down only in the
  // table and in the golden text.
  EXPECT_EQ(app->events, expected(fyrne::TypeCategory::kEvent));
  // The expected list runs from Startup to FlushTelemetry. The action types come both without a
  // prefix and with Do, such as SyncProductAssets and DoSyncProductAssets, and they are separate
  // registrations with separate ids, so each needs its own entry in the table.
  EXPECT_EQ(app->actions, expected(fyrne::TypeCategory::kAction));
  // Containers get into this list through the module of their element, as set up in the lambda.
  // The array of cloud::model::Package is a special case: the golden text gives its category as
  // unknown and not as container, so it is not expected here even though it has a row in the
  // table.
  EXPECT_EQ(app->containers, expected(fyrne::TypeCategory::kContainer));
}

// The FNV-1a 32 step from 0 over the module's name and then the type's, written apart from the
// type database's own hash.
constexpr std::uint32_t typeIdOf(std::string_view module, std::string_view name) {
  // The start value is part of the id. The usual FNV-1a starts from the offset basis 2166136261,
  // and using that here would change the results and no longer match the ids in the listing.
  // Starting from 0 also means that two empty strings give 0.
  std::uint32_t hash = 0;
  // The hash is carried over from the module to the name without a reset or a separator, so the
  // result equals the hash of the joined text: "app" and "Logout" give the same value as
  // "appLogout" in one piece. The order of the two parts matters, and the module must come first.
  // The list holds views only, so no characters are copied.
  for (std::string_view part : {module, name}) {
    // The length comes from the string_view, so no terminating zero is hashed, and an empty part
    // leaves the hash as it was.
    for (char c : part) {
      // The xor comes before the multiplication, which is what makes this the 1a variant. For the
      // first character 'a' (0x61) it gives 0x61 * 16777619 = 0x610098b3; multiplying first would
      // give only 0x61. The cast to an unsigned byte keeps a character above 0x7f from being
      // sign-extended where char is signed, which would flip the upper 24 bits. The product is
      // meant to overflow: unsigned arithmetic wraps modulo 2^32, and the wrapped value is the
      // hash.
      hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619U;
    }
  }
  // Traced for "app" and "Logout": after 'a' the hash is 0x610098b3, after "ap" 0x76f07af9 and
  // after "app" 0xc590e5ab. The six letters of "Logout" then take it to 0x9289ff6d, the id in the
  // Logout row of the golden text. The same intermediate value 0xc590e5ab is the starting point
  // for each type name of the module.
  return hash;
}

// Ties ids to names by a rule, where the golden text only fixes them as numbers. The input is the
// registered name, not the C++ identifier and not the full name: the category in
// app.actions.Logout is not hashed. It follows that renaming a C++ class while keeping its
// registered name leaves the id alone, that changing the registered name changes the id, and that
// a model and an event with the same name in this module would get the same id.
TEST_F(AppRegistrationListingTest, NamedTypesHaveTheIdsOfTheirNames) {
  // The table is a temporary here, and the range-based for keeps it alive until the loop ends, so
  // the entry references stay valid.
  for (const Registered& entry : registrationOrder()) {
    const fyrne::TypeInfo& type = entry.type();
    // The formula below applies to a type that has a name of its own in the app module. An
    // anonymous entry, listed as _unknown, has only a placeholder name, and a container may take
    // its element from another module, as Array<long long> and Dictionary<float> take theirs from
    // built-in types. The ids of both kinds are still pinned as numbers in the golden text.
    if (type.isAnonymous() || type.isContainer()) {
      // Skips just this entry; the named types that follow must still be checked, so this cannot
      // be a break or a return.
      continue;
    }
    // The loop runs the same EXPECT for well over a hundred types, and a failure would otherwise
    // show two numbers and no hint of which type they belong to. The trace lasts until the end of
    // this pass of the loop, so it has to be in the same scope as the check and before it.
    SCOPED_TRACE(type.fullName);
    // The id is cast to its raw 32 bits to be compared with the independently computed value. The
    // module name is fixed as "app", so each entry that gets past the filter above must be
    // registered in that module; a named type of another module added to the table would fail
    // here.
    EXPECT_EQ(static_cast<std::uint32_t>(type.id), typeIdOf("app", type.name));
  }
}

// Writes the whole table out as text and compares it with a literal, so a changed id, full name,
// category, parent, result type or field count shows up as a changed line. It is a deliberate
// tripwire: a wanted change in the registration means editing the literal in the same change,
// after checking that the differing lines are only the ones expected.
TEST_F(AppRegistrationListingTest, ListingMatchesTheGoldenText) {
  // The raw string below opens with a line break right after its opening parenthesis, so that its
  // first row can start in the first column. The listing starts with the same line break to match
  // it.
  std::string listing = "\n";
  // Rows are written in table order, so moving an entry here without moving its lines in the
  // literal fails the comparison even when the type itself is unchanged.
  for (const Registered& entry : registrationOrder()) {
    // The summary is one full line that brings its own line break; nothing is added between
    // entries, and the literal also ends with a line break after its last row. The field count is
    // part of this line, so AppData still shows fields=15 although its fields are not listed one
    // by one.
    listing += testing::listSummary(entry.type());
    // The flag decides about the field rows, not about whether a type has fields. Startup has the
    // flag set and fields=0, so no rows follow its summary. AppData has the flag clear, so a
    // renamed field there would leave this text unchanged, while an added one would change the
    // count in its summary.
    if (entry.withFields) {
      // Appended directly after the summary so that the rows stand under their own type. Each row
      // starts with the field's index, counted from 0, which makes field order part of the check.
      // In UpdateProductEvent, version is 0 and current, target and phase are 1 to 3; in
      // LocateProductEvent, which has no field of its own, the same three are 0 to 2. Giving an
      // event a new field of its own therefore renumbers the rows below it.
      listing += testing::listFields(entry.type());
    }
  }
  // The literal is raw, so spaces and line breaks count exactly as written: re-indenting it,
  // trimming it or adding a blank line breaks the test. Notes cannot be put inside it either, as
  // they would become part of the expected text. When the two sides differ, googletest prints a
  // line-by-line difference of the multi-line strings, which is the quickest way to see which type
  // moved or changed.
  EXPECT_EQ(listing, R"(
AppStatus 0x73da4150 app.primitives.AppStatus primitive 0x8 parent=- fields=0
ListSortOrder 0x6332588d app.primitives.ListSortOrder primitive 0x8 parent=- fields=0
ExistingFilesPolicy 0xca237893 app.primitives.ExistingFilesPolicy primitive 0x8 parent=- fields=0
ProductFolderStructure 0xceacd9e3 app.primitives.ProductFolderStructure primitive 0x8 parent=- fields=0
AppData 0x31d7694e app.model.AppData model 0x2 parent=- fields=15
DownloadSettings 0xdf19cf12 app.model.DownloadSettings model 0x2 parent=- fields=5
PrivacySettings 0x10f8d378 app.model.PrivacySettings model 0x2 parent=- fields=2
AudioSettings 0x928c667a app.model.AudioSettings model 0x2 parent=- fields=1
AppState 0x6b3eb1d3 app.model.AppState model 0x2 parent=- fields=1
AudioState 0x96b39528 app.model.AudioState model 0x2 parent=- fields=1
CatalogSyncState 0xcd7f66b6 app.model.CatalogSyncState model 0x2 parent=- fields=7
CatalogSyncPhase 0x76d627b8 app.primitives.CatalogSyncPhase primitive 0x8 parent=CatalogSyncState fields=0
AssetSyncState 0x256a57c7 app.model.AssetSyncState model 0x2 parent=- fields=4
AssetSyncStatePhase 0xb93517c2 app.primitives.AssetSyncStatePhase primitive 0x8 parent=AssetSyncState fields=0
ExtractionProtocol 0xad228b06 app.model.ExtractionProtocol model 0x2 parent=- fields=11
ExtractionProtocolItem 0xaa40ca45 app.model.ExtractionProtocolItem model 0x2 parent=ExtractionProtocol fields=2
ExtractionProtocolItemArray 0x12b5bf33 ExtractionProtocolItemArray container 0x800 parent=ExtractionProtocol fields=0
ProductVariant 0x7051ea63 app.model.ProductVariant model 0x2 parent=- fields=15
ProductVariantVersion 0xfaeb895d app.model.ProductVariantVersion model 0x2 parent=- fields=9
LocalProductVariant 0x8aa33e5a app.model.LocalProductVariant model 0x2 parent=- fields=11
AvailableVariantVersion 0x34b3b03d app.model.AvailableVariantVersion model 0x2 parent=- fields=3
BrowsableVariantVersions 0x30d2e4b2 app.model.BrowsableVariantVersions model 0x2 parent=- fields=2
Int64Array 0xfb64d3f8 Int64Array container 0x800 parent=BrowsableVariantVersions fields=0
ProductPartnerUrl 0xe4eaa785 app.model.ProductPartnerUrl model 0x2 parent=- fields=1
ProductAudioAsset 0x9eaa5984 app.model.ProductAudioAsset model 0x2 parent=- fields=5
ProductUpdateAvailableTag 0xd907d4ea app.model.ProductUpdateAvailableTag model 0x6 parent=- fields=0
ProductInstalledTag 0xed707c98 app.model.ProductInstalledTag model 0x6 parent=- fields=0
ProductSelectedTag 0xab53ecd9 app.model.ProductSelectedTag model 0x6 parent=- fields=0
ProductImportedTag 0x598f1efe app.model.ProductImportedTag model 0x6 parent=- fields=0
ProductIncludedByFiltersTag 0xaee42dca app.model.ProductIncludedByFiltersTag model 0x6 parent=- fields=0
ProductFolderMissingTag 0x4a967f4e app.model.ProductFolderMissingTag model 0x6 parent=- fields=0
ProductGroupAssociation 0xc55c7e8c app.model.ProductGroupAssociation model 0x2 parent=- fields=2
AssetIncludedByFiltersTag 0x06fcdb01 app.model.AssetIncludedByFiltersTag model 0x6 parent=- fields=0
TreeViewNodeSelectedTag 0xdc17ec0d app.model.TreeViewNodeSelectedTag model 0x6 parent=- fields=0
TreeViewNodeCollapsedTag 0x2732e8c5 app.model.TreeViewNodeCollapsedTag model 0x6 parent=- fields=0
RequireSyncTag 0xcbeda1c3 app.model.RequireSyncTag model 0x6 parent=- fields=0
RequireDataImportTag 0xf1432509 app.model.RequireDataImportTag model 0x6 parent=- fields=0
UserDataFromBackupTag 0x3b88adce app.model.UserDataFromBackupTag model 0x6 parent=- fields=0
MainViewState 0xbd6d86d4 app.model.MainViewState model 0x2 parent=- fields=3
SubView 0x1b63618a app.primitives.SubView primitive 0x8 parent=MainViewState fields=0
SettingsViewState 0x7b1507a8 app.model.SettingsViewState model 0x2 parent=- fields=1
SettingsCategory 0x73a2d4ae app.primitives.SettingsCategory primitive 0x8 parent=SettingsViewState fields=0
ProductBrowserViewState 0xfb54b058 app.model.ProductBrowserViewState model 0x2 parent=- fields=1
ProductListViewState 0x5cf7e0b0 app.model.ProductListViewState model 0x2 parent=- fields=5
AvailabilityFilter 0x2236f19e app.primitives.AvailabilityFilter primitive 0x8 parent=ProductListViewState fields=0
ProductListLayout 0x195b2b08 app.primitives.ProductListLayout primitive 0x8 parent=ProductListViewState fields=0
ProductListSortBy 0xea8a5ac7 app.primitives.ProductListSortBy primitive 0x8 parent=ProductListViewState fields=0
ProductListFilterState 0x5005b89d app.model.ProductListFilterState model 0x2 parent=- fields=2
AssetListViewState 0x8980c1c9 app.model.AssetListViewState model 0x2 parent=- fields=5
AssetListColumn 0x25dcca13 app.model.AssetListColumn model 0x2 parent=AssetListViewState fields=3
AssetListColumnArray 0x5376f1e3 AssetListColumnArray container 0x800 parent=AssetListViewState fields=0
Float32Dictionary 0xdf3185b3 Float32Dictionary container 0x1000 parent=- fields=0
AssetListFilterState 0x82b514dc app.model.AssetListFilterState model 0x2 parent=- fields=3
TaskListViewState 0x4cf49c48 app.model.TaskListViewState model 0x2 parent=- fields=1
TaskListLayout 0x7be452b0 app.primitives.TaskListLayout primitive 0x8 parent=TaskListViewState fields=0
ProductInstallData 0x5a4eeda1 app.model.ProductInstallData model 0x2 parent=- fields=12
_unknown 0x0c15831d _unknown unknown 0x901 parent=- fields=0
ProductTask 0xf7143e6f app.model.ProductTask model 0x2 parent=- fields=23
ProductTaskKind 0x47252385 app.primitives.ProductTaskKind primitive 0x8 parent=ProductTask fields=0
ProductTaskStage 0x57815c9b app.primitives.ProductTaskStage primitive 0x8 parent=ProductTask fields=0
ProductTaskPhase 0x9f11832a app.primitives.ProductTaskPhase primitive 0x8 parent=ProductTask fields=0
ProductTaskError 0xfb11b53f app.model.ProductTaskError model 0x2 parent=- fields=16
ProductTaskErrorKind 0xe6255d15 app.primitives.ProductTaskErrorKind primitive 0x8 parent=ProductTaskError fields=0
ProductTaskIssue 0xa079607e app.primitives.ProductTaskIssue primitive 0x8 parent=ProductTaskError fields=0
ProductTaskIssueArray 0xd846429e ProductTaskIssueArray container 0x800 parent=ProductTaskError fields=0
FileConflictResolutionData 0x56b0d75d app.model.FileConflictResolutionData model 0x2 parent=- fields=1
ExistingFilesPolicyDictionary 0xe9da917e ExistingFilesPolicyDictionary container 0x1000 parent=FileConflictResolutionData fields=0
ProductTaskCreationProgress 0xa6233021 app.model.ProductTaskCreationProgress model 0x2 parent=- fields=4
ProductTaskPreparationResult 0x35522fb9 app.model.ProductTaskPreparationResult model 0x2 parent=- fields=3
ProductTaskCompletedTag 0xafac58b8 app.model.ProductTaskCompletedTag model 0x6 parent=- fields=0
ProductTaskSuspendedTag 0x6aeaacb4 app.model.ProductTaskSuspendedTag model 0x6 parent=- fields=0
ProductTaskCleanupTag 0xae25babf app.model.ProductTaskCleanupTag model 0x6 parent=- fields=0
RestoreAppDataResult 0xec22b457 app.model.RestoreAppDataResult model 0x3 parent=- fields=8
  0 foundLegacyUserData : Bool [----] set get - eq lt hash has
  1 importedLegacyUserData : Bool [----] set get - eq lt hash has
  2 foundLegacyProductData : Bool [----] set get - eq lt hash has
  3 importedLegacyProductData : Bool [----] set get - eq lt hash has
  4 importedLocalProductVariantCount : Int32 [----] set get - eq lt hash has
  5 skippedLocalProductVariantCount : Int32 [----] set get - eq lt hash has
  6 legacyUserDataImportError : String [--o-] set get - - - - has
  7 legacyProductDataImportError : String [--o-] set get - - - - has
LoginRedirectReceived 0x955f705b app.events.LoginRedirectReceived event 0x7 parent=- fields=0
Startup 0x046d59ec app.actions.Startup action 0x36 parent=- result=- fields=0
RestoreAppData 0xb117439e app.actions.RestoreAppData action 0x36 parent=- result=- fields=0
SwitchToOnlineMode 0x5c2a55ba app.actions.SwitchToOnlineMode action 0x36 parent=- result=- fields=0
SwitchToOfflineMode 0xfcfe6056 app.actions.SwitchToOfflineMode action 0x36 parent=- result=- fields=0
LoginAndSync 0xb1d6ed9e app.actions.LoginAndSync action 0x36 parent=- result=- fields=0
Logout 0x9289ff6d app.actions.Logout action 0x36 parent=- result=- fields=0
LoginWithPartner 0x5f8c455a app.actions.LoginWithPartner action 0x36 parent=- result=- fields=0
ConnectToPartner 0x3e21c564 app.actions.ConnectToPartner action 0x36 parent=- result=- fields=0
SyncCatalog 0x067b1a43 app.actions.SyncCatalog action 0x36 parent=- result=- fields=0
SortProductVariants 0xecbf27b8 app.actions.SortProductVariants action 0x36 parent=- result=- fields=0
FilterProductVariants 0xf8a3a96a app.actions.FilterProductVariants action 0x36 parent=- result=- fields=0
SortProductAssets 0xa2b86697 app.actions.SortProductAssets action 0x36 parent=- result=- fields=0
FilterProductAssets 0x0eb9bae5 app.actions.FilterProductAssets action 0x36 parent=- result=- fields=0
SaveUserData 0xf6063d49 app.actions.SaveUserData action 0x76 parent=- result=_unknown fields=0
SavePartnerData 0x10e3b0e8 app.actions.SavePartnerData action 0x76 parent=- result=_unknown fields=0
StartProductTask 0x7c72b93d app.actions.StartProductTask action 0x76 parent=- result=_unknown fields=0
PauseProductTask 0xd4143797 app.actions.PauseProductTask action 0x76 parent=- result=_unknown fields=0
CancelProductTask 0xcdb91b31 app.actions.CancelProductTask action 0x76 parent=- result=_unknown fields=0
CancelUnfinishedProductTasks 0x46d36c7b app.actions.CancelUnfinishedProductTasks action 0x32 parent=- result=- fields=1
  0 downloadTasksOnly : Bool [----] set get - eq lt hash has
ClearCompletedProductTasks 0x58a2be86 app.actions.ClearCompletedProductTasks action 0x36 parent=- result=- fields=0
PauseAllProductTasks 0xd06193b5 app.actions.PauseAllProductTasks action 0x36 parent=- result=- fields=0
ResumeAllProductTasks 0x36a817ec app.actions.ResumeAllProductTasks action 0x36 parent=- result=- fields=0
ForgetLocalProductVariant 0x6daca911 app.actions.ForgetLocalProductVariant action 0x76 parent=- result=_unknown fields=0
SetConflictResolutionPolicyForFile 0xece0f458 app.actions.SetConflictResolutionPolicyForFile action 0x72 parent=- result=_unknown fields=2
  0 filePath : String [----] set get - eq lt hash has
  1 policy : ExistingFilesPolicy [----] set get - eq lt hash has
CreateProductTask 0x8fc219ff app.actions.CreateProductTask action 0xf2 parent=- result=_unknown fields=11
  0 taskKind : ProductTaskKind [----] set get - eq lt hash has
  1 customContentPath : Path [--o-] set get - - - - has
  2 folderStructure : ProductFolderStructure [--o-] set get - - - - has
  3 existingFilesPolicy : ExistingFilesPolicy [----] set get - eq lt hash has
  4 version : AvailableVariantVersion [--o-] set get - - - - has
  5 removePreviousVersionFiles : Bool [----] set get - eq lt hash has
  6 ignoreInsufficientSpace : Bool [----] set get - eq lt hash has
  7 ignoreDestinationNotEmpty : Bool [----] set get - eq lt hash has
  8 ignoreDifferentBundlePath : Bool [----] set get - eq lt hash has
  9 allowDefaults : Bool [----] set get - eq lt hash has
  10 doCreateTask : Bool [----] set get - eq lt hash has
CreateProductTasksForSelection 0x5d6b966f app.actions.CreateProductTasksForSelection action 0xf2 parent=- result=_unknown fields=11
  0 taskKind : ProductTaskKind [----] set get - eq lt hash has
  1 customContentPath : Path [--o-] set get - - - - has
  2 folderStructure : ProductFolderStructure [--o-] set get - - - - has
  3 existingFilesPolicy : ExistingFilesPolicy [----] set get - eq lt hash has
  4 removePreviousVersionFiles : Bool [----] set get - eq lt hash has
  5 ignoreInsufficientSpace : Bool [----] set get - eq lt hash has
  6 ignoreDestinationNotEmpty : Bool [----] set get - eq lt hash has
  7 ignoreDifferentBundlePath : Bool [----] set get - eq lt hash has
  8 ignoreDifferentUpdatePath : Bool [----] set get - eq lt hash has
  9 allowDefaults : Bool [----] set get - eq lt hash has
  10 doCreateTasks : Bool [----] set get - eq lt hash has
LocateLocalProductVariant 0x4d2c9ce8 app.actions.LocateLocalProductVariant action 0xf2 parent=- result=_unknown fields=2
  0 destinationPath : Path [----] set get - eq - hash has
  1 verifyContents : Bool [----] set get - eq lt hash has
CheckLocalProductFolders 0x4579ae38 app.actions.CheckLocalProductFolders action 0xf6 parent=- result=_unknown fields=0
SyncProductAssets 0x4901ec42 app.actions.SyncProductAssets action 0xb2 parent=- result=- fields=1
  0 productVariantVersionId : Int64 [----] set get - eq lt hash has
AvailableVariantVersionArray 0x96ed1cdd AvailableVariantVersionArray container 0x800 parent=- fields=0
GetAllAvailableVersions 0x1d3abe4e app.actions.GetAllAvailableVersions action 0xd6 parent=- result=AvailableVariantVersionArray fields=0
FindBrowsableVersionId 0x12676664 app.actions.FindBrowsableVersionId action 0x96 parent=- result=Int64 fields=0
GetAssetPreviewUrl 0x89b8b466 app.actions.GetAssetPreviewUrl action 0xd6 parent=- result=String fields=0
GetContentPath 0x6d3e4721 app.actions.GetContentPath action 0x92 parent=- result=Path fields=1
  0 allowFallback : Bool [----] set get - eq lt hash has
GetSystemDefaultContentPath 0x4bd837bd app.actions.GetSystemDefaultContentPath action 0x96 parent=- result=Path fields=0
GetTempPath 0x8d126ff0 app.actions.GetTempPath action 0x92 parent=- result=Path fields=1
  0 allowFallback : Bool [----] set get - eq lt hash has
GetSystemDefaultTempPath 0x6aa886bc app.actions.GetSystemDefaultTempPath action 0x96 parent=- result=Path fields=0
GetTempPathProblem 0x8ce91047 app.actions.GetTempPathProblem action 0x96 parent=- result=String fields=0
GetContentPathProblem 0x40750180 app.actions.GetContentPathProblem action 0x96 parent=- result=String fields=0
GetCombinedInstallPath 0x65e64952 app.actions.GetCombinedInstallPath action 0x92 parent=- result=Path fields=2
  0 basePath : Path [--o-] set get - - - - has
  1 folderStructure : ProductFolderStructure [----] set get - eq lt hash has
GetLogPath 0x6c66e9aa app.actions.GetLogPath action 0x96 parent=- result=Path fields=0
GetPrivacyPolicyUrl 0x92cc50aa app.actions.GetPrivacyPolicyUrl action 0x96 parent=- result=String fields=0
DoRestoreAppData 0x58fd857f app.actions.DoRestoreAppData action 0xd7 parent=- result=RestoreAppDataResult fields=0
DoSwitchToOfflineMode 0x2bcf2c21 app.actions.DoSwitchToOfflineMode action 0xf7 parent=- result=_unknown fields=0
DoLoginAndSync 0xbf1eee87 app.actions.DoLoginAndSync action 0xf3 parent=- result=_unknown fields=2
  0 authCode : String [--o-] set get - - - - has
  1 referrerId : String [--o-] set get - - - - has
DoLogout 0x9561df00 app.actions.DoLogout action 0xf7 parent=- result=_unknown fields=0
DoLoginWithPartner 0x1ef94e9f app.actions.DoLoginWithPartner action 0xf7 parent=- result=_unknown fields=0
DoConnectToPartner 0x6429b581 app.actions.DoConnectToPartner action 0xf7 parent=- result=_unknown fields=0
DoSyncUserCatalog 0xcd4b1cf1 app.actions.DoSyncUserCatalog action 0xf7 parent=- result=_unknown fields=0
DoSyncPartnerCatalog 0x36459944 app.actions.DoSyncPartnerCatalog action 0xf3 parent=- result=_unknown fields=1
  0 forceUpdate : Bool [t---] set get - eq lt hash has
DoSyncProductAssets 0x4fdddc25 app.actions.DoSyncProductAssets action 0xd2 parent=- result=Int32 fields=2
  0 productVariantVersionId : Int64 [----] set get - eq lt hash has
  1 forceUpdate : Bool [----] set get - eq lt hash has
DoSortProductVariants 0xd3de2c17 app.actions.DoSortProductVariants action 0xf7 parent=- result=_unknown fields=0
DoFilterProductVariants 0x3b4d9e19 app.actions.DoFilterProductVariants action 0xf7 parent=- result=_unknown fields=0
DoSortProductAssets 0xea9b1840 app.actions.DoSortProductAssets action 0xf7 parent=- result=_unknown fields=0
DoFilterProductAssets 0x6bb971be app.actions.DoFilterProductAssets action 0xf7 parent=- result=_unknown fields=0
DoSaveUserData 0xdfaee638 app.actions.DoSaveUserData action 0xf7 parent=- result=_unknown fields=0
DoSaveUserTokens 0xf5d8fb22 app.actions.DoSaveUserTokens action 0xf7 parent=- result=_unknown fields=0
DoSavePartnerData 0xe841ebdf app.actions.DoSavePartnerData action 0xf7 parent=- result=_unknown fields=0
DestroyProductTask 0x7dea4ea7 app.actions.DestroyProductTask action 0xb7 parent=- result=- fields=0
VerifyOrRestoreExtractionProtocols 0x7313d3bf app.actions.VerifyOrRestoreExtractionProtocols action 0xf3 parent=- result=_unknown fields=1
  0 packages : _unknown [--o-] set get - - - - has
PerformProductTaskDownloadStep 0x9e326550 app.actions.PerformProductTaskDownloadStep action 0xd3 parent=- result=PackageDownloadProgress fields=3
  0 packageId : Int64 [----] set get - eq lt hash has
  1 destinationPath : Path [----] set get - eq - hash has
  2 expectedSize : ByteSize [----] set get - eq lt - has
PackageDownloadProgress 0x15ef42d6 app.model.PackageDownloadProgress model 0x3 parent=PerformProductTaskDownloadStep fields=5
  0 totalSize : ByteSize [----] set get - eq lt - has
  1 downloadedSize : ByteSize [----] set get - eq lt - has
  2 totalBps : ByteSize [----] set get - eq lt - has
  3 momentaryBps : ByteSize [----] set get - eq lt - has
  4 retryCount : Int32 [----] set get - eq lt hash has
PerformProductTaskExtractStep 0x07babd65 app.actions.PerformProductTaskExtractStep action 0xd3 parent=- result=PackageExtractProgress fields=9
  0 expectedArchiveSize : ByteSize [----] set get - eq lt - has
  1 archivePath : Path [----] set get - eq - hash has
  2 archiveRootPath : Path [----] set get - eq - hash has
  3 destinationPath : Path [----] set get - eq - hash has
  4 existingFilesPolicy : ExistingFilesPolicy [----] set get - eq lt hash has
  5 skipExistingIfSizeMatches : Bool [----] set get - eq lt hash has
  6 overwriteExistingIfEmpty : Bool [----] set get - eq lt hash has
  7 skipUndesiredItems : Bool [----] set get - eq lt hash has
  8 dryRun : Bool [----] set get - eq lt hash has
PackageExtractProgress 0x0e64fefd app.model.PackageExtractProgress model 0x3 parent=PerformProductTaskExtractStep fields=8
  0 processedSize : ByteSize [----] set get - eq lt - has
  1 listedItemCount : Int32 [----] set get - eq lt hash has
  2 excludedItemCount : Int32 [----] set get - eq lt hash has
  3 processedDirCount : Int32 [----] set get - eq lt hash has
  4 processedFileCount : Int32 [----] set get - eq lt hash has
  5 extractedFileCount : Int32 [----] set get - eq lt hash has
  6 skippedFileCount : Int32 [----] set get - eq lt hash has
  7 currentItemPath : Path [----] set get - eq - hash has
PerformProductTaskCleanupStep 0xa679da78 app.actions.PerformProductTaskCleanupStep action 0xd3 parent=- result=Bool fields=4
  0 deletePreviousVersionData : Bool [----] set get - eq lt hash has
  1 deleteIncompleteData : Bool [----] set get - eq lt hash has
  2 deleteTemporaryData : Bool [----] set get - eq lt hash has
  3 deleteProtocols : Bool [----] set get - eq lt hash has
ProductTaskCleanupProgress 0x43a43612 app.model.ProductTaskCleanupProgress model 0x3 parent=PerformProductTaskCleanupStep fields=3
  0 totalItemCount : Int32 [----] set get - eq lt hash has
  1 processedItemCount : Int32 [----] set get - eq lt hash has
  2 currentItemPath : Path [----] set get - eq - hash has
UpdateLocalProductTags 0x99490199 app.actions.UpdateLocalProductTags action 0xf7 parent=- result=_unknown fields=0
LoadAppData 0x471b412e app.actions.LoadAppData action 0xf7 parent=- result=_unknown fields=0
SaveExtractionProtocol 0x5330d04b app.actions.SaveExtractionProtocol action 0xd3 parent=- result=Path fields=0
LoadExtractionProtocol 0x12a4aae6 app.actions.LoadExtractionProtocol action 0xd3 parent=- result=ExtractionProtocol fields=0
FlushTelemetry 0xfe49de42 app.actions.FlushTelemetry action 0x93 parent=- result=Bool fields=0
IconPlacement 0xe61ba9cd app.primitives.IconPlacement primitive 0x8 parent=- fields=0
AlertBoxKind 0xaf2a4152 app.primitives.AlertBoxKind primitive 0x8 parent=- fields=0
UpdateProductEvent 0x5ef3e243 app.events.UpdateProductEvent event 0x2 parent=- fields=4
  0 version : AvailableVariantVersion [--o-] set get - - - - has
  1 current : GuiElement [-r--] - get - - - - has
  2 target : GuiElement [-r--] - get - - - - has
  3 phase : EventPhase [-r--] - get - - - - has
DownloadProductEvent 0x7b63305a app.events.DownloadProductEvent event 0x2 parent=- fields=4
  0 version : AvailableVariantVersion [--o-] set get - - - - has
  1 current : GuiElement [-r--] - get - - - - has
  2 target : GuiElement [-r--] - get - - - - has
  3 phase : EventPhase [-r--] - get - - - - has
UpdateSelectedProductsEvent 0xdcd3aed9 app.events.UpdateSelectedProductsEvent event 0x2 parent=- fields=3
  0 current : GuiElement [-r--] - get - - - - has
  1 target : GuiElement [-r--] - get - - - - has
  2 phase : EventPhase [-r--] - get - - - - has
DownloadSelectedProductsEvent 0x26b2a23e app.events.DownloadSelectedProductsEvent event 0x2 parent=- fields=3
  0 current : GuiElement [-r--] - get - - - - has
  1 target : GuiElement [-r--] - get - - - - has
  2 phase : EventPhase [-r--] - get - - - - has
LocateProductEvent 0x230a5974 app.events.LocateProductEvent event 0x2 parent=- fields=3
  0 current : GuiElement [-r--] - get - - - - has
  1 target : GuiElement [-r--] - get - - - - has
  2 phase : EventPhase [-r--] - get - - - - has
OpenProductFolderEvent 0xb900c3a2 app.events.OpenProductFolderEvent event 0x2 parent=- fields=3
  0 current : GuiElement [-r--] - get - - - - has
  1 target : GuiElement [-r--] - get - - - - has
  2 phase : EventPhase [-r--] - get - - - - has
OpenAssetBrowserEvent 0xc0424ba9 app.events.OpenAssetBrowserEvent event 0x2 parent=- fields=4
  0 versionId : Int64 [----] set get - eq lt hash has
  1 current : GuiElement [-r--] - get - - - - has
  2 target : GuiElement [-r--] - get - - - - has
  3 phase : EventPhase [-r--] - get - - - - has
RequestLogoutEvent 0x11cb9b66 app.events.RequestLogoutEvent event 0x2 parent=- fields=3
  0 current : GuiElement [-r--] - get - - - - has
  1 target : GuiElement [-r--] - get - - - - has
  2 phase : EventPhase [-r--] - get - - - - has
AssetSelectEvent 0xe55a685f app.events.AssetSelectEvent event 0x2 parent=- fields=3
  0 current : GuiElement [-r--] - get - - - - has
  1 target : GuiElement [-r--] - get - - - - has
  2 phase : EventPhase [-r--] - get - - - - has
AssetSelectAndPlayEvent 0x2a606ae0 app.events.AssetSelectAndPlayEvent event 0x2 parent=- fields=3
  0 current : GuiElement [-r--] - get - - - - has
  1 target : GuiElement [-r--] - get - - - - has
  2 phase : EventPhase [-r--] - get - - - - has
)");
}

}  // namespace
}  // namespace qeth::app
