#include "app/actions/data/GetSystemDefaultContentPath.h"

#include "fyrne/vfs/NativeFileSystem.h"

namespace qeth::app::actions {

fyrne::Path GetSystemDefaultContentPath::operator()(fyrne::ActionContext&) const {
  return fyrne::vfs::NativeFileSystem::instance()->getSystemPath(fyrne::vfs::SystemPathKind::kDocuments);
}

}  // namespace qeth::app::actions
