#include "app/actions/data/SaveUserData.h"

#include "app/actions/Util.h"
#include "app/actions/data/detail/SavingStatus.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> SaveUserData::operator()(fyrne::ActionContext& context) const {
  if (!detail::allowsSaving(getAppStatus(context))) {
    return fyrne::Error("App status not suitable for saving user data");
  }
  return fyrne::Nothing{};
}

}  // namespace qeth::app::actions
