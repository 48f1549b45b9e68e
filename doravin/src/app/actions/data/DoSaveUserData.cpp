#include "app/actions/DoSaveUserData.h"

#include "app/actions/detail/DataFiles.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> DoSaveUserData::operator()(fyrne::ActionContext& context) const {
  return detail::saveDataFile(context, {detail::kUserDataFileName, true, "App status not suitable for saving user data",
                                        "Failed to collect user data: {}"});
}

}  // namespace qeth::app::actions
