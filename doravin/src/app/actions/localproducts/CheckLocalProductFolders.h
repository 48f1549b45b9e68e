#pragma once

#include "app/model/LocalProductVariant.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/fwd.h"

namespace fyrne {
class Storage;
}  // namespace fyrne

namespace qeth::app::actions {

// Looks whether the install folder of the context's local product, or of each local product
// below the context's entity (the data root), still exists, and tags those whose folder is gone
// with ProductFolderMissingTag. Only the folder's existence is asked, so the check is cheap
// enough whenever a list is shown.
struct CheckLocalProductFolders {
  fyrne::Result<fyrne::Nothing> operator()(fyrne::ActionContext& context) const;
};

// Gives `entity` ProductFolderMissingTag when `local` is a complete installation whose folder
// is not a directory, and takes it away otherwise (also without `local`). Writes only a change.
void updateFolderMissingTag(fyrne::Storage& storage, fyrne::EntityId entity, const model::LocalProductVariant* local);

}  // namespace qeth::app::actions
