/*
 * Names the protocol files of package extractions and registers the protocol record together with
 * its item record.
 */
#include "app/model/ExtractionProtocol.h"

#include <fmt/format.h>

#include "fyrne/TypeDb.h"

namespace qeth::app::model {

// Variant 12 and package 7 give "12_7.protocol", or "12_7.temp.protocol" when temporary. The two
// names differ, so an unfinished attempt does not take the finished protocol's name, yet both end
// in the same extension.
std::string makeExtractionProtocolFileName(long long variantId, long long packageId, bool temporary) {
  constexpr const char* kExtension = "protocol";
  if (temporary) {
    return fmt::format("{}_{}.temp.{}", variantId, packageId, kExtension);
  }
  return fmt::format("{}_{}.{}", variantId, packageId, kExtension);
}

void registerExtractionProtocol(fyrne::TypeDb& db) {
  db.registerModel<ExtractionProtocol>("ExtractionProtocol", [](fyrne::TypeBuilder<ExtractionProtocol>& t) {
    // The item record is registered before the fields are bound, since `filePaths` and `dirPaths`
    // are arrays of it.
    t.db().registerModel<ExtractionProtocolItem>("ExtractionProtocolItem",
                                                 [](fyrne::TypeBuilder<ExtractionProtocolItem>& item) {
                                                   item.bindField<&ExtractionProtocolItem::path>("path");
                                                   item.bindField<&ExtractionProtocolItem::size>("size");
                                                 });
    t.bindField<&ExtractionProtocol::date>("date");
    t.bindField<&ExtractionProtocol::partnerId>("partnerId");
    t.bindField<&ExtractionProtocol::variantId>("variantId");
    t.bindField<&ExtractionProtocol::versionId>("versionId");
    t.bindField<&ExtractionProtocol::packageId>("packageId");
    t.bindField<&ExtractionProtocol::archiveFileName>("archiveFileName");
    t.bindField<&ExtractionProtocol::archiveFileSize>("archiveFileSize");
    // The binding order is set here and not by the struct, which declares `destPath` first.
    t.bindField<&ExtractionProtocol::archiveRootPath>("archiveRootPath");
    t.bindField<&ExtractionProtocol::destPath>("destPath");
    t.bindField<&ExtractionProtocol::filePaths>("filePaths");
    t.bindField<&ExtractionProtocol::dirPaths>("dirPaths");
  });
}

}  // namespace qeth::app::model
