#include "app/actions/data/DoSavePartnerData.h"

#include "app/actions/data/detail/DataFiles.h"

namespace qeth::app::actions {

fyrne::Result<fyrne::Nothing> DoSavePartnerData::operator()(fyrne::ActionContext& context) const {
  return detail::saveDataFile(context,
                              {detail::kPartnerDataFileName, false, "App status not suitable for saving partner data",
                               "Failed to collect partner data: {}"});
}

}  // namespace qeth::app::actions
