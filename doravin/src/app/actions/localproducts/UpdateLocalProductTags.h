#pragma once

#include "fyrne/Identifiers.h"
#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace fyrne {
class Storage;
}  // namespace fyrne

namespace qeth::app::actions {

// Brings the installed, update-available and folder-missing tags of the context's product up to
// date.
struct UpdateLocalProductTags {
  fyrne::Result<fyrne::Nothing> operator()(fyrne::ActionContext& context) const;
};

// The same for `entity` of `storage`, which exists, without an action run: for many products at
// once.
void updateLocalProductTags(fyrne::Storage& storage, fyrne::EntityId entity);

}  // namespace qeth::app::actions
