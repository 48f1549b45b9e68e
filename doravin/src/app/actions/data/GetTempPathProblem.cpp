#include "app/actions/data/GetTempPathProblem.h"

#include "app/actions/data/GetTempPath.h"
#include "fyrne/ActionContext.h"
#include "fyrne/vfs/NativeFileSystem.h"

namespace qeth::app::actions {

std::string GetTempPathProblem::operator()(fyrne::ActionContext& context) const {
  const fyrne::Path folder = context.run(GetTempPathW{true});
  if (!folder.valid() || folder.empty()) {
    return "There is no folder for temporary files: pick one only you can change";
  }
  // The check of the one that plans a download's archives, which makes nothing.
  return fyrne::vfs::NativeFileSystem::instance()->privateFolderProblem(folder);
}

}  // namespace qeth::app::actions
