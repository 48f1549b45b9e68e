#include "app/actions/data/GetSystemDefaultTempPath.h"

#include "fyrne/vfs/NativeFileSystem.h"

namespace qeth::app::actions {

fyrne::Path GetSystemDefaultTempPath::operator()(fyrne::ActionContext&) const {
  return fyrne::vfs::NativeFileSystem::instance()->getSystemPath(fyrne::vfs::SystemPathKind::kTempDirectory);
}

}  // namespace qeth::app::actions
