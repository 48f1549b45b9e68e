#include "app/actions/tasks/UsableFolder.h"

namespace qeth::app::actions {

std::string unusableFolderReason(const fyrne::vfs::File& folder) {
  const std::string shown(folder.path().text());
  if (!folder.exists()) {
    return "There is no folder " + shown;
  }
  if (!folder.isDirectory()) {
    return shown + " is not a folder";
  }
  if (!folder.isExecutable()) {
    return shown + " cannot be opened";
  }
  return {};
}

}  // namespace qeth::app::actions
