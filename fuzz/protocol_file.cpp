// The extraction protocol files as LoadExtractionProtocol reads them: a BSON document of the
// serializer's annotated form, which must hold one ExtractionProtocol.

#include <cstddef>
#include <cstdint>
#include <span>

#include "AppModuleTypes.h"
#include "app/actions/localproducts/LoadExtractionProtocol.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::bindAppTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)qeth::app::actions::readExtractionProtocol(std::span<const std::uint8_t>(data, size));
  return 0;
}
