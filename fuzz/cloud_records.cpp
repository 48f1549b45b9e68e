// Answers of the cloud API: JSON text read as the response reader reads it (internal data
// included, missing keys refused) into each record and record array that sign-in, the syncs,
// the asset browser, the download road and the telemetry upload receive. What reads writes a
// text that reads again and writes the same.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "WritesBack.h"
#include "fyrne/Array.h"
#include "fyrne/CoreTypes.h"
#include "fyrne/Serializer.h"
#include "fyrne/TypeDb.h"
#include "fyrne/audio/AudioTypes.h"

#include "cloud/model/AuthData.h"
#include "cloud/model/ClientDetails.h"
#include "cloud/model/CloudTypes.h"
#include "cloud/model/Partner.h"
#include "cloud/model/ProductGroup.h"
#include "cloud/model/QvApiError.h"
#include "cloud/model/QvAudioAssetsWithPagination.h"
#include "cloud/model/QvConnectInfo.h"
#include "cloud/model/QvDownload.h"
#include "cloud/model/QvPackageFile.h"
#include "cloud/model/QvPackagesWithPagination.h"
#include "cloud/model/QvProductVariantsDetailsWithPagination.h"
#include "cloud/model/QvProductVariantsIdsWithPagination.h"
#include "cloud/model/TelemetryLogItem.h"
#include "cloud/model/TelemetryMetricItem.h"
#include "cloud/model/User.h"

namespace model = qeth::cloud::model;

namespace {
struct CoreTag {};
struct CloudTag {};
struct AudioTag {};
}  // namespace

// The program's order: the core, the cloud records, the audio records (which the asset pages
// hold), then the freeze.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fyrne::TypeDb& db = fyrne::TypeDb::instance();
  db.bindModule<CoreTag>("core", [](fyrne::TypeDb&) { fyrne::core::registerTypes(); });
  db.bindModule<CloudTag>("cloud", [](fyrne::TypeDb& types) {
    model::registerTypes(types);
    // The requests name these arrays before the freeze.
    fyrne::typeInfo<fyrne::Array<model::QvPackageFile>>();
    fyrne::typeInfo<fyrne::Array<model::TelemetryLogItem>>();
    fyrne::typeInfo<fyrne::Array<model::TelemetryMetricItem>>();
  });
  db.bindModule<AudioTag>("audio", &fyrne::audio::registerTypes);
  db.setFrozen(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const fyrne::TypeInfo* types[] = {
      &fyrne::typeInfo<model::AuthData>(),
      &fyrne::typeInfo<model::QvApiError>(),
      &fyrne::typeInfo<model::ClientDetails>(),
      &fyrne::typeInfo<model::User>(),
      &fyrne::typeInfo<fyrne::Array<model::Partner>>(),
      &fyrne::typeInfo<fyrne::Array<model::ProductGroup>>(),
      &fyrne::typeInfo<model::QvProductVariantsDetailsWithPagination>(),
      &fyrne::typeInfo<model::QvProductVariantsIdsWithPagination>(),
      &fyrne::typeInfo<model::QvAudioAssetsWithPagination>(),
      &fyrne::typeInfo<model::QvDownload>(),
      &fyrne::typeInfo<model::QvConnectInfo>(),
      &fyrne::typeInfo<model::QvPackagesWithPagination>(),
      &fyrne::typeInfo<fyrne::Array<model::QvPackageFile>>(),
      &fyrne::typeInfo<fyrne::Array<model::TelemetryLogItem>>(),
      &fyrne::typeInfo<fyrne::Array<model::TelemetryMetricItem>>(),
  };
  for (const fyrne::TypeInfo* type : types) {
    if (auto value = fyrne::Serializer::valueFromText(text, *type, true)) {
      fuzzing::checkPlainTextWritesBack(*value, *type, true);
    }
  }
  return 0;
}
