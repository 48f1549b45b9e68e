#include "app/actions/DoFilterProductVariants.h"

#include "app/actions/detail/Unavailable.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> DoFilterProductVariants::operator()(fyrne::ActionContext&) const {
  return detail::unavailable("DoFilterProductVariants");
}

}  // namespace qeth::app::actions
