/*
 * Binds the base path and folder structure by name, and yields a default-constructed path whatever
 * these two fields hold.
 */
#include "app/actions/GetCombinedInstallPath.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::actions {

fyrne::Path GetCombinedInstallPath::operator()(fyrne::ActionContext&) const {
  return {};
}

void GetCombinedInstallPath::bindFields(fyrne::TypeBuilder<GetCombinedInstallPath>& t) {
  t.bindField<&GetCombinedInstallPath::basePath>("basePath");
  t.bindField<&GetCombinedInstallPath::folderStructure>("folderStructure");
}

}  // namespace qeth::app::actions
