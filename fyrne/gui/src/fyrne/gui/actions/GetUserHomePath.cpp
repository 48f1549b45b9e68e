#include "fyrne/gui/actions/GetUserHomePath.h"

#include <memory>

#include "fyrne/ActionContext.h"
#include "fyrne/vfs/FileSystem.h"
#include "fyrne/vfs/actions/VfsActions.h"

namespace fyrne::gui::actions {

Path GetUserHomePath::operator()(ActionContext& context) const {
  const std::shared_ptr<vfs::FileSystem> fileSystem = context.run(vfs::actions::GetFileSystem{});
  if (!fileSystem) {
    return {};
  }
  return fileSystem->getSystemPath(vfs::SystemPathKind::kUserProfile);
}

}  // namespace fyrne::gui::actions
