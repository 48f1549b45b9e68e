#include "app/actions/CreateProductTask.h"

#include "app/actions/detail/Unavailable.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> CreateProductTask::operator()(fyrne::ActionContext&) const {
  return detail::unavailable("CreateProductTask");
}

void CreateProductTask::bindFields(fyrne::TypeBuilder<CreateProductTask>& t) {
  t.bindField<&CreateProductTask::taskKind>("taskKind");
  t.bindField<&CreateProductTask::customContentPath>("customContentPath");
  t.bindField<&CreateProductTask::folderStructure>("folderStructure");
  t.bindField<&CreateProductTask::existingFilesPolicy>("existingFilesPolicy");
  t.bindField<&CreateProductTask::version>("version");
  t.bindField<&CreateProductTask::removePreviousVersionFiles>("removePreviousVersionFiles");
  t.bindField<&CreateProductTask::ignoreInsufficientSpace>("ignoreInsufficientSpace");
  t.bindField<&CreateProductTask::ignoreDestinationNotEmpty>("ignoreDestinationNotEmpty");
  t.bindField<&CreateProductTask::ignoreDifferentBundlePath>("ignoreDifferentBundlePath");
  t.bindField<&CreateProductTask::allowDefaults>("allowDefaults");
  t.bindField<&CreateProductTask::doCreateTask>("doCreateTask");
}

}  // namespace qeth::app::actions
