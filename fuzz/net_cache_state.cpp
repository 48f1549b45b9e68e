// The HTTP disk cache's state file ".httpcache": JSON text read as the cache's snapshot, plain
// and without a document header, with missing fields kept at their defaults. The cache root's
// state, saved as the cache saves it, loads again and saves the same.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "ModuleTypes.h"
#include "WritesBack.h"
#include "fyrne/Serializer.h"
#include "fyrne/detail/ScratchStorage.h"
#include "fyrne/net/CacheConfiguration.h"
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
  // The cache finds its root as it loads the file: the top-level entity with the configuration.
  const auto cacheRoot = [](const fyrne::Storage& storage) {
    const fyrne::Result<fyrne::EntityId> root =
        storage.find(fyrne::EntityId{0}, fyrne::typeInfo<fyrne::net::CacheConfiguration>().id);
    return root ? std::optional<fyrne::EntityId>(*root) : std::nullopt;
  };
  if (auto loaded = state.loadSnapshot(*document, schema); loaded && cacheRoot(**loaded)) {
    fuzzing::checkSnapshotWritesBack(*loaded, state, schema, cacheRoot);
  }
  return 0;
}
