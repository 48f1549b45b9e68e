/*
 * Running this reads and writes no partner data; it returns the detail::unavailable result.
 */
#include "app/actions/DoSavePartnerData.h"

#include "app/actions/detail/Unavailable.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> DoSavePartnerData::operator()(fyrne::ActionContext&) const {
  return detail::unavailable("DoSavePartnerData");
}

}  // namespace qeth::app::actions
