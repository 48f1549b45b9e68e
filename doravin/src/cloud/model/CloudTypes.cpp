#include "cloud/model/CloudTypes.h"

#include "fyrne/TypeDb.h"

#include "cloud/model/Package.h"
#include "cloud/model/QvConnectInfo.h"
#include "cloud/model/QvDownload.h"
#include "cloud/model/QvPackageFile.h"
#include "cloud/model/QvPackageFileType.h"
#include "cloud/model/QvPackagesWithPagination.h"
#include "cloud/model/TelemetryLogItem.h"
#include "cloud/model/TelemetryMetricItem.h"

namespace qeth::cloud::model {

using fyrne::FieldOptions;
using fyrne::TypeBuilder;
using fyrne::TypeOptions;

// The records whose names begin with "Qv" are the cloud API's own answers: registered as transient,
// so only readers that include hidden data (the HTTP response reader) see them.
void registerTypes(fyrne::TypeDb& db) {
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
  db.registerModel<QvPackagesWithPagination>(
      "QvPackagesWithPagination", TypeOptions::kTransient, [](TypeBuilder<QvPackagesWithPagination>& t) {
        t.bindField<&QvPackagesWithPagination::items>("items");
        t.bindField<&QvPackagesWithPagination::pageIndex>("pageIndex");
        t.bindField<&QvPackagesWithPagination::totalPages>("totalPages");
        t.bindField<&QvPackagesWithPagination::totalCount>("totalCount");
        t.bindField<&QvPackagesWithPagination::hasPreviousPage>("hasPreviousPage");
        t.bindField<&QvPackagesWithPagination::hasNextPage>("hasNextPage");
      });
  db.registerModel<QvPackageFile>("QvPackageFile", TypeOptions::kTransient, [](TypeBuilder<QvPackageFile>& t) {
    // Registered inside the file's member list, so the file record is the enum's parent.
    t.db().registerEnum<QvPackageFileType>("QvPackageFileType",
                                           {{QvPackageFileType::kFile, "F"}, {QvPackageFileType::kDirectory, "D"}});
    t.bindField<&QvPackageFile::path>("path");
    t.bindField<&QvPackageFile::size>("size");
    t.bindField<&QvPackageFile::type>("type");
    t.bindField<&QvPackageFile::checksum>("checksum");
  });
  db.registerModel<QvDownload>("QvDownload", TypeOptions::kTransient, [](TypeBuilder<QvDownload>& t) {
    t.bindField<&QvDownload::url>("url");
    t.bindField<&QvDownload::size>("size");
    t.bindField<&QvDownload::checksum>("checksum");
  });
}

}  // namespace qeth::cloud::model
