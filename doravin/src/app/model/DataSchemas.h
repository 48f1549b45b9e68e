#pragma once

#include "fyrne/detail/JsonSnapshotSchema.h"

namespace qeth::app {

// The snapshot schema of the user data file "doravin.conf": the data root ("UserData") with the
// application data, the sign-in tokens, the settings and view states, and its local products
// ("UserItem") under "items". Built anew for each load or save.
fyrne::detail::JsonSnapshotSchema makeUserDataSchema();

// The snapshot schema of the partner data file "partner.conf": the data root ("PartnerData")
// with the application data, its partners ("Partner") under "items", and each partner's catalog
// entries ("PartnerItem") under "entities". Built anew for each load or save.
fyrne::detail::JsonSnapshotSchema makePartnerDataSchema();

}  // namespace qeth::app
