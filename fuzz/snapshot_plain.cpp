// Storage snapshots in the plain form: JSON text read into a scratch storage with a schema of
// declared archetypes, as the application's files declare theirs (top-level entities with a
// Record, their children and theirs with a Leaf; the universal schema reads no plain entities),
// hidden fields included and not, missing fields refused and kept at their defaults. What loads
// writes a snapshot that loads again and writes the same.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzRecords.h"
#include "WritesBack.h"
#include "fyrne/Serializer.h"
#include "fyrne/detail/JsonSnapshotSchema.h"
#include "fyrne/detail/ScratchStorage.h"

namespace {

fyrne::detail::JsonSnapshotSchema recordSchema() {
  fyrne::detail::JsonSnapshotSchema schema;
  auto& leaf = schema.addArchetype("leaf");
  leaf.requireComponent(fyrne::typeInfo<fuzzing::Leaf>().id);
  leaf.allowComponent(fyrne::typeInfo<fuzzing::Record>().id);
  leaf.childArchetype = "leaf";
  auto& record = schema.addArchetype("record");
  record.requireComponent(fyrne::typeInfo<fuzzing::Record>().id);
  record.allowComponent(fyrne::typeInfo<fuzzing::Leaf>().id);
  record.childArchetype = "leaf";
  schema.setRootArchetype(record);
  return schema;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::registerFuzzTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fyrne::detail::JsonSnapshotSchema schema = recordSchema();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto document = fyrne::Serializer::parseJson(text);
  if (!document) {
    return 0;
  }
  fyrne::Serializer strict;
  fyrne::Serializer lenient;
  lenient.missingFields = fyrne::Serializer::kIgnore;
  lenient.hiddenFields = fyrne::Serializer::kInclude;
  for (const fyrne::Serializer* plain : {&strict, &lenient}) {
    if (auto loaded = plain->loadSnapshot(*document, schema)) {
      fuzzing::checkSnapshotWritesBack(*loaded, *plain, schema, &fuzzing::wholeStorage);
    }
  }
  // The universal schema refuses plain entities; its reader must still survive them.
  (void)strict.loadSnapshot(*document, fyrne::Serializer::universalSchema());
  return 0;
}
