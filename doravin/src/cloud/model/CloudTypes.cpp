#include "cloud/model/CloudTypes.h"

#include <string_view>

#include "fyrne/TypeDb.h"

#include "cloud/model/AuthData.h"
#include "cloud/model/ClientDetails.h"
#include "cloud/model/CreatedTag.h"
#include "cloud/model/Package.h"
#include "cloud/model/Partner.h"
#include "cloud/model/PartnerUserAssociation.h"
#include "cloud/model/ProductGroup.h"
#include "cloud/model/QvApiError.h"
#include "cloud/model/QvAudioAsset.h"
#include "cloud/model/QvAudioAssetFile.h"
#include "cloud/model/QvAudioAssetFileFormat.h"
#include "cloud/model/QvAudioAssetFileType.h"
#include "cloud/model/QvAudioAssetMetaData.h"
#include "cloud/model/QvAudioAssetsWithPagination.h"
#include "cloud/model/QvConnectInfo.h"
#include "cloud/model/QvDownload.h"
#include "cloud/model/QvPackageFile.h"
#include "cloud/model/QvPackageFileType.h"
#include "cloud/model/QvPackagesWithPagination.h"
#include "cloud/model/QvProductDetails.h"
#include "cloud/model/QvProductVariantDetails.h"
#include "cloud/model/QvProductVariantId.h"
#include "cloud/model/QvProductVariantVersion.h"
#include "cloud/model/QvProductVariantsDetailsWithPagination.h"
#include "cloud/model/QvProductVariantsIdsWithPagination.h"
#include "cloud/model/SyncedTag.h"
#include "cloud/model/TelemetryLogItem.h"
#include "cloud/model/TelemetryMetricItem.h"
#include "cloud/model/User.h"

namespace qeth::cloud::model {

using fyrne::FieldOptions;
using fyrne::TypeBuilder;
using fyrne::TypeOptions;

namespace {

constexpr FieldOptions kInternal = FieldOptions::kTransient;

// Registers one page record of the cloud API.
template <typename Item>
void registerPage(fyrne::TypeDb& db, std::string_view name) {
  using Page = PaginatedList<Item>;
  db.registerModel<Page>(name, TypeOptions::kTransient, [](TypeBuilder<Page>& t) {
    t.template bindField<&Page::items>("items");
    t.template bindField<&Page::pageIndex>("pageIndex");
    t.template bindField<&Page::totalPages>("totalPages");
    t.template bindField<&Page::totalCount>("totalCount");
    t.template bindField<&Page::hasPreviousPage>("hasPreviousPage");
    t.template bindField<&Page::hasNextPage>("hasNextPage");
  });
}

}  // namespace

// The records whose names begin with "Qv" are the cloud API's own answers: registered as transient,
// so only readers that include hidden data (the HTTP response reader) see them. The API error is
// the exception: the application keeps what it turns into.
void registerTypes(fyrne::TypeDb& db) {
  db.registerModel<AuthData>("AuthData", [](TypeBuilder<AuthData>& t) {
    t.bindField<&AuthData::access_token>("access_token", kInternal | FieldOptions::kReadOnly);
    t.bindField<&AuthData::refresh_token>("refresh_token");
  });
  db.registerModel<Partner>("Partner", [](TypeBuilder<Partner>& t) {
    t.bindField<&Partner::id>("id", FieldOptions::kIndex);
    t.bindField<&Partner::displayName>("displayName");
    t.bindField<&Partner::authAlias>("authAlias");
    t.bindField<&Partner::redirectUrl>("redirectUrl");
    t.bindField<&Partner::iconThumbnailUrl>("iconThumbnailUrl");
    t.bindField<&Partner::horizontalThumbnailUrl>("horizontalThumbnailUrl");
  });
  db.registerModel<ProductGroup>("ProductGroup", [](TypeBuilder<ProductGroup>& t) {
    t.bindField<&ProductGroup::id>("id", FieldOptions::kIndex);
    t.bindField<&ProductGroup::name>("name");
    t.bindField<&ProductGroup::sortWeight>("sortWeight");
    t.bindField<&ProductGroup::parentId>("parentId");
  });
  db.registerModel<PartnerUserAssociation>("PartnerUserAssociation", [](TypeBuilder<PartnerUserAssociation>& t) {
    t.bindField<&PartnerUserAssociation::partnerId>("partnerId");
    t.bindField<&PartnerUserAssociation::email>("email");
    t.bindField<&PartnerUserAssociation::username>("username");
  });
  db.registerModel<ClientDetails>("ClientDetails", [](TypeBuilder<ClientDetails>& t) {
    t.bindField<&ClientDetails::latestVersion>("latestVersion");
    t.bindField<&ClientDetails::mandatoryUpdate>("mandatoryUpdate");
    t.bindField<&ClientDetails::downloadUrl>("downloadUrl");
    t.bindField<&ClientDetails::changelogs>("changelogs");
    t.bindField<&ClientDetails::authBaseUrl>("authBaseUrl", kInternal);
    t.bindField<&ClientDetails::isNewerVersion>("isNewerVersion");
  });
  db.registerModel<User>("User", [](TypeBuilder<User>& t) {
    t.bindField<&User::authUserId>("authUserId", kInternal | FieldOptions::kReadOnly);
    t.bindField<&User::partners>("partners", FieldOptions::kReadOnly);
  });
  db.registerModel<SyncedTag>("SyncedTag",
                              [](TypeBuilder<SyncedTag>& t) { t.bindField<&SyncedTag::syncedAt>("syncedAt"); });
  db.registerModel<CreatedTag>("CreatedTag",
                               [](TypeBuilder<CreatedTag>& t) { t.bindField<&CreatedTag::createdAt>("createdAt"); });
  db.registerModel<Package>("Package", [](TypeBuilder<Package>& t) {
    t.bindField<&Package::id>("id", FieldOptions::kIndex);
    t.bindField<&Package::size>("size");
    t.bindField<&Package::extractedSize>("extractedSize");
    t.bindField<&Package::fileMaxPathLength>("fileMaxPathLength");
    t.bindField<&Package::fileDirectoryMaxPathLength>("fileDirectoryMaxPathLength");
  });
  db.registerModel<TelemetryLogItem>("TelemetryLogItem", [](TypeBuilder<TelemetryLogItem>& t) {
    t.bindField<&TelemetryLogItem::timestamp>("timestamp");
    t.bindField<&TelemetryLogItem::level>("level");
    t.bindField<&TelemetryLogItem::message>("message");
    t.bindField<&TelemetryLogItem::context>("context");
  });
  db.registerModel<TelemetryMetricItem>("TelemetryMetricItem", [](TypeBuilder<TelemetryMetricItem>& t) {
    t.bindField<&TelemetryMetricItem::name>("name");
    t.bindField<&TelemetryMetricItem::value>("value");
    t.bindField<&TelemetryMetricItem::type>("type");
    t.bindField<&TelemetryMetricItem::labels>("labels");
  });
  db.registerModel<QvConnectInfo>("QvConnectInfo", TypeOptions::kTransient,
                                  [](TypeBuilder<QvConnectInfo>& t) { t.bindField<&QvConnectInfo::state>("state"); });
  db.registerModel<QvApiError>("QvApiError", [](TypeBuilder<QvApiError>& t) {
    t.bindField<&QvApiError::status>("status");
    t.bindField<&QvApiError::title>("title");
    t.bindField<&QvApiError::detail>("detail");
    t.bindField<&QvApiError::timestampUnix>("timestampUnix");
  });
  db.registerModel<QvProductDetails>("QvProductDetails", TypeOptions::kTransient,
                                     [](TypeBuilder<QvProductDetails>& t) {
                                       t.bindField<&QvProductDetails::id>("id", FieldOptions::kIndex);
                                       t.bindField<&QvProductDetails::name>("name");
                                       t.bindField<&QvProductDetails::type>("type");
                                       t.bindField<&QvProductDetails::flat>("flat");
                                       t.bindField<&QvProductDetails::brandName>("brandName");
                                     });
  db.registerModel<QvProductVariantVersion>(
      "QvProductVariantVersion", TypeOptions::kTransient, [](TypeBuilder<QvProductVariantVersion>& t) {
        t.bindField<&QvProductVariantVersion::id>("id", FieldOptions::kIndex);
        t.bindField<&QvProductVariantVersion::version>("version");
        t.bindField<&QvProductVariantVersion::releaseDateUnix>("releaseDateUnix");
        t.bindField<&QvProductVariantVersion::totalSize>("totalSize");
        t.bindField<&QvProductVariantVersion::totalFiles>("totalFiles");
        t.bindField<&QvProductVariantVersion::totalAssets>("totalAssets");
        t.bindField<&QvProductVariantVersion::totalExtractedSize>("totalExtractedSize");
        t.bindField<&QvProductVariantVersion::hasAccess>("hasAccess");
      });
  db.registerModel<QvProductVariantDetails>(
      "QvProductVariant", TypeOptions::kTransient, [](TypeBuilder<QvProductVariantDetails>& t) {
        t.bindField<&QvProductVariantDetails::id>("id", FieldOptions::kIndex);
        t.bindField<&QvProductVariantDetails::name>("name");
        t.bindField<&QvProductVariantDetails::purchaseUrl>("purchaseUrl");
        t.bindField<&QvProductVariantDetails::thumbnails>("thumbnails");
        t.bindField<&QvProductVariantDetails::productDetails>("productDetails");
        t.bindField<&QvProductVariantDetails::productGroupIds>("productGroupIds");
        t.bindField<&QvProductVariantDetails::productVariantVersions>("productVariantVersions");
      });
  registerPage<QvProductVariantDetails>(db, "QvProductVariantsDetailsWithPagination");
  db.registerModel<QvProductVariantId>("QvProductVariantId", TypeOptions::kTransient,
                                       [](TypeBuilder<QvProductVariantId>& t) {
                                         t.bindField<&QvProductVariantId::id>("id", FieldOptions::kIndex);
                                         t.bindField<&QvProductVariantId::lm>("lm");
                                       });
  registerPage<QvProductVariantId>(db, "QvProductVariantsIdsWithPagination");
  registerPage<Package>(db, "QvPackagesWithPagination");
  db.registerModel<QvPackageFile>("QvPackageFile", TypeOptions::kTransient, [](TypeBuilder<QvPackageFile>& t) {
    // Registered inside the file's member list, so the file record is the enum's parent.
    t.db().registerEnum<QvPackageFileType>("QvPackageFileType",
                                           {{QvPackageFileType::kFile, "F"}, {QvPackageFileType::kDirectory, "D"}});
    t.bindField<&QvPackageFile::path>("path");
    t.bindField<&QvPackageFile::size>("size");
    t.bindField<&QvPackageFile::type>("type");
    t.bindField<&QvPackageFile::checksum>("checksum");
  });
  // "format" and "metadata" are bound before their records are registered, and "compactPeakData"
  // and "ucs" before the audio module names its records: those field types start anonymous and
  // are named in place later.
  db.registerModel<QvAudioAssetFile>("QvAudioAssetFile", TypeOptions::kTransient, [](TypeBuilder<QvAudioAssetFile>& t) {
    t.db().registerEnum<QvAudioAssetFileType>(
        "QvAudioAssetFileType",
        {{QvAudioAssetFileType::kAudio, "kAudio"}, {QvAudioAssetFileType::kPeakData, "kPeakData"}},
        [](TypeBuilder<QvAudioAssetFileType>& e) {
          e.valueLabel(QvAudioAssetFileType::kAudio, "Audio");
          e.valueLabel(QvAudioAssetFileType::kPeakData, "PeakData");
        });
    t.bindField<&QvAudioAssetFile::id>("id", FieldOptions::kIndex);
    t.bindField<&QvAudioAssetFile::fileType>("fileType");
    t.bindField<&QvAudioAssetFile::filename>("filename");
    t.bindField<&QvAudioAssetFile::size>("size");
    t.bindField<&QvAudioAssetFile::checksum>("checksum");
    t.bindField<&QvAudioAssetFile::isOriginal>("isOriginal");
    t.bindField<&QvAudioAssetFile::isInCloudStorage>("isInCloudStorage");
    t.bindField<&QvAudioAssetFile::format>("format");
  });
  db.registerModel<QvAudioAsset>("QvAudioAsset", TypeOptions::kTransient, [](TypeBuilder<QvAudioAsset>& t) {
    t.bindField<&QvAudioAsset::id>("id", FieldOptions::kIndex);
    t.bindField<&QvAudioAsset::metadata>("metadata");
    t.bindField<&QvAudioAsset::compactPeakData>("compactPeakData");
    t.bindField<&QvAudioAsset::ucs>("ucs");
    t.bindField<&QvAudioAsset::files>("files");
  });
  db.registerModel<QvAudioAssetMetaData>("QvAudioAssetMetaData", TypeOptions::kTransient,
                                         [](TypeBuilder<QvAudioAssetMetaData>& t) {
                                           t.bindField<&QvAudioAssetMetaData::name>("name");
                                           t.bindField<&QvAudioAssetMetaData::description>("description");
                                           t.bindField<&QvAudioAssetMetaData::category>("category");
                                           t.bindField<&QvAudioAssetMetaData::subCategory>("subCategory");
                                           t.bindField<&QvAudioAssetMetaData::library>("library");
                                           t.bindField<&QvAudioAssetMetaData::vendor>("vendor");
                                           t.bindField<&QvAudioAssetMetaData::comment>("comment");
                                         });
  db.registerModel<QvAudioAssetFileFormat>("QvAudioAssetFileFormat", TypeOptions::kTransient,
                                           [](TypeBuilder<QvAudioAssetFileFormat>& t) {
                                             t.bindField<&QvAudioAssetFileFormat::fileType>("fileType");
                                             t.bindField<&QvAudioAssetFileFormat::sampleRate>("sampleRate");
                                             t.bindField<&QvAudioAssetFileFormat::sampleType>("sampleType");
                                             t.bindField<&QvAudioAssetFileFormat::bitDepth>("bitDepth");
                                             t.bindField<&QvAudioAssetFileFormat::channelCount>("channelCount");
                                             t.bindField<&QvAudioAssetFileFormat::frameCount>("frameCount");
                                             t.bindField<&QvAudioAssetFileFormat::durationSeconds>("durationSeconds");
                                           });
  registerPage<QvAudioAsset>(db, "QvAudioAssetsWithPagination");
  db.registerModel<QvDownload>("QvDownload", TypeOptions::kTransient, [](TypeBuilder<QvDownload>& t) {
    t.bindField<&QvDownload::url>("url");
    t.bindField<&QvDownload::size>("size");
    t.bindField<&QvDownload::checksum>("checksum");
  });

  // The partner and product group syncs read arrays of these on worker threads, after the type
  // database is frozen; named here, every later use only reads the records.
  fyrne::typeInfo<fyrne::Array<Partner>>();
  fyrne::typeInfo<fyrne::Array<ProductGroup>>();
}

}  // namespace qeth::cloud::model
