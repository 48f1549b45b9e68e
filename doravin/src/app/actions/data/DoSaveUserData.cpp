#include "app/actions/data/DoSaveUserData.h"

#include "app/actions/data/detail/DataFiles.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> DoSaveUserData::operator()(fyrne::ActionContext& context) const {
  return detail::saveDataFile(context, {detail::kUserDataFileName, true, "App status not suitable for saving user data",
                                        "Failed to collect user data: {}"});
}

}  // namespace qeth::app::actions
