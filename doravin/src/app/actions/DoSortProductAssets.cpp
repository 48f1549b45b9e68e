/*
 * Returns the detail::unavailable result for this name and leaves the sort positions as they are.
 */
#include "app/actions/DoSortProductAssets.h"

#include "app/actions/detail/Unavailable.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> DoSortProductAssets::operator()(fyrne::ActionContext&) const {
  return detail::unavailable("DoSortProductAssets");
}

}  // namespace qeth::app::actions
