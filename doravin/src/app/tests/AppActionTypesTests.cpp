// The registration of the application's actions and containers: flags, defaults, containers,
// conversions, and the package array that the cloud records name later.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppModule.h"
#include "app/AppTypes.h"
#include "app/actions/Startup.h"
#include "app/actions/catalog/GetAllAvailableVersions.h"
#include "app/actions/data/GetContentPath.h"
#include "app/actions/data/GetTempPath.h"
#include "app/actions/localproducts/LocateLocalProductVariant.h"
#include "app/actions/tasks/CancelUnfinishedProductTasks.h"
#include "app/actions/tasks/CreateProductTask.h"
#include "app/actions/tasks/CreateProductTasksForSelection.h"
#include "app/model/AssetListViewState.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/ExtractionProtocol.h"
#include "app/model/ProductInstallData.h"
#include "app/model/ProductTaskError.h"
#include "cloud/model/Package.h"
#include "fyrne/Array.h"
#include "fyrne/Assert.h"
#include "fyrne/BinaryFormat.h"
#include "fyrne/Dictionary.h"
#include "fyrne/FieldFunctions.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/ModuleInfo.h"
#include "fyrne/Path.h"
#include "fyrne/Serializer.h"
#include "fyrne/StringId.h"
#include "fyrne/audio/AudioBackendConfig.h"
#include "support/AppTypesFixture.h"
#include "support/CloudStandIn.h"
#include "support/TypeDbFixture.h"

namespace qeth::app {
namespace {

using fyrne::Any;
using fyrne::typeInfo;

const fyrne::ModuleInfo& moduleNamed(std::string_view name) {
  const fyrne::ModuleInfo* module = fyrne::TypeDb::instance().getModule(fyrne::ModuleId{fyrne::hashStringId(name)});
  FYRNE_ASSERT(module != nullptr);
  return *module;
}

bool lists(const std::vector<const fyrne::TypeInfo*>& types, const fyrne::TypeInfo& type) {
  return std::find(types.begin(), types.end(), &type) != types.end();
}

class AppActionTypesTest : public testing::AppTypesTest {};

TEST_F(AppActionTypesTest, WorkerAndHiddenFlagsFallOnExactlyTheNamedTypes) {
  const fyrne::ModuleInfo& app = moduleNamed("app");
  ASSERT_EQ(app.actions.size(), 67u);
  EXPECT_EQ(app.actions.front()->fullName, "app.actions.Startup");
  EXPECT_EQ(app.actions.back()->fullName, "app.actions.FlushTelemetry");
  for (std::size_t i = 0; i < app.actions.size(); ++i) {
    // Numbered from 1: the actions from the 25th ("CreateProductTask") on may run on a worker.
    EXPECT_EQ(app.actions[i]->isWorkerSafe(), i >= 24) << app.actions[i]->name;
  }

  std::set<std::string_view> hidden;
  for (const auto* list : {&app.primitives, &app.models, &app.events, &app.actions, &app.containers}) {
    for (const fyrne::TypeInfo* type : *list) {
      if (type->isTransient()) {
        hidden.insert(type->name);
      }
    }
  }
  const std::set<std::string_view> expected{"RestoreAppDataResult",
                                            "LoginRedirectReceived",
                                            "PackageDownloadProgress",
                                            "PackageExtractProgress",
                                            "ProductTaskCleanupProgress",
                                            "DoRestoreAppData",
                                            "DoSwitchToOfflineMode",
                                            "DoLoginAndSync",
                                            "DoLogout",
                                            "DoLoginWithPartner",
                                            "DoConnectToPartner",
                                            "DoSyncUserCatalog",
                                            "DoSyncPartnerCatalog",
                                            "DoSortProductVariants",
                                            "DoFilterProductVariants",
                                            "DoSortProductAssets",
                                            "DoFilterProductAssets",
                                            "DoSaveUserData",
                                            "DoSaveUserTokens",
                                            "DoSavePartnerData",
                                            "DestroyProductTask",
                                            "VerifyOrRestoreExtractionProtocols",
                                            "PerformProductTaskDownloadStep",
                                            "PerformProductTaskExtractStep",
                                            "PerformProductTaskCleanupStep",
                                            "UpdateLocalProductTags",
                                            "LoadAppData",
                                            "SaveExtractionProtocol",
                                            "LoadExtractionProtocol",
                                            "FlushTelemetry"};
  EXPECT_EQ(hidden, expected);

  // The placeholder that first use registered is hidden too; the audio configuration is the
  // named type of "audio", which the module "app" binds first.
  const fyrne::TypeInfo& anonymous = typeInfo<fyrne::Array<cloud::model::Package>>();
  EXPECT_TRUE(anonymous.isAnonymous() && anonymous.isTransient()) << anonymous.flags;
  EXPECT_FALSE(typeInfo<fyrne::audio::AudioBackendConfig>().isAnonymous());
}

TEST_F(AppActionTypesTest, FactoryDefaultsDifferFromZeroOnlyWhereNamed) {
  const Any task = typeInfo<actions::CreateProductTask>().functions->factory();
  ASSERT_NE(task.tryGet<actions::CreateProductTask>(), nullptr);
  const actions::CreateProductTask& created = *task.tryGet<actions::CreateProductTask>();
  EXPECT_TRUE(created.removePreviousVersionFiles);
  EXPECT_FALSE(created.ignoreInsufficientSpace || created.ignoreDestinationNotEmpty ||
               created.ignoreDifferentBundlePath || created.allowDefaults || created.doCreateTask);
  EXPECT_EQ(created.taskKind, ProductTaskKind::kUnknown);
  EXPECT_EQ(created.existingFilesPolicy, ExistingFilesPolicy::kStop);
  EXPECT_FALSE(created.customContentPath || created.folderStructure || created.version);

  const Any selection = typeInfo<actions::CreateProductTasksForSelection>().functions->factory();
  EXPECT_TRUE(selection.tryGet<actions::CreateProductTasksForSelection>()->removePreviousVersionFiles);
  const Any locate = typeInfo<actions::LocateLocalProductVariant>().functions->factory();
  EXPECT_TRUE(locate.tryGet<actions::LocateLocalProductVariant>()->verifyContents);
  const Any content = typeInfo<actions::GetContentPath>().functions->factory();
  EXPECT_TRUE(content.tryGet<actions::GetContentPath>()->allowFallback);
  const Any temp = typeInfo<actions::GetTempPathW>().functions->factory();
  EXPECT_TRUE(temp.tryGet<actions::GetTempPathW>()->allowFallback);
  EXPECT_EQ(&temp.type(), &typeInfo<actions::GetTempPathW>());
}

TEST_F(AppActionTypesTest, ActionFieldsAreReachedByFullNameAndThroughTheirOperations) {
  const fyrne::FieldInfo& field = db().findField("app.actions.CancelUnfinishedProductTasks.downloadTasksOnly");
  ASSERT_TRUE(field.isValid());
  EXPECT_EQ(&field, typeInfo<actions::CancelUnfinishedProductTasks>().fields.at(0));
  EXPECT_EQ(field.index, 0u);
  EXPECT_EQ(static_cast<std::uint32_t>(field.id), 0x3ae9de8bu);

  // An optional field has no value until it is set, and takes the plain value.
  const fyrne::FieldInfo& custom = typeInfo<actions::CreateProductTask>().getField("customContentPath");
  ASSERT_TRUE(custom.isValid());
  Any task = typeInfo<actions::CreateProductTask>().functions->factory();
  EXPECT_FALSE(custom.functions->hasValue(task));
  Any path(fyrne::Path("/content"));
  ASSERT_TRUE(custom.functions->setter(task, path));
  EXPECT_TRUE(custom.functions->hasValue(task));
  EXPECT_EQ(task.tryGet<actions::CreateProductTask>()->customContentPath, fyrne::Path("/content"));
}

TEST_F(AppActionTypesTest, ContainersAreFiledWithTheModuleOfTheirElement) {
  struct Case {
    const char* name;
    const char* module;
    std::uint32_t kind;
  };
  const Case cases[] = {
      {"Int64Array", "core", fyrne::TypeFlags::kArray},
      {"Float32Dictionary", "core", fyrne::TypeFlags::kDictionary},
      {"StringDictionary", "core", fyrne::TypeFlags::kDictionary},
      {"ProductTaskIssueArray", "app", fyrne::TypeFlags::kArray},
      {"AssetListColumnArray", "app", fyrne::TypeFlags::kArray},
      {"ExtractionProtocolItemArray", "app", fyrne::TypeFlags::kArray},
      {"ExistingFilesPolicyDictionary", "app", fyrne::TypeFlags::kDictionary},
      {"AvailableVariantVersionArray", "app", fyrne::TypeFlags::kArray},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fyrne::TypeInfo& type = db().findType(c.name);
    ASSERT_TRUE(type.isValid());
    EXPECT_TRUE(lists(moduleNamed(c.module).containers, type));
    EXPECT_EQ(type.category, fyrne::TypeCategory::kContainer);
    EXPECT_EQ(type.flags, c.kind);
    EXPECT_EQ(type.fullName, type.name);
  }
  EXPECT_EQ(typeInfo<actions::GetAllAvailableVersions>().resultType,
            &typeInfo<fyrne::Array<model::AvailableProductVariantVersion>>());
}

TEST_F(AppActionTypesTest, ContainerConversionsOnTheApplicationsTypes) {
  fyrne::Array<Any> issues;
  issues.emplace_back(std::string("kTaskAlreadyExists"));
  issues.emplace_back(std::string("TaskAlreadyExists"));
  Any out(7);
  ASSERT_TRUE(out.convertFrom(issues, typeInfo<fyrne::Array<ProductTaskIssue>>()));
  ASSERT_NE(out.tryGet<fyrne::Array<ProductTaskIssue>>(), nullptr);
  EXPECT_EQ(
      *out.tryGet<fyrne::Array<ProductTaskIssue>>(),
      (fyrne::Array<ProductTaskIssue>{ProductTaskIssue::kTaskAlreadyExists, ProductTaskIssue::kTaskAlreadyExists}));

  issues.emplace_back(std::string("kNoSuchIssue"));
  Any unnamed(7);
  EXPECT_FALSE(unnamed.convertFrom(issues, typeInfo<fyrne::Array<ProductTaskIssue>>()));
  EXPECT_EQ(*unnamed.tryGet<int>(), 7);

  fyrne::Array<Any> columns;
  columns.emplace_back(model::AssetListColumn{});
  Any untouched(7);
  EXPECT_FALSE(untouched.convertFrom(columns, typeInfo<fyrne::Array<model::ExtractionProtocolItem>>()));
  EXPECT_EQ(*untouched.tryGet<int>(), 7);

  const auto canConvertFrom = typeInfo<fyrne::Array<long long>>().functions->canConvertFrom;
  ASSERT_NE(canConvertFrom, nullptr);
  EXPECT_TRUE(canConvertFrom(typeInfo<fyrne::Array<Any>>().id));
  for (fyrne::TypeId other : {typeInfo<fyrne::Dictionary<Any>>().id, typeInfo<long long>().id,
                              typeInfo<fyrne::Array<ProductTaskIssue>>().id, fyrne::TypeId{0}}) {
    EXPECT_FALSE(canConvertFrom(other)) << static_cast<std::uint32_t>(other);
  }
}

TEST_F(AppActionTypesTest, PackageArrayIsNamedWhenTheCloudRecordsBindItAgain) {
  using cloud::model::Package;
  const fyrne::TypeInfo& array = typeInfo<fyrne::Array<Package>>();
  EXPECT_EQ(array.name, "_unknown");
  EXPECT_EQ(array.flags, 0x901u);
  for (const char* module : {"core", "net", "app"}) {
    EXPECT_FALSE(lists(moduleNamed(module).containers, array)) << module;
  }

  testing::bindCloudStandIn(db(), true);
  EXPECT_EQ(&typeInfo<fyrne::Array<Package>>(), &array);
  EXPECT_EQ(array.name, "PackageArray");
  EXPECT_EQ(static_cast<std::uint32_t>(array.id), 0xb5266cedu);
  EXPECT_EQ(array.flags, 0x800u);
  EXPECT_TRUE(lists(moduleNamed("cloud").containers, array));

  model::ProductInstallData data;
  data.versionId = 12;
  Package first;
  first.id = 5;
  first.size = 100;
  first.extractedSize = 300;
  Package second;
  second.id = 6;
  second.size = 200;
  data.packages = {first, second};
  const fyrne::Serializer serializer;
  auto json = serializer.toJson(Any(data));
  ASSERT_TRUE(json) << json.error().message();
  auto bytes = fyrne::Serializer::encodeBinary(*json, fyrne::BinaryFormat::kMessagePack);
  ASSERT_TRUE(bytes) << bytes.error().message();
  auto decoded = fyrne::Serializer::decodeBinary(*bytes, fyrne::BinaryFormat::kMessagePack);
  ASSERT_TRUE(decoded) << decoded.error().message();
  auto read = serializer.fromJson(*decoded, typeInfo<model::ProductInstallData>());
  ASSERT_TRUE(read) << read.error().message();
  const model::ProductInstallData* back = read->tryGet<model::ProductInstallData>();
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->packages.size(), 2u);
  EXPECT_EQ(back->packages[0].id, 5);
  EXPECT_EQ(back->packages[0].extractedSize, 300);
  EXPECT_EQ(back->packages[1].size, 200);
}

TEST_F(AppActionTypesTest, PackageArrayStaysAnonymousWhenNotBoundAgainBeforeTheFreeze) {
  testing::bindCloudStandIn(db(), false);
  db().setFrozen(true);
  const fyrne::TypeInfo& array = typeInfo<fyrne::Array<cloud::model::Package>>();
  db().setFrozen(false);
  EXPECT_EQ(array.name, "_unknown");
  EXPECT_TRUE(array.isAnonymous());
  EXPECT_FALSE(lists(moduleNamed("cloud").containers, array));
}

// A module class that binds the application's types a second time under the name "app".
struct SecondAppModule {};

TEST_F(AppActionTypesTest, RegisteringAgainRegistersNothing) {
  const fyrne::ModuleInfo& app = moduleNamed("app");
  const std::size_t models = app.models.size();
  const std::size_t actionCount = app.actions.size();
  const std::uint32_t startupFlags = typeInfo<actions::Startup>().flags;

  EXPECT_FALSE(db().bindModule<AppModule>("app", &registerAppTypes));
  // Another module record of the same name runs every registration again: each finds its type
  // registered under the same id and returns at once, so nothing is filed anew.
  EXPECT_TRUE(db().bindModule<SecondAppModule>("app", &registerAppTypes));
  EXPECT_EQ(&moduleNamed("app"), &app);
  EXPECT_EQ(app.models.size(), models);
  EXPECT_EQ(app.actions.size(), actionCount);
  EXPECT_EQ(typeInfo<actions::Startup>().flags, startupFlags);
  EXPECT_EQ(typeInfo<actions::Startup>().module, &app);
}

struct OtherModule {};

using AppActionTypesDeathTest = AppActionTypesTest;

TEST_F(AppActionTypesDeathTest, RegisteringAnApplicationTypeUnderASecondNameEndsTheProcess) {
  EXPECT_EXIT(
      {
        fyrne::testing::reportAssertionsToStderr();
        db().bindModule<OtherModule>(
            "app", [](fyrne::TypeDb& typeDb) { typeDb.registerAction<actions::Startup>("StartupAgain"); });
      },
      ::testing::ExitedWithCode(1), "Assertion \"false\" failed");
}

}  // namespace
}  // namespace qeth::app
