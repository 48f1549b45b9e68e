#include "app/actions/data/DoRestoreAppData.h"

#include <fmt/format.h>

#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/actions/Util.h"
#include "app/actions/data/detail/DataFiles.h"
#include "app/legacy/LegacyProductsCacheFile.h"
#include "app/legacy/LegacySettingsFile.h"
#include "app/model/AppData.h"
#include "app/model/DownloadSettings.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductBrowserViewState.h"
#include "app/model/ProductImportedTag.h"
#include "app/model/ProductVariant.h"
#include "cloud/model/AuthData.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Assert.h"
#include "fyrne/ComponentData.h"
#include "fyrne/Storage.h"
#include "fyrne/gui/actions/GetAppSettingsPath.h"
#include "fyrne/gui/actions/GetUserHomePath.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/FileSystem.h"
#include "fyrne/vfs/actions/VfsActions.h"

namespace qeth::app::actions {
namespace {

using fyrne::EntityId;
using legacy::LegacyNode;
using legacy::LegacyNodeList;

// Where a user moving from the earlier application copies its folder, below the home folder.
constexpr std::string_view kLegacyFolder = "AppData/Roaming/Brenthaval/Doravin";
constexpr std::string_view kLegacySettingsFileName = "Doravin.settings";
constexpr std::string_view kLegacyProductsCacheFileName = "ProductsCache";

// The fields taken from one product node of the cache.
struct LegacyProductRecord {
  std::string name;
  std::string versionStr;
  long long variantId = 0;
  long long versionId = 0;
  long long partnerId = 0;
  fyrne::Path location;
};

// The earlier folder's file when anything exists under that name (a folder included), else the
// file of that name in the settings folder.
fyrne::vfs::File findLegacyFile(fyrne::ActionContext& context, std::string_view name) {
  const std::shared_ptr<fyrne::vfs::FileSystem> fileSystem = context.run(fyrne::vfs::actions::GetFileSystem{});
  const fyrne::Path home = context.run(fyrne::gui::actions::GetUserHomePath{});
  fyrne::vfs::File earlier = fileSystem->getFile(home.append(kLegacyFolder).append(name));
  if (earlier.exists()) {
    return earlier;
  }
  const fyrne::Path settingsFolder = context.run(fyrne::gui::actions::GetAppSettingsPath{});
  return fileSystem->getFile(settingsFolder.append(name));
}

// An input stream on the file; none when it cannot be opened.
std::unique_ptr<std::istream> openInput(const fyrne::vfs::File& file) {
  std::unique_ptr<std::istream> stream = file.adapter().openInputStream();
  if (stream == nullptr || stream->fail()) {
    return nullptr;
  }
  return stream;
}

model::RestoreAppDataResult restoreLegacyUserData(fyrne::ActionContext& context, EntityId dataRoot) {
  model::RestoreAppDataResult result;
  const fyrne::vfs::File file = findLegacyFile(context, kLegacySettingsFileName);
  if (!file.isFile()) {
    return result;
  }
  result.foundLegacyUserData = true;
  const std::unique_ptr<std::istream> stream = openInput(file);
  if (!stream) {
    result.legacyUserDataImportError = "Failed to open legacy settings file";
    return result;
  }
  legacy::LegacySettingsFile settings;
  if (!settings.read(*stream)) {
    result.legacyUserDataImportError = "Failed to parse legacy settings file";
    return result;
  }

  model::DownloadSettings download;
  if (const std::string temp = settings.getString("temporary_download_ouput_folder", ""); !temp.empty()) {
    if (fyrne::Path path(temp); path.valid()) {
      download.defaultTempPath = std::move(path);
    }
  }
  std::string content = settings.getString("product_parent_folder", "");
  for (const char* key : {"content_location_partner_1", "content_location_partner_2"}) {
    if (content.empty()) {
      content = settings.getString(key, "");
    }
  }
  if (!content.empty()) {
    if (fyrne::Path path(content); path.valid()) {
      download.defaultContentPath = std::move(path);
    }
  }
  download.alwaysAskForLocation = settings.getBool("install_location_confirmation", true);
  // The low 32 bits; the record's constraint then brings the count into its range.
  download.maxConcurrentDownloads = static_cast<int>(settings.getInt("concurrent_downloads", 1));
  fyrne::ComponentData<model::DownloadSettings> downloadComponent(std::move(download));
  downloadComponent.notifyChanged();

  model::ProductBrowserViewState browser;
  browser.selectedPartnerId = settings.getInt("selected_partner_id", 0);
  cloud::model::AuthData auth;
  auth.refresh_token = settings.getString("refresh_token", "");

  fyrne::Storage& storage = *context.storage();
  (void)storage.assignOrUpdate(dataRoot, downloadComponent);
  (void)storage.assignOrUpdate(dataRoot, std::move(browser));
  (void)storage.assignOrUpdate(dataRoot, std::move(auth));
  result.importedLegacyUserData = true;
  return result;
}

// The node's value under `key` as a T, converted the way the type database converts; none when
// it is missing or does not convert.
template <typename T>
std::optional<T> valueOf(const LegacyNode& node, std::string_view key) {
  const auto it = node.find(key);
  if (it == node.end()) {
    return std::nullopt;
  }
  return it->value.tryConvert<T>();
}

std::optional<LegacyProductRecord> productRecord(const LegacyNode& node) {
  if (!valueOf<long long>(node, "Version")) {
    return std::nullopt;
  }
  if (valueOf<long long>(node, "Exists").value_or(0) <= 0 || !valueOf<bool>(node, "IsOwned").value_or(false)) {
    return std::nullopt;
  }
  std::optional<fyrne::Path> location = valueOf<fyrne::Path>(node, "Location");
  std::optional<std::string> name = valueOf<std::string>(node, "Name");
  if (!location || !location->valid() || !name) {
    return std::nullopt;
  }
  const std::optional<long long> partnerId = valueOf<long long>(node, "PartnerId");
  const std::optional<long long> variantId = valueOf<long long>(node, "ProductVariantId");
  const std::optional<long long> versionId = valueOf<long long>(node, "ProductVersionId");
  const std::optional<long long> version = valueOf<long long>(node, "ProductVersion");
  if (!partnerId || !variantId || !versionId || !version) {
    return std::nullopt;
  }
  const auto bits = static_cast<unsigned long long>(*version);
  return LegacyProductRecord{
      .name = std::move(*name),
      .versionStr = fmt::format("{}.{}.{}", (bits >> 32) & 0xFFFF, (bits >> 16) & 0xFFFF, bits & 0xFFFF),
      .variantId = *variantId,
      .versionId = *versionId,
      .partnerId = *partnerId,
      .location = std::move(*location),
  };
}

// Makes the record a local product marked as imported: on the catalog entity of its variant
// when there is one, else on a new child of the data root. False when a local product of the
// variant exists already.
bool restoreLegacyProduct(fyrne::ActionContext& context, EntityId dataRoot, fyrne::vfs::FileSystem& fileSystem,
                          const LegacyProductRecord& record) {
  fyrne::Storage& storage = *context.storage();
  const std::lock_guard lock(storage);
  if (storage.find(dataRoot, fyrne::typeInfo<model::LocalProductVariant>().id, fyrne::Any(record.variantId))) {
    return false;
  }
  model::LocalProductVariant local;
  local.variantId = record.variantId;
  local.partnerId = record.partnerId;
  local.versionId = record.versionId;
  local.versionStr = record.versionStr;
  local.variant.variantId = record.variantId;
  local.variant.productName = record.name;
  local.installPath = fileSystem.getFile(record.location).path();
  local.isComplete = true;

  const fyrne::Result<EntityId> catalogEntity =
      storage.find(dataRoot, fyrne::typeInfo<model::ProductVariant>().id, fyrne::Any(record.variantId));
  if (catalogEntity) {
    if (auto variant = storage.get<model::ProductVariant>(*catalogEntity); variant && variant->value() != nullptr) {
      local.variant = *variant->value();
    }
    (void)storage.assignOrUpdate(*catalogEntity, std::move(local));
    (void)storage.assignOrUpdate(*catalogEntity, model::ProductImportedTag{});
    return true;
  }
  const EntityId entity = storage.create();
  const bool created = entity != EntityId{0} && storage.setParent(entity, dataRoot).hasValue() &&
                       storage.assign(entity, fyrne::ComponentData<model::LocalProductVariant>(std::move(local))).hasValue();
  FYRNE_ASSERT(created);
  if (!storage.has(entity, fyrne::typeInfo<model::ProductImportedTag>().id)) {
    (void)storage.assignOrUpdate(entity, model::ProductImportedTag{});
  }
  return true;
}

void restoreLegacyProductData(fyrne::ActionContext& context, EntityId dataRoot, model::RestoreAppDataResult& result) {
  const std::shared_ptr<fyrne::vfs::FileSystem> fileSystem = context.run(fyrne::vfs::actions::GetFileSystem{});
  const fyrne::vfs::File file = findLegacyFile(context, kLegacyProductsCacheFileName);
  if (!file.isFile()) {
    return;
  }
  result.foundLegacyProductData = true;
  const std::unique_ptr<std::istream> stream = openInput(file);
  if (!stream) {
    result.legacyProductDataImportError = "Failed to open legacy products cache";
    return;
  }
  fyrne::Result<LegacyNode> root = legacy::LegacyProductsCacheFile::read(*stream);
  if (!root) {
    result.legacyProductDataImportError = fmt::format("Failed to load legacy products cache: {}", root.error().message());
    return;
  }
  result.importedLegacyProductData = true;

  const auto children = root->find("children");
  if (children == root->end()) {
    return;
  }
  std::optional<LegacyNodeList> converted;
  const LegacyNodeList* nodes = children->value.tryGet<LegacyNodeList>();
  if (nodes == nullptr) {
    converted = children->value.tryConvert<LegacyNodeList>();
    nodes = converted ? &*converted : nullptr;
  }
  if (nodes == nullptr) {
    return;
  }
  for (const LegacyNode& node : *nodes) {
    if (const std::optional<LegacyProductRecord> record = productRecord(node)) {
      if (restoreLegacyProduct(context, dataRoot, *fileSystem, *record)) {
        ++result.importedLocalProductVariantCount;
      } else {
        ++result.skippedLocalProductVariantCount;
      }
    }
  }
}

}  // namespace

fyrne::Result<model::RestoreAppDataResult> DoRestoreAppData::operator()(fyrne::ActionContext& context) const {
  const EntityId dataRoot = getAppEntity(context);
  FYRNE_ASSERT(dataRoot != EntityId{}, "appDataEnt != EntityId{}");
  (void)context.storage()->getOrAssign<model::AppData>(dataRoot);

  const fyrne::Path settingsFolder = context.run(fyrne::gui::actions::GetAppSettingsPath{});
  if (!settingsFolder.valid()) {
    return fyrne::Error(std::string(detail::kSettingsPathUnavailable));
  }
  model::RestoreAppDataResult result = restoreLegacyUserData(context, dataRoot);
  restoreLegacyProductData(context, dataRoot, result);
  return result;
}

}  // namespace qeth::app::actions
