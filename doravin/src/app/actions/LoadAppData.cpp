#include "app/actions/LoadAppData.h"

#include "app/actions/detail/Unavailable.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> LoadAppData::operator()(fyrne::ActionContext&) const {
  return detail::unavailable("LoadAppData");
}

}  // namespace qeth::app::actions
