#include "cloud/CloudModule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/actions/ApiGetAudioAssetsPaginated.h"
#include "cloud/actions/ApiGetFileDownload.h"
#include "cloud/actions/ApiGetPackageDownload.h"
#include "cloud/actions/ApiGetPackageFiles.h"
#include "cloud/actions/ApiGetPackages.h"
#include "cloud/actions/ApiGetPartnerConnectUrl.h"
#include "cloud/actions/ApiGetProductVariantsById.h"
#include "cloud/actions/ApiGetProductVariantsPaginated.h"
#include "cloud/actions/ApiSendTelemetry.h"
#include "cloud/actions/ApiSignIn.h"
#include "cloud/actions/ApiSignOut.h"
#include "cloud/actions/ApiSyncClientDetails.h"
#include "cloud/actions/ApiSyncPartners.h"
#include "cloud/actions/ApiSyncProductGroups.h"
#include "cloud/actions/ApiSyncUser.h"
#include "cloud/actions/GetPartnerLoginUrl.h"
#include "cloud/model/AuthData.h"
#include "cloud/model/QvProductVariantDetails.h"
#include "common/CommonModule.h"
#include "fyrne/ActionContext.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/ModuleInfo.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeFlags.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/core/SingletonTag.h"
#include "fyrne/detail/ActionState.h"
#include "fyrne/net/NetModule.h"
#include "support/EnvironmentGuard.h"
#include "support/TestHost.h"
#include "support/TypeDbFixture.h"

namespace qeth::cloud {
namespace {

using fyrne::TypeFlags;
using fyrne::typeInfo;

std::vector<std::string_view> names(const std::vector<const fyrne::TypeInfo*>& types) {
  std::vector<std::string_view> result;
  for (const fyrne::TypeInfo* type : types) {
    result.push_back(type->name);
  }
  return result;
}

using ::fyrne::testing::fieldNames;

// A module named "net" that is not the net module: loading the real one then fails.
class NetStandIn : public fyrne::Module<fyrne::StringId{"net"}> {};

class CloudModuleTest : public fyrne::testing::RuntimeTest {
protected:
  void SetUp() override {
    // No test here may reach a real address: the endpoints point at a closed loopback port.
    m_environment.set(kCloudApiEndpointVariable, "https://127.0.0.1:9");
    m_environment.set(kSignInEndpointVariable, "https://127.0.0.1:9");
    RuntimeTest::SetUp();
  }

  CloudModule& load() {
    fyrne::Result<CloudModule*> loaded = host().system().loadModule<CloudModule>();
    EXPECT_TRUE(loaded) << loaded.error().message();
    return **loaded;
  }

  fyrne::vfs::test::EnvironmentGuard m_environment;
};

TEST_F(CloudModuleTest, RegistersTheRecordsThenTheActionsUnderTheModuleCloud) {
  load();
  const fyrne::ModuleInfo* module = fyrne::TypeDb::instance().getModule(CloudModule::kId);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(static_cast<std::uint32_t>(module->id), 0x1ac6a97eU);
  EXPECT_EQ(module->name, "cloud");
  EXPECT_EQ(names(module->models),
            (std::vector<std::string_view>{
                "AuthData", "Partner", "ProductGroup", "PartnerUserAssociation", "ClientDetails", "User", "SyncedTag",
                "CreatedTag", "Package", "TelemetryLogItem", "TelemetryMetricItem", "QvConnectInfo", "QvApiError",
                "QvProductDetails", "QvProductVariantVersion", "QvProductVariant", "QvProductVariantsDetailsWithPagination",
                "QvProductVariantId", "QvProductVariantsIdsWithPagination", "QvPackagesWithPagination", "QvPackageFile",
                "QvAudioAssetFile", "QvAudioAsset", "QvAudioAssetMetaData", "QvAudioAssetFileFormat",
                "QvAudioAssetsWithPagination", "QvDownload"}));
  EXPECT_EQ(names(module->actions),
            (std::vector<std::string_view>{
                "GetPartnerLoginUrl", "ApiSignIn", "ApiSignOut", "ApiSyncClientDetails", "ApiSyncPartners",
                "ApiGetPartnerConnectUrl", "ApiSyncUser", "ApiSyncProductGroups", "ApiGetProductVariantsPaginated",
                "ApiGetProductVariantsById", "ApiGetPackages", "ApiGetPackageDownload", "ApiGetPackageFiles",
                "ApiGetAudioAssetsPaginated", "ApiGetFileDownload", "ApiSendTelemetry"}));

  EXPECT_EQ(static_cast<std::uint32_t>(typeInfo<model::AuthData>().id), 0x11dd84a3U);
  EXPECT_EQ(static_cast<std::uint32_t>(typeInfo<actions::ApiSignIn>().id), 0xfdc46799U);
  EXPECT_EQ(static_cast<std::uint32_t>(typeInfo<model::QvProductVariantDetails>().id), 0xf184c532U);
  EXPECT_EQ(typeInfo<model::QvProductVariantDetails>().fullName, "cloud.model.QvProductVariant");
  EXPECT_EQ(&fyrne::TypeDb::instance().findType("cloud.actions.ApiSignIn"), &typeInfo<actions::ApiSignIn>());

  for (const fyrne::TypeInfo* record : module->models) {
    SCOPED_TRACE(record->name);
    EXPECT_EQ(record->flags & TypeFlags::kWorkerSafe, 0U);
    EXPECT_EQ(record->flags & TypeFlags::kAction, 0U);
  }
}

// Every action: an action structure whose body may fail, runnable on a worker, with its result
// type, and empty exactly when it has no fields.
TEST_F(CloudModuleTest, RegistersEachActionWithItsFieldsResultAndFlags) {
  load();
  using namespace actions;
  constexpr std::uint32_t kBase = TypeFlags::kStruct | TypeFlags::kAction | TypeFlags::kFallible | TypeFlags::kWorkerSafe;
  constexpr std::uint32_t kNothing = kBase | TypeFlags::kResultNothing;
  constexpr std::uint32_t kEmptyNothing = kNothing | TypeFlags::kEmpty;
  struct Row {
    const fyrne::TypeInfo& type;
    std::uint32_t flags;
    const fyrne::TypeInfo& result;
    std::vector<std::string_view> fields;
  };
  const fyrne::TypeInfo& text = typeInfo<std::string>();
  const fyrne::TypeInfo& nothing = typeInfo<fyrne::Nothing>();
  const fyrne::TypeInfo& variants = typeInfo<model::QvProductVariantsDetailsWithPagination>();
  const fyrne::TypeInfo& download = typeInfo<model::QvDownload>();
  const Row rows[] = {
      {typeInfo<GetPartnerLoginUrl>(), kBase | TypeFlags::kEmpty, text, {}},
      {typeInfo<ApiSignIn>(), kNothing, nothing, {"authCode", "authAlias", "authRedirectUrl"}},
      {typeInfo<ApiSignOut>(), kEmptyNothing, nothing, {}},
      {typeInfo<ApiSyncClientDetails>(), kEmptyNothing, nothing, {}},
      {typeInfo<ApiSyncPartners>(), kEmptyNothing, nothing, {}},
      {typeInfo<ApiGetPartnerConnectUrl>(), kBase | TypeFlags::kEmpty, text, {}},
      {typeInfo<ApiSyncUser>(), kEmptyNothing, nothing, {}},
      {typeInfo<ApiSyncProductGroups>(), kEmptyNothing, nothing, {}},
      {typeInfo<ApiGetProductVariantsPaginated>(), kBase, variants, {"pageSize", "pageIndex"}},
      {typeInfo<ApiGetProductVariantsById>(), kBase, variants, {"partnerId", "variantIds"}},
      {typeInfo<ApiGetPackages>(), kBase, typeInfo<fyrne::Array<model::Package>>(), {"productVariantVersionId"}},
      {typeInfo<ApiGetPackageDownload>(), kBase, download, {"packageId"}},
      {typeInfo<ApiGetPackageFiles>(), kBase, typeInfo<fyrne::Array<model::QvPackageFile>>(), {"packageId"}},
      {typeInfo<ApiGetAudioAssetsPaginated>(), kBase, typeInfo<model::QvAudioAssetsWithPagination>(),
       {"productVariantId", "productVariantVersionId", "pageSize", "pageIndex", "isInCloudStorage"}},
      {typeInfo<ApiGetFileDownload>(), kBase, download, {"fileId"}},
      {typeInfo<ApiSendTelemetry>(), kNothing, nothing, {"logs", "metrics"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type.name);
    EXPECT_EQ(row.type.flags, row.flags);
    EXPECT_EQ(row.type.resultType, &row.result);
    EXPECT_EQ(row.type.fullName, "cloud.actions." + std::string(row.type.name));
    EXPECT_EQ(fieldNames(row.type), row.fields);
    for (const fyrne::FieldInfo* field : row.type.fields) {
      EXPECT_FALSE(field->isTransient) << field->name;
    }
    ASSERT_NE(row.type.functions->factory, nullptr);
    ASSERT_NE(row.type.functions->callAsAction, nullptr);
    EXPECT_TRUE(row.type.functions->hasValue(row.type.functions->factory()));
  }
  const ApiSignIn fresh = *typeInfo<ApiSignIn>().functions->factory().tryGet<ApiSignIn>();
  EXPECT_FALSE(fresh.authCode || fresh.authAlias || fresh.authRedirectUrl);
  EXPECT_EQ(fieldNames(typeInfo<ApiSignIn>()), (std::vector<std::string_view>{"authCode", "authAlias", "authRedirectUrl"}));
  EXPECT_TRUE(typeInfo<ApiSignIn>().fields[0]->isOptional);
}

TEST_F(CloudModuleTest, TheHoldsTestAcceptsTheActionOrAnEngagedOptionalOfIt) {
  load();
  const fyrne::TypeFunctions& functions = *typeInfo<actions::ApiSignIn>().functions;
  EXPECT_TRUE(functions.hasValue(fyrne::Any(actions::ApiSignIn{})));
  EXPECT_TRUE(functions.hasValue(fyrne::Any(std::optional<actions::ApiSignIn>(actions::ApiSignIn{}))));
  EXPECT_FALSE(functions.hasValue(fyrne::Any(std::optional<actions::ApiSignIn>())));
  EXPECT_FALSE(functions.hasValue(fyrne::Any()));
  EXPECT_FALSE(functions.hasValue(fyrne::Any(actions::ApiSignOut{})));
}

// The call operation runs the body only for a value of its own type; another value leaves the
// stored tokens alone, which a sign-out body would remove.
TEST_F(CloudModuleTest, CallAsActionRunsTheBodyOnlyForItsOwnType) {
  load();
  fyrne::Storage& storage = host().system().storage();
  const fyrne::EntityId root = storage.assure<fyrne::core::SingletonTag>().first;
  ASSERT_TRUE(storage.assignOrUpdate(root, model::AuthData{"access", "refresh"}));

  fyrne::detail::ActionState state;
  state.runner = &host().runner();
  fyrne::ActionContext context(&state, &storage, nullptr, root, nullptr);
  auto* callAsAction = typeInfo<actions::ApiSignOut>().functions->callAsAction;

  for (const fyrne::Any& other : {fyrne::Any(actions::ApiSignIn{}), fyrne::Any(std::optional<actions::ApiSignOut>()),
                                  fyrne::Any()}) {
    fyrne::Result<fyrne::Any> refused = callAsAction(other, context);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "Invalid Action type");
    EXPECT_TRUE(storage.get<model::AuthData>(root));
  }

  // The sign-out forgets the tokens and succeeds although its sign-in server cannot be reached.
  fyrne::Result<fyrne::Any> ran = callAsAction(fyrne::Any(std::optional<actions::ApiSignOut>(actions::ApiSignOut{})), context);
  ASSERT_TRUE(ran) << ran.error().message();
  EXPECT_TRUE(ran->is<fyrne::Nothing>());
  EXPECT_FALSE(storage.get<model::AuthData>(root));
}

TEST_F(CloudModuleTest, LoadsNetThenCommonAndReadsTheEndpointsOnce) {
  m_environment.set(kCloudApiEndpointVariable, "https://127.0.0.1:8443");
  m_environment.set(kSignInEndpointVariable, "https://[::1]:9443");
  CloudModule& module = load();
  EXPECT_TRUE(host().system().getModule<fyrne::net::NetModule>());
  EXPECT_TRUE(host().system().getModule<common::CommonModule>());
  EXPECT_EQ(module.endpoints().cloudApi, "https://127.0.0.1:8443");
  EXPECT_EQ(module.endpoints().signIn, "https://[::1]:9443");

  m_environment.set(kCloudApiEndpointVariable, "https://127.0.0.1:1");
  EXPECT_EQ(load().endpoints().cloudApi, "https://127.0.0.1:8443");
}

TEST_F(CloudModuleTest, FailsWhenTheNetModuleFailsAndLoadsNoCommonModule) {
  ASSERT_TRUE(host().system().loadModule<NetStandIn>());
  fyrne::Result<CloudModule*> loaded = host().system().loadModule<CloudModule>();
  ASSERT_FALSE(loaded);
  EXPECT_TRUE(loaded.error().message().starts_with("Failed to load Net module: ")) << loaded.error().message();
  EXPECT_FALSE(host().system().getModule<common::CommonModule>());
}

// The module's receiving end hands the code of an accepted redirect to its one handler.
TEST_F(CloudModuleTest, HandsAnAcceptedRedirectToItsHandler) {
  CloudModule& module = load();
  std::vector<SignInRedirect> handed;
  module.setRedirectHandler([&](const SignInRedirect& redirect) { handed.push_back(redirect); });
  module.pendingSignIns().begin(module.endpoints().signIn, "acme", std::nullopt, "s-1");

  EXPECT_FALSE(module.receiveRedirect("Brenthaval-Doravin://authentication?code=c&state=other"));
  EXPECT_TRUE(module.receiveRedirect("Brenthaval-Doravin://authentication?code=c&state=s-1"));
  ASSERT_EQ(handed.size(), 1U);
  EXPECT_EQ(handed[0].code, "c");
  EXPECT_EQ(handed[0].alias, "acme");
  module.setRedirectHandler({});
}

}  // namespace
}  // namespace qeth::cloud
