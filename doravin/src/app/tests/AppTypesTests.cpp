/*
 * Pins what the type registry holds for the application: which types the app module lists and in
 * what order, how a field is found by its dotted name, and how each chosen type prints in full.
 * The tests reach the registry in two ways, through the fixture's `db()` by module id or field
 * name, and through `typeInfo<T>()` by C++ type, and one test checks that both lead to the same
 * field record. The module lists are compared as names, the details as golden text from
 * `listType`. A change to a registered type therefore usually needs a matching change in the
 * lists, the golden text or both.
 */
#include "app/AppTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/AppStatus.h"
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
#include "app/model/ProductInstallData.h"
#include "app/model/ProductListFilterState.h"
#include "app/model/ProductListViewState.h"
#include "app/model/ProductPartnerUrl.h"
#include "app/model/ProductTask.h"
#include "app/model/ProductTaskCreationProgress.h"
#include "app/model/ProductTaskError.h"
#include "app/model/ProductTaskPreparationResult.h"
#include "app/model/ProductVariant.h"
#include "app/model/ProductVariantVersion.h"
#include "app/model/SettingsViewState.h"
#include "app/model/TaskListViewState.h"
#include "fyrne/Array.h"
#include "fyrne/Dictionary.h"
#include "fyrne/ModuleInfo.h"
#include "fyrne/StringId.h"
#include "support/AppTypesFixture.h"
#include "support/TypeListing.h"

namespace qeth::app {
namespace {

using namespace model;
using fyrne::typeInfo;
using testing::listType;

// Reduces a registry list to its names so that it can be compared with a literal list and a
// mismatch prints readable text. Order and duplicates are kept, and an empty list gives an empty
// vector. The views borrow the characters of the names rather than copy them, so the result must
// not outlive the storage behind the type records.
std::vector<std::string_view> namesOf(const std::vector<const fyrne::TypeInfo*>& types) {
  std::vector<std::string_view> names;
  // Each pointer is dereferenced without a test, so the list must not hold null entries.
  for (const fyrne::TypeInfo* type : types) {
    names.push_back(type->name);
  }
  return names;
}

// Adds nothing to the shared fixture; it gives these tests a suite name of their own, while `db()`
// comes from the base class.
class AppTypesRegistrationTest : public testing::AppTypesTest {};

// Comparing whole vectors makes the test strict about order, count and spelling: a type that is
// added, dropped, moved or registered twice fails it. A new type has to be entered at the position
// where its registration puts it, not at the end or by alphabet. The module keeps separate lists
// for models, events, primitives and containers, so a type registered under the wrong category
// fails in two places, missing from one list and extra in another.
TEST_F(AppTypesRegistrationTest, ModuleListsItsTypesInRegistrationOrder) {
  // Modules are looked up by an id made from the hash of their name, so the string must be the
  // module's registered name. A wrong name does not fail to compile; it shows up as a failed
  // lookup.
  const fyrne::ModuleInfo* app = db().getModule(fyrne::ModuleId{fyrne::hashStringId("app")});
  // ASSERT rather than EXPECT, since the lines below dereference the pointer and a missing module
  // has to end the test here.
  ASSERT_NE(app, nullptr);
  // The names are the registered ones, which can differ from the C++ ones:
  // AvailableProductVariantVersion appears as AvailableVariantVersion and
  // BrowsableProductVariantVersions as BrowsableVariantVersions. Tags such as ProductInstalledTag
  // count as models too. Nested records are listed flat beside their owners, so AssetListColumn
  // has its own entry right after AssetListViewState, although its listing names that type as its
  // parent.
  EXPECT_EQ(namesOf(app->models),
            (std::vector<std::string_view>{"AppData",
                                           "DownloadSettings",
                                           "PrivacySettings",
                                           "AudioSettings",
                                           "AppState",
                                           "AudioState",
                                           "CatalogSyncState",
                                           "AssetSyncState",
                                           "ExtractionProtocol",
                                           "ExtractionProtocolItem",
                                           "ProductVariant",
                                           "ProductVariantVersion",
                                           "LocalProductVariant",
                                           "AvailableVariantVersion",
                                           "BrowsableVariantVersions",
                                           "ProductPartnerUrl",
                                           "ProductAudioAsset",
                                           "ProductUpdateAvailableTag",
                                           "ProductInstalledTag",
                                           "ProductSelectedTag",
                                           "ProductImportedTag",
                                           "ProductIncludedByFiltersTag",
                                           "ProductFolderMissingTag",
                                           "ProductGroupAssociation",
                                           "AssetIncludedByFiltersTag",
                                           "TreeViewNodeSelectedTag",
                                           "TreeViewNodeCollapsedTag",
                                           "RequireSyncTag",
                                           "RequireDataImportTag",
                                           "UserDataFromBackupTag",
                                           "MainViewState",
                                           "SettingsViewState",
                                           "ProductBrowserViewState",
                                           "ProductListViewState",
                                           "ProductListFilterState",
                                           "AssetListViewState",
                                           "AssetListColumn",
                                           "AssetListFilterState",
                                           "TaskListViewState",
                                           "ProductInstallData",
                                           "ProductTask",
                                           "ProductTaskError",
                                           "FileConflictResolutionData",
                                           "ProductTaskCreationProgress",
                                           "ProductTaskPreparationResult",
                                           "ProductTaskCompletedTag",
                                           "ProductTaskSuspendedTag",
                                           "ProductTaskCleanupTag",
                                           "RestoreAppDataResult",
                                           "PackageDownloadProgress",
                                           "PackageExtractProgress",
                                           "ProductTaskCleanupProgress"}));
  // Events are kept apart from the models, and the list holds short names without a namespace,
  // whereas scripts reach an event as, for example, `App.Events.OpenAssetBrowserEvent`. Renaming
  // an event here therefore goes with a change in the scripts that listen for it.
  EXPECT_EQ(namesOf(app->events),
            (std::vector<std::string_view>{"LoginRedirectReceived", "UpdateProductEvent", "DownloadProductEvent",
                                           "UpdateSelectedProductsEvent", "DownloadSelectedProductsEvent",
                                           "LocateProductEvent", "OpenProductFolderEvent", "OpenAssetBrowserEvent",
                                           "RequestLogoutEvent", "AssetSelectEvent", "AssetSelectAndPlayEvent"}));
  // The enums are filed as primitives. Nesting makes no difference to the list: SubView belongs to
  // MainViewState and ListSortOrder to no type, yet both stand here on the same level. One name
  // differs from its C++ type: AssetSyncPhase is registered as AssetSyncStatePhase, which also
  // sets it apart from CatalogSyncPhase. IconPlacement and AlertBoxKind are checked only by name
  // here, as the golden table has no entry for them.
  EXPECT_EQ(namesOf(app->primitives),
            (std::vector<std::string_view>{"AppStatus", "ListSortOrder", "ExistingFilesPolicy",
                                           "ProductFolderStructure", "CatalogSyncPhase", "AssetSyncStatePhase",
                                           "SubView", "SettingsCategory", "AvailabilityFilter", "ProductListLayout",
                                           "ProductListSortBy", "TaskListLayout", "ProductTaskKind", "ProductTaskStage",
                                           "ProductTaskPhase", "ProductTaskErrorKind", "ProductTaskIssue",
                                           "IconPlacement", "AlertBoxKind"}));
  // A container's name is built from its element and its kind: an Array of ProductTaskIssue is
  // ProductTaskIssueArray, a Dictionary of ExistingFilesPolicy is ExistingFilesPolicyDictionary.
  // The element decides the module, not the model that uses the container. AssetListViewState
  // shows both cases: its `columns` use AssetListColumnArray, listed here, while its
  // `columnWidths` use Float32Dictionary, which is not.
  EXPECT_EQ(namesOf(app->containers),
            (std::vector<std::string_view>{"ExtractionProtocolItemArray", "AssetListColumnArray", "ProductTaskIssueArray",
                                           "ExistingFilesPolicyDictionary", "AvailableVariantVersionArray"}));

  // Containers of core elements are filed with the core's.
  const fyrne::ModuleInfo* core = db().getModule(fyrne::ModuleId{fyrne::hashStringId("core")});
  ASSERT_NE(core, nullptr);
  // The core list is searched rather than compared as a whole, so core may file further
  // containers, in whatever order, without breaking this test of the application's types.
  const std::vector<std::string_view> coreContainers = namesOf(core->containers);
  // All three are in use by application models: Float32Dictionary by
  // AssetListViewState.columnWidths, Int64Array by BrowsableVariantVersions.versionIds, and
  // StringDictionary by LocalProductVariant.extractionProtocolFileNames.
  for (std::string_view name : {"Float32Dictionary", "Int64Array", "StringDictionary"}) {
    // EXPECT lets the loop go on after a miss, so one run reports every absent container, and the
    // streamed name tells which one it was.
    EXPECT_NE(std::find(coreContainers.begin(), coreContainers.end(), name), coreContainers.end()) << name;
  }
}

// Covers the lookup by text, where a misspelt field can only be noticed at run time. The full name
// is the type's own full name, app.model.DownloadSettings, followed by a dot and the field.
TEST_F(AppTypesRegistrationTest, FieldsAreFoundByFullName) {
  // Bound as a reference on purpose: the next check compares addresses, and a copy of the record
  // would have an address of its own and fail.
  const fyrne::FieldInfo& field = db().findField("app.model.DownloadSettings.maxConcurrentDownloads");
  // Equal addresses prove that the lookup by name and the type's field list share one record, not
  // two with equal contents. The index 4 is the field's position, counted from 0, as in the golden
  // listing of DownloadSettings. Inserting a field ahead of maxConcurrentDownloads shifts it, and
  // both this index and that listing must follow.
  EXPECT_EQ(&field, typeInfo<DownloadSettings>().fields.at(4));
  // The type exists but the field does not. A failed lookup still returns a record, one whose
  // `isValid()` is false, so callers have to ask it instead of testing for null.
  EXPECT_FALSE(db().findField("app.model.DownloadSettings.maxDownloads").isValid());
}

// One row of the golden table, an aggregate filled in the order label, accessor, text. The label
// and the accessor are written separately, so nothing but care keeps them in step when a row is
// copied.
struct Golden {
  // Only labels failures and is not compared with anything. It holds the C++ spelling, such as
  // "AssetSyncPhase" or "fyrne::Array<long long>", while the text beside it begins with the
  // registered name, AssetSyncStatePhase or Int64Array.
  const char* record;
  // A pointer to the `typeInfo` instance for the row's type, which lets types without a common
  // base stand in one array. The table itself calls none of them; the type record is fetched when
  // the loop reaches the row.
  const fyrne::TypeInfo& (*type)();
  // Compared character by character, so the two-space indent of the field rows, the single spaces
  // between columns and the line breaks all count.
  const char* listing;
};

// Guards the details that the name lists above leave out. The first line of a listing gives the
// registered name, id, full name, category, flags and parent, and for some models the index field.
// Full names differ by category: a model has app.model in front, an enum app.primitives, and a
// container just its short name. A type has one parent even if several use it: Int64Array shows
// BrowsableVariantVersions, although ProductGroupAssociation has a field of that type too.
TEST_F(AppTypesRegistrationTest, ListingsMatchTheGoldenText) {
  // A field row gives position, name, type, four flag places and seven capability columns, where a
  // dash means absent. In these rows the flag `i` marks the field named by `index=`, and a field
  // with `o` has no `eq`, `lt` or `hash`, even for a String, which has all three elsewhere. The
  // flag `r` does not settle whether `set` is there: AppData.projectName has both, while
  // ProductVariant.combinedName has `r` and no `set`. Rows of TimePoint show no `hash`, rows of
  // Path no `lt`. The position is part of the text, so inserting a field renumbers the rows after
  // it.
  const Golden goldens[] = {
      {"AppStatus", &typeInfo<AppStatus>, R"(
AppStatus 0x73da4150 app.primitives.AppStatus primitive 0x8 parent=-
)"},
      {"ListSortOrder", &typeInfo<ListSortOrder>, R"(
ListSortOrder 0x6332588d app.primitives.ListSortOrder primitive 0x8 parent=-
)"},
      {"ExistingFilesPolicy", &typeInfo<ExistingFilesPolicy>, R"(
ExistingFilesPolicy 0xca237893 app.primitives.ExistingFilesPolicy primitive 0x8 parent=-
)"},
      {"ProductFolderStructure", &typeInfo<ProductFolderStructure>, R"(
ProductFolderStructure 0xceacd9e3 app.primitives.ProductFolderStructure primitive 0x8 parent=-
)"},
      {"AppData", &typeInfo<AppData>, R"(
AppData 0x31d7694e app.model.AppData model 0x2 parent=-
  0 projectName : String [-r--] set get - eq lt hash has
  1 versionMajor : Int32 [-r--] set get - eq lt hash has
  2 versionMinor : Int32 [-r--] set get - eq lt hash has
  3 versionPatch : Int32 [-r--] set get - eq lt hash has
  4 versionName : String [-r--] set get - eq lt hash has
  5 dataVersion : Int32 [-r--] set get - eq lt hash has
  6 userSavedAt : TimePoint [--o-] set get - - - - has
  7 partnerSavedAt : TimePoint [--o-] set get - - - - has
  8 isDebugVersion : Bool [-r--] set get - eq lt hash has
  9 isBetaVersion : Bool [-r--] set get - eq lt hash has
  10 isDeveloperVersion : Bool [-r--] set get - eq lt hash has
  11 buildNumber : Int32 [-r--] set get - eq lt hash has
  12 buildTime : String [-r--] set get - eq lt hash has
  13 buildHash : String [-r--] set get - eq lt hash has
  14 environment : String [-r--] set get - eq lt hash has
)"},
      {"DownloadSettings", &typeInfo<DownloadSettings>, R"(
DownloadSettings 0xdf19cf12 app.model.DownloadSettings model 0x2 parent=-
  0 defaultContentPath : Path [----] set get - eq - hash has
  1 defaultTempPath : Path [----] set get - eq - hash has
  2 defaultFolderStructure : ProductFolderStructure [----] set get - eq lt hash has
  3 alwaysAskForLocation : Bool [----] set get - eq lt hash has
  4 maxConcurrentDownloads : Int32 [----] set get con eq lt hash has
)"},
      {"PrivacySettings", &typeInfo<PrivacySettings>, R"(
PrivacySettings 0x10f8d378 app.model.PrivacySettings model 0x2 parent=-
  0 enableDiagnostics : Bool [----] set get - eq lt hash has
  1 enableUsageStatistics : Bool [----] set get - eq lt hash has
)"},
      {"AudioSettings", &typeInfo<AudioSettings>, R"(
AudioSettings 0x928c667a app.model.AudioSettings model 0x2 parent=-
  0 config : AudioBackendConfig [----] set get - eq - - has
)"},
      {"AppState", &typeInfo<AppState>, R"(
AppState 0x6b3eb1d3 app.model.AppState model 0x2 parent=-
  0 status : AppStatus [----] set get - eq lt hash has
)"},
      {"AudioState", &typeInfo<AudioState>, R"(
AudioState 0x96b39528 app.model.AudioState model 0x2 parent=-
  0 config : AudioBackendConfig [----] set get - eq - - has
)"},
      {"CatalogSyncState", &typeInfo<CatalogSyncState>, R"(
CatalogSyncState 0xcd7f66b6 app.model.CatalogSyncState model 0x2 parent=-
  0 startTime : TimePoint [----] set get - eq lt - has
  1 finishTime : TimePoint [----] set get - eq lt - has
  2 phase : CatalogSyncPhase [----] set get - eq lt hash has
  3 isComplete : Bool [----] set get - eq lt hash has
  4 progress : Float32 [t---] set get - eq lt hash has
  5 totalItemCount : Int32 [----] set get - eq lt hash has
  6 processedItemCount : Int32 [----] set get - eq lt hash has
)"},
      {"CatalogSyncPhase", &typeInfo<CatalogSyncPhase>, R"(
CatalogSyncPhase 0x76d627b8 app.primitives.CatalogSyncPhase primitive 0x8 parent=CatalogSyncState
)"},
      {"AssetSyncState", &typeInfo<AssetSyncState>, R"(
AssetSyncState 0x256a57c7 app.model.AssetSyncState model 0x2 parent=-
  0 phase : AssetSyncStatePhase [----] set get - eq lt hash has
  1 progress : Float32 [t---] set get - eq lt hash has
  2 totalItemCount : Int32 [----] set get - eq lt hash has
  3 processedItemCount : Int32 [----] set get - eq lt hash has
)"},
      {"AssetSyncPhase", &typeInfo<AssetSyncPhase>, R"(
AssetSyncStatePhase 0xb93517c2 app.primitives.AssetSyncStatePhase primitive 0x8 parent=AssetSyncState
)"},
      {"ProductVariant", &typeInfo<ProductVariant>, R"(
ProductVariant 0x7051ea63 app.model.ProductVariant model 0x2 parent=- index=variantId(1)
  0 variantId : Int64 [---i] set get - eq lt hash has
  1 productId : Int64 [----] set get - eq lt hash has
  2 productName : String [----] set get - eq lt hash has
  3 variantName : String [--o-] set get - - - - has
  4 isBundlePart : Bool [----] set get - eq lt hash has
  5 brandName : String [--o-] set get - - - - has
  6 thumbnailUrl : String [--o-] set get - - - - has
  7 latestVersion : String [----] set get - eq lt hash has
  8 latestVersionId : Int64 [----] set get - eq lt hash has
  9 totalFileCount : Int32 [----] set get - eq lt hash has
  10 totalAssetCount : Int32 [----] set get - eq lt hash has
  11 totalExtractedSize : ByteSize [----] set get - eq lt - has
  12 earliestReleaseDate : TimePoint [----] set get - eq lt - has
  13 latestReleaseDate : TimePoint [----] set get - eq lt - has
  14 combinedName : String [-r--] - get - - - - has
)"},
      {"ProductVariantVersion", &typeInfo<ProductVariantVersion>, R"(
ProductVariantVersion 0xfaeb895d app.model.ProductVariantVersion model 0x2 parent=- index=versionId(1)
  0 versionId : Int64 [---i] set get - eq lt hash has
  1 variantId : Int64 [----] set get - eq lt hash has
  2 productId : Int64 [----] set get - eq lt hash has
  3 versionStr : String [----] set get - eq lt hash has
  4 totalDownloadSize : ByteSize [----] set get - eq lt - has
  5 totalExtractedSize : ByteSize [----] set get - eq lt - has
  6 totalFiles : Int32 [--o-] set get - - - - has
  7 totalAssets : Int32 [--o-] set get - - - - has
  8 releaseDate : TimePoint [----] set get - eq lt - has
)"},
      {"AvailableProductVariantVersion", &typeInfo<AvailableProductVariantVersion>, R"(
AvailableVariantVersion 0x34b3b03d app.model.AvailableVariantVersion model 0x2 parent=- index=variantId(1)
  0 variantId : Int64 [---i] set get - eq lt hash has
  1 partnerId : Int64 [----] set get - eq lt hash has
  2 version : ProductVariantVersion [----] set get - - - - has
)"},
      {"BrowsableProductVariantVersions", &typeInfo<BrowsableProductVariantVersions>, R"(
BrowsableVariantVersions 0x30d2e4b2 app.model.BrowsableVariantVersions model 0x2 parent=- index=variantId(1)
  0 variantId : Int64 [---i] set get - eq lt hash has
  1 versionIds : Int64Array [----] set get - eq - - has
)"},
      {"fyrne::Array<long long>", &typeInfo<fyrne::Array<long long>>, R"(
Int64Array 0xfb64d3f8 Int64Array container 0x800 parent=BrowsableVariantVersions
)"},
      {"ProductPartnerUrl", &typeInfo<ProductPartnerUrl>, R"(
ProductPartnerUrl 0xe4eaa785 app.model.ProductPartnerUrl model 0x2 parent=-
  0 url : String [----] set get - eq lt hash has
)"},
      {"ProductAudioAsset", &typeInfo<ProductAudioAsset>, R"(
ProductAudioAsset 0x9eaa5984 app.model.ProductAudioAsset model 0x2 parent=- index=assetId(1)
  0 assetId : Int64 [---i] set get - eq lt hash has
  1 fileId : Int64 [----] set get - eq lt hash has
  2 previewFileId : Int64 [--o-] set get - - - - has
  3 fileName : String [----] set get - eq lt hash has
  4 uncompressedSize : ByteSize [----] set get - eq lt - has
)"},
      {"ProductGroupAssociation", &typeInfo<ProductGroupAssociation>, R"(
ProductGroupAssociation 0xc55c7e8c app.model.ProductGroupAssociation model 0x2 parent=- index=variantId(1)
  0 variantId : Int64 [---i] set get - eq lt hash has
  1 groups : Int64Array [----] set get - eq - - has
)"},
      {"MainViewState", &typeInfo<MainViewState>, R"(
MainViewState 0xbd6d86d4 app.model.MainViewState model 0x2 parent=-
  0 currentView : SubView [----] set get - eq lt hash has
  1 showSettings : Bool [----] set get - eq lt hash has
  2 showTasks : Bool [----] set get - eq lt hash has
)"},
      {"SubView", &typeInfo<SubView>, R"(
SubView 0x1b63618a app.primitives.SubView primitive 0x8 parent=MainViewState
)"},
      {"SettingsViewState", &typeInfo<SettingsViewState>, R"(
SettingsViewState 0x7b1507a8 app.model.SettingsViewState model 0x2 parent=-
  0 category : SettingsCategory [----] set get - eq lt hash has
)"},
      {"SettingsCategory", &typeInfo<SettingsCategory>, R"(
SettingsCategory 0x73a2d4ae app.primitives.SettingsCategory primitive 0x8 parent=SettingsViewState
)"},
      {"ProductBrowserViewState", &typeInfo<ProductBrowserViewState>, R"(
ProductBrowserViewState 0xfb54b058 app.model.ProductBrowserViewState model 0x2 parent=-
  0 selectedPartnerId : Int64 [----] set get - eq lt hash has
)"},
      {"ProductListViewState", &typeInfo<ProductListViewState>, R"(
ProductListViewState 0x5cf7e0b0 app.model.ProductListViewState model 0x2 parent=-
  0 layout : ProductListLayout [----] set get - eq lt hash has
  1 sortBy : ProductListSortBy [----] set get - eq lt hash has
  2 sortOrder : ListSortOrder [----] set get - eq lt hash has
  3 availability : AvailabilityFilter [----] set get - eq lt hash has
  4 textFilter : String [----] set get - eq lt hash has
)"},
      {"AvailabilityFilter", &typeInfo<AvailabilityFilter>, R"(
AvailabilityFilter 0x2236f19e app.primitives.AvailabilityFilter primitive 0x8 parent=ProductListViewState
)"},
      {"ProductListLayout", &typeInfo<ProductListLayout>, R"(
ProductListLayout 0x195b2b08 app.primitives.ProductListLayout primitive 0x8 parent=ProductListViewState
)"},
      {"ProductListSortBy", &typeInfo<ProductListSortBy>, R"(
ProductListSortBy 0xea8a5ac7 app.primitives.ProductListSortBy primitive 0x8 parent=ProductListViewState
)"},
      {"ProductListFilterState", &typeInfo<ProductListFilterState>, R"(
ProductListFilterState 0x5005b89d app.model.ProductListFilterState model 0x2 parent=-
  0 totalItemCount : Int32 [----] set get - eq lt hash has
  1 filteredItemCount : Int32 [----] set get - eq lt hash has
)"},
      {"AssetListViewState", &typeInfo<AssetListViewState>, R"(
AssetListViewState 0x8980c1c9 app.model.AssetListViewState model 0x2 parent=-
  0 sortBy : String [----] set get - eq lt hash has
  1 sortOrder : ListSortOrder [----] set get - eq lt hash has
  2 textFilter : String [----] set get - eq lt hash has
  3 columns : AssetListColumnArray [----] set get - - - - has
  4 columnWidths : Float32Dictionary [----] set get - eq - - has
)"},
      {"AssetListColumn", &typeInfo<AssetListColumn>, R"(
AssetListColumn 0x25dcca13 app.model.AssetListColumn model 0x2 parent=AssetListViewState
  0 fieldName : String [----] set get - eq lt hash has
  1 show : Bool [----] set get - eq lt hash has
  2 isAvailable : Bool [----] set get - eq lt hash has
)"},
      {"fyrne::Array<AssetListColumn>", &typeInfo<fyrne::Array<AssetListColumn>>, R"(
AssetListColumnArray 0x5376f1e3 AssetListColumnArray container 0x800 parent=AssetListViewState
)"},
      {"fyrne::Dictionary<float>", &typeInfo<fyrne::Dictionary<float>>, R"(
Float32Dictionary 0xdf3185b3 Float32Dictionary container 0x1000 parent=-
)"},
      {"AssetListFilterState", &typeInfo<AssetListFilterState>, R"(
AssetListFilterState 0x82b514dc app.model.AssetListFilterState model 0x2 parent=-
  0 totalItemCount : Int32 [----] set get - eq lt hash has
  1 filteredItemCount : Int32 [----] set get - eq lt hash has
  2 isTruncated : Bool [----] set get - eq lt hash has
)"},
      {"TaskListViewState", &typeInfo<TaskListViewState>, R"(
TaskListViewState 0x4cf49c48 app.model.TaskListViewState model 0x2 parent=-
  0 layout : TaskListLayout [----] set get - eq lt hash has
)"},
      {"TaskListLayout", &typeInfo<TaskListLayout>, R"(
TaskListLayout 0x7be452b0 app.primitives.TaskListLayout primitive 0x8 parent=TaskListViewState
)"},
      {"ExtractionProtocol", &typeInfo<ExtractionProtocol>, R"(
ExtractionProtocol 0xad228b06 app.model.ExtractionProtocol model 0x2 parent=-
  0 date : TimePoint [----] set get - eq lt - has
  1 partnerId : Int64 [----] set get - eq lt hash has
  2 variantId : Int64 [----] set get - eq lt hash has
  3 versionId : Int64 [----] set get - eq lt hash has
  4 packageId : Int64 [----] set get - eq lt hash has
  5 archiveFileName : String [----] set get - eq lt hash has
  6 archiveFileSize : ByteSize [----] set get - eq lt - has
  7 archiveRootPath : Path [----] set get - eq - hash has
  8 destPath : Path [----] set get - eq - hash has
  9 filePaths : ExtractionProtocolItemArray [----] set get - - - - has
  10 dirPaths : ExtractionProtocolItemArray [----] set get - - - - has
)"},
      {"ExtractionProtocolItem", &typeInfo<ExtractionProtocolItem>, R"(
ExtractionProtocolItem 0xaa40ca45 app.model.ExtractionProtocolItem model 0x2 parent=ExtractionProtocol
  0 path : Path [----] set get - eq - hash has
  1 size : Int64 [----] set get - eq lt hash has
)"},
      {"fyrne::Array<ExtractionProtocolItem>", &typeInfo<fyrne::Array<ExtractionProtocolItem>>, R"(
ExtractionProtocolItemArray 0x12b5bf33 ExtractionProtocolItemArray container 0x800 parent=ExtractionProtocol
)"},
      {"LocalProductVariant", &typeInfo<LocalProductVariant>, R"(
LocalProductVariant 0x8aa33e5a app.model.LocalProductVariant model 0x2 parent=- index=variantId(1)
  0 variantId : Int64 [---i] set get - eq lt hash has
  1 partnerId : Int64 [----] set get - eq lt hash has
  2 versionId : Int64 [----] set get - eq lt hash has
  3 versionStr : String [----] set get - eq lt hash has
  4 variant : ProductVariant [----] set get - - - - has
  5 installPath : Path [----] set get - eq - hash has
  6 isComplete : Bool [----] set get - eq lt hash has
  7 extractionProtocolFileNames : StringDictionary [----] set get - eq - - has
  8 combinedName : String [-r--] - get - - - - has
  9 brandName : String [-r--] - get - - - - has
  10 hasExtractionProtocols : Bool [-r--] - get - - - - has
)"},
      {"ProductInstallData", &typeInfo<ProductInstallData>, R"(
ProductInstallData 0x5a4eeda1 app.model.ProductInstallData model 0x2 parent=-
  0 versionId : Int64 [----] set get - eq lt hash has
  1 versionStr : String [----] set get - eq lt hash has
  2 packages : _unknown [----] set get - - - - has
  3 archiveRootPath : Path [----] set get - eq - hash has
  4 largestDownloadSize : ByteSize [----] set get - eq lt - has
  5 totalDownloadSize : ByteSize [----] set get - eq lt - has
  6 totalExtractedSize : ByteSize [----] set get - eq lt - has
  7 tempPath : Path [----] set get - eq - hash has
  8 installPath : Path [----] set get - eq - hash has
  9 maxPathLength : Int32 [----] set get - eq lt hash has
  10 previousLocalProductVariant : LocalProductVariant [--o-] set get - - - - has
  11 pendingLocalProductVariant : LocalProductVariant [--o-] set get - - - - has
)"},
      {"ProductTask", &typeInfo<ProductTask>, R"(
ProductTask 0xf7143e6f app.model.ProductTask model 0x2 parent=-
  0 kind : ProductTaskKind [----] set get - eq lt hash has
  1 stage : ProductTaskStage [----] set get - eq lt hash has
  2 phase : ProductTaskPhase [----] set get - eq lt hash has
  3 queueOrder : Int32 [----] set get - eq lt hash has
  4 existingFilesPolicy : ExistingFilesPolicy [----] set get - eq lt hash has
  5 removePreviousVersionFiles : Bool [----] set get - eq lt hash has
  6 startTime : TimePoint [----] set get - eq lt - has
  7 finishTime : TimePoint [----] set get - eq lt - has
  8 tempPath : Path [----] set get - eq - hash has
  9 installPath : Path [----] set get - eq - hash has
  10 downloadedPackageCount : Int32 [----] set get - eq lt hash has
  11 extractedPackageCount : Int32 [----] set get - eq lt hash has
  12 removedFileCount : Int32 [----] set get - eq lt hash has
  13 finishedDownloadedSize : ByteSize [----] set get - eq lt - has
  14 downloadedSize : ByteSize [----] set get - eq lt - has
  15 finishedExtractedSize : ByteSize [----] set get - eq lt - has
  16 extractedSize : ByteSize [----] set get - eq lt - has
  17 finishedExtractedFileCount : Int32 [----] set get - eq lt hash has
  18 extractedFileCount : Int32 [----] set get - eq lt hash has
  19 downloadProgress : Float32 [----] set get - eq lt hash has
  20 extractionProgress : Float32 [----] set get - eq lt hash has
  21 cleanupProgress : Float32 [----] set get - eq lt hash has
  22 downloadBps : ByteSize [----] set get - eq lt - has
)"},
      {"ProductTaskKind", &typeInfo<ProductTaskKind>, R"(
ProductTaskKind 0x47252385 app.primitives.ProductTaskKind primitive 0x8 parent=ProductTask
)"},
      {"ProductTaskStage", &typeInfo<ProductTaskStage>, R"(
ProductTaskStage 0x57815c9b app.primitives.ProductTaskStage primitive 0x8 parent=ProductTask
)"},
      {"ProductTaskPhase", &typeInfo<ProductTaskPhase>, R"(
ProductTaskPhase 0x9f11832a app.primitives.ProductTaskPhase primitive 0x8 parent=ProductTask
)"},
      {"ProductTaskError", &typeInfo<ProductTaskError>, R"(
ProductTaskError 0xfb11b53f app.model.ProductTaskError model 0x2 parent=-
  0 issues : ProductTaskIssueArray [----] set get - eq - - has
  1 requiredContentSpace : ByteSize [----] set get - eq lt - has
  2 availableContentSpace : ByteSize [----] set get - eq lt - has
  3 reservedContentSpace : ByteSize [----] set get - eq lt - has
  4 requiredTempSpace : ByteSize [----] set get - eq lt - has
  5 availableTempSpace : ByteSize [----] set get - eq lt - has
  6 relatedPath : Path [----] set get - eq - hash has
  7 suggestedPath : Path [----] set get - eq - hash has
  8 relatedStatusCode : HttpStatusCode [----] set get - eq lt hash has
  9 relatedUrl : String [--o-] set get - - - - has
  10 relatedEntity : EntityId [----] set get - eq lt hash has
  11 requestErrorDetails : String [--o-] set get - - - - has
  12 missingDirectoryPath : Path [----] set get - eq - hash has
  13 missingFilePath : Path [----] set get - eq - hash has
  14 missingFileCount : Int64 [----] set get - eq lt hash has
  15 expectedFileCount : Int64 [----] set get - eq lt hash has
)"},
      {"ProductTaskErrorKind", &typeInfo<ProductTaskErrorKind>, R"(
ProductTaskErrorKind 0xe6255d15 app.primitives.ProductTaskErrorKind primitive 0x8 parent=ProductTaskError
)"},
      {"ProductTaskIssue", &typeInfo<ProductTaskIssue>, R"(
ProductTaskIssue 0xa079607e app.primitives.ProductTaskIssue primitive 0x8 parent=ProductTaskError
)"},
      {"fyrne::Array<ProductTaskIssue>", &typeInfo<fyrne::Array<ProductTaskIssue>>, R"(
ProductTaskIssueArray 0xd846429e ProductTaskIssueArray container 0x800 parent=ProductTaskError
)"},
      {"FileConflictResolutionData", &typeInfo<FileConflictResolutionData>, R"(
FileConflictResolutionData 0x56b0d75d app.model.FileConflictResolutionData model 0x2 parent=-
  0 perFilePolicy : ExistingFilesPolicyDictionary [----] set get - eq - - has
)"},
      {"fyrne::Dictionary<ExistingFilesPolicy>", &typeInfo<fyrne::Dictionary<ExistingFilesPolicy>>, R"(
ExistingFilesPolicyDictionary 0xe9da917e ExistingFilesPolicyDictionary container 0x1000 parent=FileConflictResolutionData
)"},
      {"ProductTaskCreationProgress", &typeInfo<ProductTaskCreationProgress>, R"(
ProductTaskCreationProgress 0xa6233021 app.model.ProductTaskCreationProgress model 0x2 parent=-
  0 progress : Float32 [----] set get - eq lt hash has
  1 totalItemCount : Int32 [----] set get - eq lt hash has
  2 validItemCount : Int32 [----] set get - eq lt hash has
  3 processedItemCount : Int32 [----] set get - eq lt hash has
)"},
      {"ProductTaskPreparationResult", &typeInfo<ProductTaskPreparationResult>, R"(
ProductTaskPreparationResult 0x35522fb9 app.model.ProductTaskPreparationResult model 0x2 parent=-
  0 errorKind : ProductTaskErrorKind [----] set get - eq lt hash has
  1 issues : ProductTaskIssueArray [----] set get - eq - - has
  2 canStart : Bool [----] set get - eq lt hash has
)"},
  };
  // Runs through all rows in one test, so types are checked in table order, which is not the
  // registration order and need not be.
  for (const Golden& golden : goldens) {
    // The comparison below is the same source line for every row; the trace adds the row's label
    // to a failure message. It lasts until the end of the loop body, so labels do not pile up.
    SCOPED_TRACE(golden.record);
    // The raw strings open with a line break so that the listing can start at the left margin, and
    // the added "\n" matches it. `listType` must itself end with a line break, since the closing
    // parenthesis stands on a line of its own. For AppStatus both sides are thus a break, the one
    // header line and a break. As an EXPECT it lets the remaining rows run after a mismatch, so a
    // change that touches several types shows all of them at once.
    EXPECT_EQ("\n" + listType(golden.type()), golden.listing);
  }
}

}  // namespace
}  // namespace qeth::app
