#include "app/actions/data/GetContentPathProblem.h"

#include "app/actions/data/GetContentPath.h"
#include "app/actions/tasks/UsableFolder.h"
#include "fyrne/ActionContext.h"
#include "fyrne/vfs/NativeFileSystem.h"

namespace qeth::app::actions {

std::string GetContentPathProblem::operator()(fyrne::ActionContext& context) const {
  const fyrne::Path folder = context.run(GetContentPath{true});
  if (!folder.valid() || folder.empty()) {
    return "There is no folder for products: pick one";
  }
  // The same check as the one that plans a download into the folder.
  return unusableFolderReason(fyrne::vfs::NativeFileSystem::instance()->getFile(folder));
}

}  // namespace qeth::app::actions
