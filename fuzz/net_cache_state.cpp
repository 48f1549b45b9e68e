// The HTTP disk cache's state file ".httpcache": JSON text read as the cache's snapshot, plain
// and without a document header, with missing fields kept at their defaults.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ModuleTypes.h"
#include "fyrne/Serializer.h"
#include "fyrne/detail/ScratchStorage.h"
#include "fyrne/net/CacheStateSchema.h"
#include "fyrne/net/NetModule.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::bindModuleTypes("net", &fyrne::net::NetModule::bindTypes);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fyrne::detail::JsonSnapshotSchema schema = fyrne::net::makeCacheStateSchema();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto document = fyrne::Serializer::parseJson(text);
  if (!document) {
    return 0;
  }
  fyrne::Serializer state;
  state.missingFields = fyrne::Serializer::kIgnore;
  (void)state.loadSnapshot(*document, schema);
  return 0;
}
