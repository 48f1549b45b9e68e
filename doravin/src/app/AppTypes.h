#pragma once

#include "fyrne/fwd.h"

namespace qeth::app {

// Registers the application's enums, records, tags, event and actions in their fixed order, then
// its GUI vocabulary (gui::registerAppGuiTypes), while the module "app" is bound: type ids hash
// the module's name, and stored data and scripts know the types by the registered names. The
// module "gui" must be bound before. A second run registers nothing again.
void registerAppTypes(fyrne::TypeDb& db);

// Sets the application metadata that names the per-user settings folder: the maker
// (fyrne::kAppCreatorString) and the application name (fyrne::kAppNameString).
void setAppMetadata(fyrne::Attributes& group);

}  // namespace qeth::app
