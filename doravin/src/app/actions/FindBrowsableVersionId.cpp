/*
 * Yields the version id 0 whatever entity the context names.
 */
#include "app/actions/FindBrowsableVersionId.h"

namespace qeth::app::actions {

long long FindBrowsableVersionId::operator()(fyrne::ActionContext&) const {
  return 0;
}

}  // namespace qeth::app::actions
