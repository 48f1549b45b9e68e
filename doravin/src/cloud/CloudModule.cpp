/*
 * Ties the cloud actions to a running System: binding makes them known by name, loading builds the
 * one CloudServices object, and cloudServices() leads a running action back to it. Binding is
 * static and needs no module instance, while the accessors for the services need a prepare() that
 * succeeded. Redirects that reach the application enter through the module and end in the same
 * PendingSignIns that the actions reach through cloudServices().
 */
#include "cloud/CloudModule.h"

#include <utility>

#include "fyrne/ActionContext.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Assert.h"
#include "fyrne/ModuleMap.h"
#include "fyrne/SystemContext.h"
#include "fyrne/TypeBuilder.h"
#include "fyrne/TypeDb.h"
#include "fyrne/detail/ModuleBinding.h"
#include "fyrne/net/NetModule.h"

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
#include "cloud/model/CloudTypes.h"
#include "common/CommonModule.h"

namespace qeth::cloud {

using fyrne::TypeBuilder;

namespace {

// Actions registered with this option may run off the main thread, so what they share through
// CloudServices has to be constant or locked: the endpoints are const, and PendingSignIns takes
// its own mutex.
constexpr fyrne::TypeOptions kWorker = fyrne::TypeOptions::kWorkerSafe;

// Each registration pairs an action type with a string name, and the optional lambda binds members
// to string names. The strings are independent of the C++ identifiers, so renaming a member leaves
// its bound name unchanged until the string is edited too. An action registered without a lambda
// gets no field bound here.
void registerActions(fyrne::TypeDb& db) {
  using namespace actions;
  db.registerAction<GetPartnerLoginUrl>("GetPartnerLoginUrl", kWorker);
  db.registerAction<ApiSignIn>("ApiSignIn", kWorker, [](TypeBuilder<ApiSignIn>& t) {
    t.bindField<&ApiSignIn::authCode>("authCode");
    t.bindField<&ApiSignIn::authAlias>("authAlias");
    t.bindField<&ApiSignIn::authRedirectUrl>("authRedirectUrl");
  });
  db.registerAction<ApiSignOut>("ApiSignOut", kWorker);
  db.registerAction<ApiSyncClientDetails>("ApiSyncClientDetails", kWorker);
  db.registerAction<ApiSyncPartners>("ApiSyncPartners", kWorker);
  db.registerAction<ApiGetPartnerConnectUrl>("ApiGetPartnerConnectUrl", kWorker);
  db.registerAction<ApiSyncUser>("ApiSyncUser", kWorker);
  db.registerAction<ApiSyncProductGroups>("ApiSyncProductGroups", kWorker);
  db.registerAction<ApiGetProductVariantsPaginated>(
      "ApiGetProductVariantsPaginated", kWorker, [](TypeBuilder<ApiGetProductVariantsPaginated>& t) {
        t.bindField<&ApiGetProductVariantsPaginated::pageSize>("pageSize");
        t.bindField<&ApiGetProductVariantsPaginated::pageIndex>("pageIndex");
      });
  db.registerAction<ApiGetProductVariantsById>("ApiGetProductVariantsById", kWorker,
                                               [](TypeBuilder<ApiGetProductVariantsById>& t) {
                                                 t.bindField<&ApiGetProductVariantsById::partnerId>("partnerId");
                                                 t.bindField<&ApiGetProductVariantsById::variantIds>("variantIds");
                                               });
  db.registerAction<ApiGetPackages>("ApiGetPackages", kWorker, [](TypeBuilder<ApiGetPackages>& t) {
    t.bindField<&ApiGetPackages::productVariantVersionId>("productVariantVersionId");
  });
  db.registerAction<ApiGetPackageDownload>("ApiGetPackageDownload", kWorker, [](TypeBuilder<ApiGetPackageDownload>& t) {
    t.bindField<&ApiGetPackageDownload::packageId>("packageId");
  });
  db.registerAction<ApiGetPackageFiles>("ApiGetPackageFiles", kWorker, [](TypeBuilder<ApiGetPackageFiles>& t) {
    t.bindField<&ApiGetPackageFiles::packageId>("packageId");
  });
  // The five fields of this action are all bound; a field added to the struct needs its own line
  // here to be bound as well.
  db.registerAction<ApiGetAudioAssetsPaginated>(
      "ApiGetAudioAssetsPaginated", kWorker, [](TypeBuilder<ApiGetAudioAssetsPaginated>& t) {
        t.bindField<&ApiGetAudioAssetsPaginated::productVariantId>("productVariantId");
        t.bindField<&ApiGetAudioAssetsPaginated::productVariantVersionId>("productVariantVersionId");
        t.bindField<&ApiGetAudioAssetsPaginated::pageSize>("pageSize");
        t.bindField<&ApiGetAudioAssetsPaginated::pageIndex>("pageIndex");
        t.bindField<&ApiGetAudioAssetsPaginated::isInCloudStorage>("isInCloudStorage");
      });
  db.registerAction<ApiGetFileDownload>("ApiGetFileDownload", kWorker, [](TypeBuilder<ApiGetFileDownload>& t) {
    t.bindField<&ApiGetFileDownload::fileId>("fileId");
  });
  db.registerAction<ApiSendTelemetry>("ApiSendTelemetry", kWorker, [](TypeBuilder<ApiSendTelemetry>& t) {
    t.bindField<&ApiSendTelemetry::logs>("logs");
    t.bindField<&ApiSendTelemetry::metrics>("metrics");
  });
}

}  // namespace

// The pointer stays null until prepare() reaches its last step, so it doubles as the mark that the
// module is loaded.
struct CloudModule::Pimpl {
  std::unique_ptr<CloudServices> services;
};

// Walks from the action's context to its runner, the System's module map and the module itself. A
// null at any step leaves `module` null, so one check covers them all. The raise has to leave the
// function, because the return below dereferences `module`.
CloudServices& cloudServices(const fyrne::ActionContext& context) {
  const fyrne::ActionRunner* runner = context.runner();
  const fyrne::ModuleMap* modules = runner != nullptr ? runner->context().modules : nullptr;
  auto* module = modules != nullptr ? dynamic_cast<CloudModule*>(modules->find(CloudModule::kId)) : nullptr;
  if (module == nullptr) {
    fyrne::Error("Module not available").raise();
  }
  return module->services();
}

CloudModule::CloudModule() : m_pimpl(std::make_unique<Pimpl>()) {}

// Defined here, where Pimpl is complete; the header only declares it, and unique_ptr needs the
// full type to delete it.
CloudModule::~CloudModule() = default;

void CloudModule::bindTypes(fyrne::TypeDb& db) {
  // Binding is idempotent: modules bound before, or later by their own load, stay as they are.
  fyrne::detail::bindModuleTypes<fyrne::net::NetModule>();
  fyrne::detail::bindModuleTypes<common::CommonModule>();
  model::registerTypes(db);
  registerActions(db);
}

// Stops at the first module that fails to load, and in that case leaves the services unmade, so
// services() and endpoints() still hit their assertion.
fyrne::Result<fyrne::Nothing> CloudModule::prepare() {
  if (auto net = loadModule<fyrne::net::NetModule>(); !net) {
    return fyrne::Error("Failed to load Net module: {}", net.error().message());
  }
  if (auto common = loadModule<common::CommonModule>(); !common) {
    return fyrne::Error("Failed to load Common module: {}", common.error().message());
  }
  // The services come last, once both modules are loaded. The environment is read in this
  // expression, so a variable changed later has no effect on the stored endpoints. References
  // handed out by services() point into this object and are valid only as long as it lives.
  m_pimpl->services = std::make_unique<CloudServices>(Endpoints::fromEnvironment(*logger()), logger());
  return fyrne::Nothing{};
}

CloudServices& CloudModule::services() {
  FYRNE_ASSERT(m_pimpl->services != nullptr, "the cloud module is not loaded");
  return *m_pimpl->services;
}

// Repeats the assertion of services() because that method is not const and cannot be called from
// here.
const Endpoints& CloudModule::endpoints() const {
  FYRNE_ASSERT(m_pimpl->services != nullptr, "the cloud module is not loaded");
  return m_pimpl->services->endpoints;
}

// Goes through services(), so this method and the two redirect methods below share its
// precondition that the module is loaded.
PendingSignIns& CloudModule::pendingSignIns() {
  return services().pendingSignIns;
}

bool CloudModule::receiveRedirect(std::string_view address) {
  return pendingSignIns().receiveRedirect(address);
}

void CloudModule::setRedirectHandler(PendingSignIns::RedirectHandler handler) {
  pendingSignIns().setRedirectHandler(std::move(handler));
}

}  // namespace qeth::cloud
