#include "app/actions/DoSortProductVariants.h"

#include "app/actions/detail/Unavailable.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> DoSortProductVariants::operator()(fyrne::ActionContext&) const {
  return detail::unavailable("DoSortProductVariants");
}

}  // namespace qeth::app::actions
