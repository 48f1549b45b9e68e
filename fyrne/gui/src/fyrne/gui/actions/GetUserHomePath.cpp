/*
 * Answers two actions with folders of the current file system, both through one helper that
 * differs only in the kind it asks for.
 */
#include "fyrne/gui/actions/GetUserHomePath.h"

#include <memory>

#include "fyrne/ActionContext.h"
#include "fyrne/gui/actions/GetUserDocumentsPath.h"
#include "fyrne/vfs/FileSystem.h"
#include "fyrne/vfs/actions/VfsActions.h"

namespace fyrne::gui::actions {
namespace {

Path systemFolder(ActionContext& context, vfs::SystemPathKind kind) {
  const std::shared_ptr<vfs::FileSystem> fileSystem = context.run(vfs::actions::GetFileSystem{});
  // Without a file system the caller gets an empty Path rather than an error, since these actions
  // return no Result.
  if (!fileSystem) {
    return {};
  }
  return fileSystem->getSystemPath(kind);
}

}  // namespace

Path GetUserHomePath::operator()(ActionContext& context) const {
  return systemFolder(context, vfs::SystemPathKind::kUserProfile);
}

Path GetUserDocumentsPath::operator()(ActionContext& context) const {
  return systemFolder(context, vfs::SystemPathKind::kDocuments);
}

}  // namespace fyrne::gui::actions
