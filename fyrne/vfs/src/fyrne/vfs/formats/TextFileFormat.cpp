#include "fyrne/vfs/formats/TextFileFormat.h"

#include <string>

#include "fyrne/ActionContext.h"
#include "fyrne/Assert.h"
#include "fyrne/ComponentData.h"
#include "fyrne/RedactedUrl.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/core/ResourceText.h"
#include "fyrne/core/TextData.h"
#include "fyrne/vfs/File.h"

namespace fyrne::vfs {

const FileFormatInfo& TextFileFormat::info() {
  static const FileFormatInfo format{
      TypeSet{typeInfo<core::TextData>().id, typeInfo<std::string>().id},
      TypeSet{typeInfo<core::TextData>().id},
      TypeSet{typeInfo<core::TextData>().id},
      "Text File",
      "Plain text file format",
      &TextFileFormat::load,
      &TextFileFormat::save,
  };
  return format;
}

Result<Nothing> TextFileFormat::load(ActionContext* /*context*/, ResourceHandle resource, const File& file,
                                     const TypeSet& types) {
  if (!file.exists()) {
    return Error("\"{}\" does not exist", redactedPath(file.path()));
  }
  if (!file.isReadable()) {
    return Error("\"{}\" is not a readable", redactedPath(file.path()));
  }
  if (!file.isFile()) {
    return Error("\"{}\" is not a file", redactedPath(file.path()));
  }
  Result<std::string> text = file.readContentAsString();
  if (!text) {
    return text.error();
  }
  Storage* storage = resource.storage();
  if (storage == nullptr || !resource.isStorageAlive()) {
    return Nothing{};
  }
  if (types.has(typeInfo<core::TextData>().id)) {
    static_cast<void>(storage->assignOrUpdate<core::TextData>(resource.entity(), core::TextData{std::move(*text)}));
  } else if (types.has(typeInfo<std::string>().id)) {
    static_cast<void>(storage->assignOrUpdate<std::string>(resource.entity(), std::move(*text)));
  }
  return Nothing{};
}

Result<Nothing> TextFileFormat::save(ActionContext* /*context*/, ResourceHandle resource, const File& file,
                                     const TypeSet& types, bool allowOverwrite) {
  FYRNE_ASSERT(types.has(typeInfo<core::TextData>().id), "typesToInclude.has(typeInfo<core::TextData>().id)");
  if (file.exists()) {
    if (!allowOverwrite) {
      return Error("File already exists, overwrite not permitted");
    }
    if (!file.isWritable()) {
      return Error("File is not writable");
    }
    if (file.isDirectory()) {
      return Error("Can't overwrite existing directory with a file");
    }
  }
  Result<ComponentData<core::TextData>> text = core::resourceText(resource);
  if (!text || text->value() == nullptr) {
    return Error("Failed to get text data to save from resource");
  }
  const std::string& content = (*text)->content;
  File target = file;
  return target.write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
}

}  // namespace fyrne::vfs
