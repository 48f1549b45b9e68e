#include "app/actions/data/GetContentPath.h"

#include "app/actions/data/GetSystemDefaultContentPath.h"
#include "app/actions/data/detail/ConfiguredFolder.h"
#include "fyrne/TypeDb.h"

namespace qeth::app::actions {

fyrne::Path GetContentPath::operator()(fyrne::ActionContext& context) const {
  return detail::configuredFolder<&model::DownloadSettings::defaultContentPath, GetSystemDefaultContentPath>(
      context, allowFallback);
}

void GetContentPath::bindFields(fyrne::TypeBuilder<GetContentPath>& t) {
  t.bindField<&GetContentPath::allowFallback>("allowFallback");
}

}  // namespace qeth::app::actions
