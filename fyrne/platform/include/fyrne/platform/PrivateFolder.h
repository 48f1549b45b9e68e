#pragma once

#include <string>

// A folder of this user's that no one else can enter or change, for files that must not be
// trusted from a folder others can write (the system's temporary folder, a shared one the user
// picked). "This user" is the process's effective user.
namespace fyrne::platform {

// The private folder of one shared folder, or why there is none.
struct PrivateFolder {
  std::string path;     // empty when there is none
  std::string problem;  // why there is none, in plain words
};

// Whether someone other than this user can put or replace entries in `folder` (links
// followed): it belongs to another user, or another user can reach it and its group or others
// may write it. A group is no one else when it is the user's private group (PrivateGroup.h) and
// no ACL names anyone else; a folder is out of others' reach below a folder of this user's
// that no one else may enter. A folder that cannot be read counts as shared.
bool othersCanWrite(const std::string& folder);

// Why someone other than this user or root could rename or replace an entry on the way to the
// directory `folder`, in plain words that say what to do; empty when no one can. The path is
// walked name by name as the system follows it, a link's target from where the link lies, so
// every directory and link that takes part in finding the folder is judged: each belongs to
// this user or root, and a directory that another user can reach and write has the sticky bit.
// Nothing on the way can then be swapped after the check. A sticky folder others may write
// passes: only what is below it needs a private folder.
std::string renameProblem(const std::string& folder);

// "<folder>/fyrne-<user id>": created with mode 0700 when missing, and used only when it is a
// directory (not a link) that this user owns and no one else can rename the way to it; one of
// this user's with a wider mode is narrowed to 0700. None when `folder` is empty or the entry
// there is anything else.
PrivateFolder privateFolderIn(const std::string& folder);

// `folder` itself when only this user can write it, else its private folder; none when others
// can rename the way to it.
PrivateFolder privateFolderFor(const std::string& folder);

// Why privateFolderFor(folder) would give none, in the same words; empty when it would give
// one. Makes and narrows nothing: a missing private folder counts as one it could make.
std::string privateFolderProblem(const std::string& folder);

// The user's own temporary folder: the private folder in the user's cache folder (made 0700
// when missing), where no other user can take the name first; else the one in the system's
// temporary folder.
PrivateFolder ownTemporaryFolder();

}  // namespace fyrne::platform
