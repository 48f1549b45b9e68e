/*
 * Returns the detail::unavailable result without looking at fileName, so no protocol is read from
 * disk.
 */
#include "app/actions/LoadExtractionProtocol.h"

#include "app/actions/detail/Unavailable.h"

namespace qeth::app::actions {

fyrne::Result<model::ExtractionProtocol> LoadExtractionProtocol::operator()(fyrne::ActionContext&) const {
  return detail::unavailable("LoadExtractionProtocol");
}

}  // namespace qeth::app::actions
