/*
 * Yields the detail::unavailable result in place of a path; no protocol file is written.
 */
#include "app/actions/SaveExtractionProtocol.h"

#include "app/actions/detail/Unavailable.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Path> SaveExtractionProtocol::operator()(fyrne::ActionContext&) const {
  return detail::unavailable("SaveExtractionProtocol");
}

}  // namespace qeth::app::actions
