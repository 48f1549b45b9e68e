#include "app/SettingsFolder.h"

#include <sys/stat.h>

#include <string>

#include "fyrne/Path.h"

namespace qeth::app {

void narrowSettingsFolder(const fyrne::Path& folder) {
  if (!folder.valid()) {
    return;
  }
  const std::string native(folder.text());
  struct stat status {};
  if (::stat(native.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || (status.st_mode & 077) == 0) {
    return;
  }
  (void)::chmod(native.c_str(), status.st_mode & 0700);
}

}  // namespace qeth::app
