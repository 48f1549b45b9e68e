#pragma once

namespace qeth::app::model {

// Marks the data root when the user data file could not be loaded and the copy of the save
// before it was loaded instead: the newest changes may be lost, which the user is told.
struct UserDataFromBackupTag {};

}  // namespace qeth::app::model
