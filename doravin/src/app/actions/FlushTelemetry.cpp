/*
 * Returns the detail::unavailable result for this name; nothing is sent or cleared here.
 */
#include "app/actions/FlushTelemetry.h"

#include "app/actions/detail/Unavailable.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> FlushTelemetry::operator()(fyrne::ActionContext&) const {
  return detail::unavailable("FlushTelemetry");
}

}  // namespace qeth::app::actions
