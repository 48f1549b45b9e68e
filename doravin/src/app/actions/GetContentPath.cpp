/*
 * Binds allowFallback by name and yields a default-constructed path whether or not it is set.
 */
#include "app/actions/GetContentPath.h"

#include "fyrne/TypeDb.h"

namespace qeth::app::actions {

fyrne::Path GetContentPath::operator()(fyrne::ActionContext&) const {
  return {};
}

void GetContentPath::bindFields(fyrne::TypeBuilder<GetContentPath>& t) {
  t.bindField<&GetContentPath::allowFallback>("allowFallback");
}

}  // namespace qeth::app::actions
