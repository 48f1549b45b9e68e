#include "app/actions/data/GetTempPath.h"

#include "app/actions/data/GetSystemDefaultTempPath.h"
#include "app/actions/data/detail/ConfiguredFolder.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::actions {

fyrne::Path GetTempPathW::operator()(fyrne::ActionContext& context) const {
  return detail::configuredFolder<&model::DownloadSettings::defaultTempPath, GetSystemDefaultTempPath>(context,
                                                                                                       allowFallback);
}

void GetTempPathW::bindFields(fyrne::TypeBuilder<GetTempPathW>& t) {
  t.bindField<&GetTempPathW::allowFallback>("allowFallback");
}

}  // namespace qeth::app::actions
