/*
 * Binds allowFallback by name and yields a default-constructed path without consulting the flag or
 * context.
 */
#include "app/actions/GetTempPath.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::actions {

fyrne::Path GetTempPathW::operator()(fyrne::ActionContext&) const {
  return {};
}

void GetTempPathW::bindFields(fyrne::TypeBuilder<GetTempPathW>& t) {
  t.bindField<&GetTempPathW::allowFallback>("allowFallback");
}

}  // namespace qeth::app::actions
