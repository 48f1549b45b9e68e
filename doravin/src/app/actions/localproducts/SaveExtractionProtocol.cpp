#include "app/actions/localproducts/SaveExtractionProtocol.h"

#include <fmt/format.h>

#include <memory>

#include "fyrne/ActionContext.h"
#include "fyrne/BinaryFormat.h"
#include "fyrne/Serializer.h"
#include "fyrne/gui/actions/GetAppSettingsPath.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/FileSystem.h"
#include "fyrne/vfs/actions/VfsActions.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Path> SaveExtractionProtocol::operator()(fyrne::ActionContext& context) const {
  const fyrne::Path settings = context.run(fyrne::gui::actions::GetAppSettingsPath{});
  if (!settings.valid()) {
    return fyrne::Error("App settings path is invalid or not available");
  }
  const fyrne::Path protocolBasePath = settings.append("protocol");
  const fyrne::Path protocolFilePath = protocolBasePath.append(
      model::makeExtractionProtocolFileName(protocol.variantId, protocol.packageId, isTemporary));
  if (!protocolFilePath.valid() || !protocolFilePath.isAbsolute() || !protocolFilePath.isChildOf(protocolBasePath)) {
    return fyrne::Error("Invalid protocol file name");
  }

  // The file is the annotated document of the record (the framework header and the record), as
  // BSON, with nothing around it.
  fyrne::Serializer serializer;
  serializer.mode = fyrne::Serializer::kAnnotated;
  auto document = serializer.toJson(fyrne::Any(protocol));
  if (!document) {
    return fyrne::Error(fmt::format("Failed to serialize extraction protocol: {}", document.error().message()));
  }
  auto bytes = fyrne::Serializer::encodeBinary(*document, fyrne::BinaryFormat::kBson);
  if (!bytes) {
    return fyrne::Error(fmt::format("Failed to serialize extraction protocol: {}", bytes.error().message()));
  }

  // The owner's alone, as every data file of the application: a protocol names the user's
  // products and where they are installed.
  const std::shared_ptr<fyrne::vfs::FileSystem> fileSystem = context.run(fyrne::vfs::actions::GetFileSystem{});
  fyrne::vfs::File directory = fileSystem->getFile(protocolBasePath);
  if (!directory.isDirectory()) {
    (void)directory.createDirectory(fyrne::vfs::WriteAccess::kOwnerOnly);
    directory.refreshAttributes();
    if (!directory.isDirectory()) {
      return fyrne::Error("Failed to create protocol directory");
    }
  }
  fyrne::vfs::File file = fileSystem->getFile(protocolFilePath);
  if (!file.exists()) {
    (void)file.createFile(fyrne::vfs::WriteAccess::kOwnerOnly);
  }
  // Written beside the target and moved over it: the file holds the old or the new protocol.
  if (auto written = file.write(*bytes, fyrne::vfs::WriteAccess::kOwnerOnly); !written) {
    return fyrne::Error(fmt::format("Failed to write file: {}", written.error().message()));
  }
  return protocolFilePath;
}

}  // namespace qeth::app::actions
