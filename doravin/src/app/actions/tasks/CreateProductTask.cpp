/*
 * Takes one product through a ProductTaskFactory in a fixed order: gate, prepare, validate and, if
 * asked for, create. The first step that fails ends the run with its own error, so a task is
 * created only after validation has succeeded. The factory receives this action as its settings.
 */
#include "app/actions/tasks/CreateProductTask.h"

#include "app/actions/Util.h"
#include "app/actions/tasks/ProductTaskFactory.h"
#include "fyrne/ActionContext.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> CreateProductTask::operator()(fyrne::ActionContext& context) const {
  ProductTaskFactory factory(context, context.entity(), *this);
  // Only kUpdate asks for an updatable product; every other kind, the default kUnknown included,
  // is gated like a download.
  const ActionRequirement requirement = taskKind == ProductTaskKind::kUpdate ? ActionRequirement::kUpdatableProduct
                                                                             : ActionRequirement::kDownloadableProduct;
  if (auto gate = checkActionPreconditions(context, AppStatus::kOnline, requirement); !gate) {
    return gate.error();
  }
  if (auto prepared = factory.prepare(); !prepared) {
    return prepared.error();
  }
  if (auto validated = factory.validate(); !validated) {
    return validated.error();
  }
  // Both earlier steps have succeeded here, so a check run ends in success, while a creating run
  // returns whatever createTask reports.
  if (doCreateTask) {
    return factory.createTask();
  }
  return fyrne::Nothing{};
}

void CreateProductTask::bindFields(fyrne::TypeBuilder<CreateProductTask>& t) {
  // A new field needs its own line here to be settable by name.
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
