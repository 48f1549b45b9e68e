#include "app/actions/catalog/DoSyncProductAssets.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "app/actions/Util.h"
#include "app/model/AssetListViewState.h"
#include "app/model/AssetSyncState.h"
#include "app/model/ProductAudioAsset.h"
#include "app/model/detail/SyncStateRecord.h"
#include "cloud/actions/ApiGetAudioAssetsPaginated.h"
#include "cloud/actions/SyncedChildren.h"
#include "cloud/model/SyncedTag.h"
#include "common/model/InternalError.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Assert.h"
#include "fyrne/DenseSet.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"
#include "fyrne/audio/AudioFileDetails.h"
#include "fyrne/audio/AudioFileMetaData.h"
#include "fyrne/audio/AudioFilePeakData.h"

namespace qeth::app::actions {
namespace {

using cloud::model::QvAudioAsset;
using cloud::model::QvAudioAssetFile;
using fyrne::audio::AudioFileDetails;
using fyrne::audio::AudioFileMetaData;
using model::ProductAudioAsset;

// Progress is written at most this often; each write also hands the imported assets over.
constexpr double kProgressIntervalSeconds = 0.25;
// The progress shown until the import has ended.
constexpr float kProgressCap = 0.99F;

// One column of the asset table: a field of an asset's components.
struct Column {
  const fyrne::TypeInfo& (*owner)();
  std::string_view field;
  bool shownByDefault;
  // Available as soon as any asset was imported, without looking at its value.
  bool alwaysAvailable;

  const fyrne::FieldInfo& info() const { return owner().getField(field); }
};

// The columns in table order; the user interface keys columns, widths and the sort by the
// fields' full names.
constexpr std::array<Column, 14> kColumns = {{
    {&fyrne::typeInfo<ProductAudioAsset>, "fileName", true, true},
    {&fyrne::typeInfo<ProductAudioAsset>, "previewFileId", true, false},
    {&fyrne::typeInfo<ProductAudioAsset>, "uncompressedSize", false, true},
    {&fyrne::typeInfo<AudioFileMetaData>, "category", true, false},
    {&fyrne::typeInfo<AudioFileMetaData>, "subCategory", true, false},
    {&fyrne::typeInfo<AudioFileMetaData>, "name", true, false},
    {&fyrne::typeInfo<AudioFileMetaData>, "description", true, false},
    {&fyrne::typeInfo<AudioFileMetaData>, "library", true, false},
    {&fyrne::typeInfo<AudioFileMetaData>, "vendor", true, false},
    {&fyrne::typeInfo<AudioFileMetaData>, "comment", true, false},
    {&fyrne::typeInfo<AudioFileDetails>, "sampleRate", true, true},
    {&fyrne::typeInfo<AudioFileDetails>, "bitDepth", true, true},
    {&fyrne::typeInfo<AudioFileDetails>, "channelCount", true, true},
    {&fyrne::typeInfo<AudioFileDetails>, "durationSeconds", true, true},
}};

// What one run has seen: the imported asset ids, which columns have a value, the records done.
class AssetImport {
public:
  AssetImport(fyrne::ActionContext& context, fyrne::EntityId parent, int totalCount)
      : m_context(context), m_storage(*context.storage()), m_parent(parent), m_totalCount(totalCount) {}

  // Writes the asset entity of one record, from its first original file that has a format.
  void import(const QvAudioAsset& record) {
    const std::optional<QvAudioAssetFile> preview = previewFile(record);
    for (const QvAudioAssetFile& file : record.files) {
      if (!file.format || !file.isOriginal.value_or(false)) {
        continue;
      }
      fyrne::Result<AudioFileDetails> details = file.format->toAudioFileDetails();
      if (!details) {
        continue;
      }
      // Listed even when no entity is written: an earlier entity of the asset then stays.
      m_imported.insert(record.id);
      ProductAudioAsset asset;
      asset.assetId = record.id;
      asset.fileId = file.id;
      if (preview) {
        asset.previewFileId = preview->id;
      }
      asset.fileName = file.filename;
      // A negative size from the cloud becomes 0 (with a warning); the size is only shown.
      asset.uncompressedSize = fyrne::ByteSize(file.size);
      fyrne::Result<fyrne::EntityId> entity =
          cloud::actions::assignByKey(m_storage, m_parent, asset, record.id);
      if (!entity) {
        continue;
      }
      (void)m_storage.assignOrUpdate(*entity, std::move(*details));
      if (record.metadata) {
        if (fyrne::Result<AudioFileMetaData> metadata = record.metadata->toAudioFileMetaData()) {
          (void)m_storage.assignOrUpdate(*entity, std::move(*metadata));
        }
      }
      if (record.compactPeakData) {
        (void)m_storage.assignOrUpdate(*entity, *record.compactPeakData);
      }
      noteAvailableColumns(*entity);
      break;
    }
    ++m_processed;
    reportProgress();
  }

  // Stamps the assets of this run as synced and destroys the others.
  void removeUnlisted() {
    for (const fyrne::EntityHandle& child : m_storage.view<ProductAudioAsset>(m_parent)) {
      fyrne::Result<long long> id = m_storage.getField<&ProductAudioAsset::assetId>(child.entity());
      if (id && m_imported.contains(*id)) {
        (void)m_storage.assignOrUpdate(child.entity(), cloud::model::SyncedTag{cloud::actions::syncTime()});
      } else {
        (void)m_storage.destroy(child.entity());
      }
    }
  }

  // Replaces the table's columns: the user's choice of `show` stays where the column at its
  // place is still the same field.
  void rebuildColumns() {
    auto viewState = m_storage.get<model::AssetListViewState>(m_parent);
    FYRNE_ASSERT(viewState && viewState->value() != nullptr, "AssetListViewState");
    const fyrne::Array<model::AssetListColumn>& current = viewState->value()->columns;
    fyrne::Array<model::AssetListColumn> columns;
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
      model::AssetListColumn column;
      column.fieldName = std::string(kColumns[i].info().fullName);
      column.show = i < current.size() && current[i].fieldName == column.fieldName ? current[i].show
                                                                                     : kColumns[i].shownByDefault;
      column.isAvailable = m_available[i];
      columns.push_back(std::move(column));
    }
    const fyrne::FieldInfo& field = fyrne::typeInfo<model::AssetListViewState>().getField("columns");
    (void)m_storage.setField(m_parent, field, fyrne::Any(std::move(columns)));
  }

  int processed() const noexcept { return m_processed; }

private:
  // The first non-original file in cloud storage whose name ends in "opus" (exactly, in any
  // file of the record); none without one.
  static std::optional<QvAudioAssetFile> previewFile(const QvAudioAsset& record) {
    for (const QvAudioAssetFile& file : record.files) {
      if (file.isOriginal == false && file.isInCloudStorage == true &&
          std::string_view(file.filename).ends_with("opus")) {
        return file;
      }
    }
    return std::nullopt;
  }

  // Marks the columns that the new asset entity fills; a column known to be available is not
  // looked at again.
  void noteAvailableColumns(fyrne::EntityId entity) {
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
      if (m_available[i]) {
        continue;
      }
      if (kColumns[i].alwaysAvailable) {
        m_available[i] = true;
        continue;
      }
      fyrne::Result<fyrne::Any> value = m_storage.getField(entity, kColumns[i].info());
      m_available[i] = value && value->hasValue();
    }
  }

  // Every quarter second: the share of records done (kept below 1 until the end) into the
  // context and the sync state, and the assets imported so far handed over.
  void reportProgress() {
    if (m_context.secondsSinceLastProgress() <= kProgressIntervalSeconds) {
      return;
    }
    const float fraction =
        m_totalCount > 0 ? std::min(static_cast<float>(m_processed) / static_cast<float>(m_totalCount), kProgressCap)
                         : kProgressCap;
    m_context.setProgressFraction(fraction);
    const model::detail::FieldWriter<model::AssetSyncState> write{m_storage, m_parent};
    write("processedItemCount", m_processed);
    write("progress", fraction);
    (void)m_context.tick();
  }

  fyrne::ActionContext& m_context;
  fyrne::Storage& m_storage;
  fyrne::EntityId m_parent;
  int m_totalCount;
  int m_processed = 0;
  fyrne::DenseSet<long long> m_imported;
  std::array<bool, kColumns.size()> m_available{};
};

}  // namespace

fyrne::Result<int> DoSyncProductAssets::operator()(fyrne::ActionContext& context) const {
  if (auto gate = checkActionPreconditions(context, AppStatus::kOnline, ActionRequirement::kAppData); !gate) {
    return gate.error();
  }
  if (productVariantVersionId == 0) {
    return fyrne::Error(fyrne::Any(common::model::InternalError(fyrne::LogLevel::kWarning, "Product not found")));
  }
  fyrne::Storage& storage = *context.storage();
  const fyrne::EntityId entity = context.entityId();
  const bool syncStateHandleRes = storage.assignOrUpdate(entity, model::AssetSyncState{}).hasValue();
  FYRNE_ASSERT(syncStateHandleRes);
  context.setProgressFraction(0.0F);

  // Page size -1 asks for every asset of the version in one page.
  cloud::actions::ApiGetAudioAssetsPaginated request;
  request.productVariantVersionId = productVariantVersionId;
  request.pageSize = -1;
  request.pageIndex = 0;
  auto page = context.run(std::move(request), getAppEntity(context));
  if (!page) {
    return page.error();
  }
  const model::detail::FieldWriter<model::AssetSyncState> write{storage, entity};
  write("totalItemCount", page->totalCount);

  // The last record first; each is released once imported.
  AssetImport assets(context, entity, page->totalCount);
  fyrne::Array<cloud::model::QvAudioAsset> records = std::move(page->items);
  while (!records.empty()) {
    const cloud::model::QvAudioAsset record = std::move(records.back());
    records.pop_back();
    assets.import(record);
  }
  // Canceled: what was imported stays, nothing is removed and the columns stay as they were.
  if (!context.shouldRun()) {
    return fyrne::Error("Action was canceled");
  }
  assets.removeUnlisted();
  assets.rebuildColumns();
  write("processedItemCount", assets.processed());
  write("progress", 1.0F);
  context.setProgressFraction(1.0F);
  return static_cast<int>(storage.count(entity, fyrne::typeInfo<ProductAudioAsset>().id));
}

void DoSyncProductAssets::bindFields(fyrne::TypeBuilder<DoSyncProductAssets>& t) {
  t.bindField<&DoSyncProductAssets::productVariantVersionId>("productVariantVersionId");
  t.bindField<&DoSyncProductAssets::forceUpdate>("forceUpdate");
}

}  // namespace qeth::app::actions
