#pragma once

#include "app/actions/Util.h"
#include "app/model/DownloadSettings.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Path.h"
#include "fyrne/Storage.h"

namespace qeth::app::actions::detail {

// A folder of the DownloadSettings of the action's entity (the data root when the action has none):
// the configured path, or with `allowFallback` the system default (run as the action
// `SystemDefault`) when that path is missing, invalid or empty. A missing component or field counts
// as an invalid path.
template <auto Member, typename SystemDefault>
fyrne::Path configuredFolder(fyrne::ActionContext& context, bool allowFallback) {
  const fyrne::EntityId entity = context.entityId() != fyrne::EntityId{0} ? context.entityId() : getAppEntity(context);
  fyrne::Path configured;
  if (fyrne::Result<fyrne::Path> read = context.storage()->getField<Member>(entity)) {
    configured = std::move(*read);
  }
  if (allowFallback && (!configured.valid() || configured.empty())) {
    return context.run(SystemDefault{});
  }
  return configured;
}

}  // namespace qeth::app::actions::detail
