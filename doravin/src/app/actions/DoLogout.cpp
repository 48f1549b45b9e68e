#include "app/actions/DoLogout.h"

#include "app/actions/detail/Unavailable.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> DoLogout::operator()(fyrne::ActionContext&) const {
  return detail::unavailable("DoLogout");
}

}  // namespace qeth::app::actions
