#include "app/actions/data/SavePartnerData.h"

#include "app/actions/Util.h"
#include "app/actions/data/detail/SavingStatus.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> SavePartnerData::operator()(fyrne::ActionContext& context) const {
  if (!detail::allowsSaving(getAppStatus(context))) {
    return fyrne::Error("App status not suitable for saving partner data");
  }
  return fyrne::Nothing{};
}

}  // namespace qeth::app::actions
