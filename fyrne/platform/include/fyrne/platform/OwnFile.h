#pragma once

#include <string>
#include <string_view>

// Whether an entry that the program finds where it writes its own files can be trusted, and
// putting aside one that cannot. The entry itself is looked at: a link is never followed.
namespace fyrne::platform {

enum class EntryTrust {
  kMissing,     // nothing there
  kOwnFile,     // a regular file of this user's (the process's effective user)
  kLink,        // a symbolic link, wherever it points
  kDirectory,   // a directory
  kOthersFile,  // a regular file of another user's
  kSpecial,     // a device, pipe or socket
};

EntryTrust entryTrust(const std::string& path);

// What the entry is, in words for a log line ("a link", "another user's file").
std::string_view describeEntryTrust(EntryTrust trust);

// Moves the entry out of the way without following a link: a directory is renamed to a hidden
// sibling ".<name>.<random>.set-aside" (its content is not looked at), anything else is removed.
// Empty on success (also when nothing is there), else why it failed.
std::string setAsideEntry(const std::string& path);

}  // namespace fyrne::platform
