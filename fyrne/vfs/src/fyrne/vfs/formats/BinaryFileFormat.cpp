#include "fyrne/vfs/formats/BinaryFileFormat.h"

#include <vector>

#include "fyrne/ActionContext.h"
#include "fyrne/Assert.h"
#include "fyrne/ComponentData.h"
#include "fyrne/RedactedUrl.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/core/BinaryData.h"
#include "fyrne/vfs/File.h"

namespace fyrne::vfs {
namespace {

constexpr std::size_t kChunkSize = 4096;

}  // namespace

const FileFormatInfo& BinaryFileFormat::info() {
  static const FileFormatInfo format{
      TypeSet{typeInfo<core::BinaryData>().id},
      TypeSet{typeInfo<core::BinaryData>().id},
      TypeSet{typeInfo<core::BinaryData>().id},
      "Binary data",
      "Just a blob of data",
      &BinaryFileFormat::load,
      &BinaryFileFormat::save,
  };
  return format;
}

Result<Nothing> BinaryFileFormat::load(ActionContext* context, ResourceHandle resource, const File& file,
                                       const TypeSet& types) {
  if (!file.exists()) {
    return Error("\"{}\" does not exist", redactedPath(file.path()));
  }
  if (!file.isFile()) {
    return Error("\"{}\" is not a file", redactedPath(file.path()));
  }
  FYRNE_ASSERT(types.has(typeInfo<core::BinaryData>().id), "typesToInclude.has(typeInfo<core::BinaryData>().id)");
  BinaryBlob bytes;
  // The sink's answer stops the read of a canceled action after the current chunk.
  Result<Nothing> read = file.readContent(
      [&bytes, context](std::span<const std::uint8_t> chunk) {
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
        return context == nullptr || context->shouldRun();
      },
      kChunkSize);
  if (!read) {
    return read.error();
  }
  Storage* storage = resource.storage();
  if (storage != nullptr && resource.isStorageAlive()) {
    static_cast<void>(storage->assignOrUpdate<core::BinaryData>(resource.entity(), core::BinaryData{std::move(bytes)}));
  }
  return Nothing{};
}

Result<Nothing> BinaryFileFormat::save(ActionContext* /*context*/, ResourceHandle resource, const File& file,
                                       const TypeSet& types, bool allowOverwrite) {
  FYRNE_ASSERT(types.has(typeInfo<core::BinaryData>().id), "typesToInclude.has(typeInfo<core::BinaryData>().id)");
  if (file.exists()) {
    if (!allowOverwrite) {
      return Error("File already exists, overwrite not permitted");
    }
    if (file.isWritable() && file.isDirectory()) {
      return Error("Can't overwrite existing directory with a file");
    }
    if (!file.isWritable()) {
      return Error("File is not writable");
    }
  }
  Storage* storage = resource.storage();
  if (storage == nullptr || !resource.isStorageAlive()) {
    return Error("Failed to get binary data to save");
  }
  Result<ComponentData<core::BinaryData>> data = storage->get<core::BinaryData>(resource.entity());
  if (!data || data->value() == nullptr) {
    return Error("Failed to get binary data to save");
  }
  File target = file;
  return target.write((*data)->content);
}

}  // namespace fyrne::vfs
