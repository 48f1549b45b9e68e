#include "app/actions/data/GetLogPath.h"

#include "fyrne/ActionContext.h"
#include "fyrne/Any.h"
#include "fyrne/gui/actions/GetAppSettingsPath.h"

namespace qeth::app::actions {

fyrne::Path GetLogPath::operator()(fyrne::ActionContext& context) const {
  // Run untyped: a failed look-up must not end the process. The action has no error result, so
  // a failure reads like an invalid settings folder.
  const fyrne::Result<fyrne::Any> settings =
      context.run(fyrne::Any(fyrne::gui::actions::GetAppSettingsPath{}), fyrne::EntityId{0});
  if (!settings) {
    return {};
  }
  const fyrne::Path* folder = settings->tryGet<fyrne::Path>();
  if (folder == nullptr || !folder->valid()) {
    return {};
  }
  return folder->append("logs");
}

}  // namespace qeth::app::actions
