#include "app/actions/catalog/GetAssetPreviewUrl.h"

#include <string_view>
#include <utility>

#include "app/actions/Util.h"
#include "app/model/ProductAudioAsset.h"
#include "cloud/actions/ApiGetFileDownload.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::actions {
namespace {

// The asset's preview file id: 0 when the asset has none. The storage's read errors pass.
fyrne::Result<long long> previewFileId(const fyrne::ActionContext& context) {
  const fyrne::EntityHandle asset = context.entity();
  if (!asset.isStorageAlive()) {
    return fyrne::Error("Storage was destroyed");
  }
  const fyrne::FieldInfo& field = fyrne::typeInfo<model::ProductAudioAsset>().getField("previewFileId");
  fyrne::Result<fyrne::Any> read = asset.storage()->getField(asset.entity(), field);
  if (!read) {
    return read.error();
  }
  if (!read->is<long long>()) {
    return fyrne::Error("Field type mismatch");
  }
  const long long* id = read->tryGet<long long>();
  return id != nullptr ? *id : 0;
}

}  // namespace

fyrne::Result<std::string> GetAssetPreviewUrl::operator()(fyrne::ActionContext& context) const {
  if (auto gate = checkActionPreconditions(context, AppStatus::kOnline, ActionRequirement::kAnyEntity); !gate) {
    return gate.error();
  }
  fyrne::Result<long long> fileId = previewFileId(context);
  if (!fileId) {
    return fileId.error();
  }
  auto download = context.run(cloud::actions::ApiGetFileDownload{*fileId}, getAppEntity(context));
  if (!download) {
    return download.error();
  }
  // The player opens the address as a path of the virtual file system, which would resolve a
  // mount name or a local path: only an HTTPS address is handed on.
  if (!std::string_view(download->url).starts_with("https://")) {
    return fyrne::Error("Invalid preview address");
  }
  return std::move(download->url);
}

}  // namespace qeth::app::actions
