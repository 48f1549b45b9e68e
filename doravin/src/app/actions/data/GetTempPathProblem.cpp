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
  // The same check as the one that plans a download's archives.
  const fyrne::Result<fyrne::Path> found = fyrne::vfs::NativeFileSystem::instance()->getPrivateFolder(folder);
  return found ? std::string() : std::string(found.error().message());
}

}  // namespace qeth::app::actions
