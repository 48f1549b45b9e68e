#include "app/actions/data/DoSaveUserTokens.h"

#include "app/actions/data/detail/DataFiles.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> DoSaveUserTokens::operator()(fyrne::ActionContext& context) const {
  return detail::saveTokensToDataFile(context);
}

}  // namespace qeth::app::actions
