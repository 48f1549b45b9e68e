/*
 * The detail::unavailable result stands in the array's place, so callers must test it before
 * reading versions.
 */
#include "app/actions/GetAllAvailableVersions.h"

#include "app/actions/detail/Unavailable.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Array<model::AvailableProductVariantVersion>> GetAllAvailableVersions::operator()(
    fyrne::ActionContext&) const {
  return detail::unavailable("GetAllAvailableVersions");
}

}  // namespace qeth::app::actions
