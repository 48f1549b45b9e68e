#pragma once

#include <string>

#include "fyrne/vfs/File.h"

namespace qeth::app::actions {

// Why a task cannot use `folder` (the folder products go below, the temporary folder or an
// installed product's folder), in plain words for the user: it does not exist, it is no folder,
// or it cannot be entered (by its owner's execute bit). Empty when it can be used.
std::string unusableFolderReason(const fyrne::vfs::File& folder);

// An existing directory that may be entered.
inline bool isUsableFolder(const fyrne::vfs::File& folder) { return unusableFolderReason(folder).empty(); }

}  // namespace qeth::app::actions
