#include "app/actions/DoFilterProductAssets.h"

#include "app/actions/detail/Unavailable.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> DoFilterProductAssets::operator()(fyrne::ActionContext&) const {
  return detail::unavailable("DoFilterProductAssets");
}

}  // namespace qeth::app::actions
