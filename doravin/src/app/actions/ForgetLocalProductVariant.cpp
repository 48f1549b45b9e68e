/*
 * Returns the detail::unavailable result for this name; the context's entity keeps its components.
 */
#include "app/actions/ForgetLocalProductVariant.h"

#include "app/actions/detail/Unavailable.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> ForgetLocalProductVariant::operator()(fyrne::ActionContext&) const {
  return detail::unavailable("ForgetLocalProductVariant");
}

}  // namespace qeth::app::actions
