#include "fyrne/gui/actions/GetAppSettingsPath.h"

#include <fmt/format.h>

#include <optional>
#include <string>

#include "fyrne/ActionContext.h"
#include "fyrne/AppMetadata.h"
#include "fyrne/TypeDb.h"
#include "fyrne/vfs/FileSystem.h"
#include "fyrne/vfs/actions/VfsActions.h"

namespace fyrne::gui::actions {
namespace {

// A text of the application metadata; empty when missing or not a text.
std::string metadataText(std::uint32_t key) {
  const std::optional<Any> value = TypeDb::instance().rootMetaData().get(key);
  if (!value) {
    return {};
  }
  if (const auto* text = value->tryGet<std::string>()) {
    return *text;
  }
  return {};
}

}  // namespace

Path GetAppSettingsPath::operator()(ActionContext& context) const {
  const std::string creator = metadataText(kAppCreatorString);
  const std::string name = metadataText(kAppNameString);
  if (creator.empty() || name.empty()) {
    return {};
  }
  const std::shared_ptr<vfs::FileSystem> fileSystem = context.run(vfs::actions::GetFileSystem{});
  if (!fileSystem) {
    return {};
  }
  const Path base = fileSystem->getSystemPath(vfs::SystemPathKind::kLocalAppData);
  if (!base.valid()) {
    return {};
  }
  Path folder = base.append(fmt::format("{}/{}", creator, name));
  if (!folder.valid() || !folder.checkPortable()) {
    return {};
  }
  return folder;
}

}  // namespace fyrne::gui::actions
