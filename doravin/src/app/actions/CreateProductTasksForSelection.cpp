#include "app/actions/CreateProductTasksForSelection.h"

#include "app/actions/detail/Unavailable.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> CreateProductTasksForSelection::operator()(fyrne::ActionContext&) const {
  return detail::unavailable("CreateProductTasksForSelection");
}

void CreateProductTasksForSelection::bindFields(fyrne::TypeBuilder<CreateProductTasksForSelection>& t) {
  t.bindField<&CreateProductTasksForSelection::taskKind>("taskKind");
  t.bindField<&CreateProductTasksForSelection::customContentPath>("customContentPath");
  t.bindField<&CreateProductTasksForSelection::folderStructure>("folderStructure");
  t.bindField<&CreateProductTasksForSelection::existingFilesPolicy>("existingFilesPolicy");
  t.bindField<&CreateProductTasksForSelection::removePreviousVersionFiles>("removePreviousVersionFiles");
  t.bindField<&CreateProductTasksForSelection::ignoreInsufficientSpace>("ignoreInsufficientSpace");
  t.bindField<&CreateProductTasksForSelection::ignoreDestinationNotEmpty>("ignoreDestinationNotEmpty");
  t.bindField<&CreateProductTasksForSelection::ignoreDifferentBundlePath>("ignoreDifferentBundlePath");
  t.bindField<&CreateProductTasksForSelection::ignoreDifferentUpdatePath>("ignoreDifferentUpdatePath");
  t.bindField<&CreateProductTasksForSelection::allowDefaults>("allowDefaults");
  t.bindField<&CreateProductTasksForSelection::doCreateTasks>("doCreateTasks");
}

}  // namespace qeth::app::actions
