/*
 * Returns the detail::unavailable result for this name; no tags are added or removed here.
 */
#include "app/actions/UpdateLocalProductTags.h"

#include "app/actions/detail/Unavailable.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> UpdateLocalProductTags::operator()(fyrne::ActionContext&) const {
  return detail::unavailable("UpdateLocalProductTags");
}

}  // namespace qeth::app::actions
