// The earlier application's products cache: header text, then a tree of nodes with typed values
// and named children, read through a memory stream into the generic value tree.

#include <cstddef>
#include <cstdint>
#include <span>

#include "AppModuleTypes.h"
#include "support/LegacyFileChecks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::bindAppTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qeth::app::testing::legacy_checks::checkProductsCache(std::span(data, size));
  return 0;
}
