// The user and partner data files as the start-up reads them: MessagePack or JSON text loaded
// with each file's schema, pruned, its root found, and the user data's items brought into shape.
// MessagePack read without building the document must load exactly what the document loads.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <variant>

#include "AppModuleTypes.h"
#include "app/actions/data/detail/DataFiles.h"
#include "app/model/DataSchemas.h"
#include "fyrne/BinaryFormat.h"
#include "fyrne/Serializer.h"

namespace {

// The loaded storage as text, or the error.
std::string outcome(const fyrne::Result<std::unique_ptr<fyrne::detail::ScratchStorage>>& loaded) {
  if (!loaded) {
    return "error: " + std::string(loaded.error().message());
  }
  auto text = fyrne::Serializer::storageToText(**loaded);
  return text ? *text : "unwritable: " + std::string(text.error().message());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::bindAppTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace detail = qeth::app::actions::detail;
  static const fyrne::detail::JsonSnapshotSchema user = qeth::app::makeUserDataSchema();
  static const fyrne::detail::JsonSnapshotSchema partner = qeth::app::makePartnerDataSchema();
  const std::span<const std::uint8_t> content(data, size);
  auto read = detail::readDataFile(content, user);
  if (auto* loaded = std::get_if<detail::LoadedDataFile>(&read)) {
    detail::fixUpItems(*loaded->storage, loaded->root);
  }
  (void)detail::readDataFile(content, partner);

  if (auto document = fyrne::Serializer::decodeBinary(content, fyrne::BinaryFormat::kMessagePack)) {
    fyrne::Serializer reader;
    reader.missingFields = fyrne::Serializer::kIgnore;
    for (const fyrne::detail::JsonSnapshotSchema* schema : {&user, &partner}) {
      if (outcome(reader.loadSnapshot(content, *schema)) != outcome(reader.loadSnapshot(*document, *schema))) {
        std::abort();
      }
    }
  }
  return 0;
}
