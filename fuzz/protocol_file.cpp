// The extraction protocol files as LoadExtractionProtocol reads them: a BSON document of the
// serializer's annotated form, which must hold one ExtractionProtocol.

#include <cstddef>
#include <cstdint>
#include <span>

#include "app/AppTypes.h"
#include "app/actions/LoadExtractionProtocol.h"
#include "cloud/model/CloudTypes.h"
#include "fyrne/TypeDb.h"
#include "fyrne/core/CoreModule.h"
#include "fyrne/detail/ModuleBinding.h"
#include "fyrne/net/NetModule.h"

namespace {
struct AppTag {};
struct CloudTag {};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fyrne::TypeDb& db = fyrne::TypeDb::instance();
  fyrne::detail::bindModuleTypes<fyrne::core::CoreModule>();
  fyrne::detail::bindModuleTypes<fyrne::net::NetModule>();
  db.bindModule<AppTag>("app", &qeth::app::registerAppTypes);
  db.bindModule<CloudTag>("cloud", &qeth::cloud::model::registerTypes);
  db.setFrozen(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)qeth::app::actions::readExtractionProtocol(std::span<const std::uint8_t>(data, size));
  return 0;
}
