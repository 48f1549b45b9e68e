/*
 * Yields the detail::unavailable result rather than an address, so callers must test it before
 * use.
 */
#include "app/actions/GetAssetPreviewUrl.h"

#include "app/actions/detail/Unavailable.h"

namespace qeth::app::actions {

fyrne::Result<std::string> GetAssetPreviewUrl::operator()(fyrne::ActionContext&) const {
  return detail::unavailable("GetAssetPreviewUrl");
}

}  // namespace qeth::app::actions
