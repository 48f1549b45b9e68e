#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Whether a group's permissions reach this user alone, as the user and group databases tell:
// systems that give each user a group of their own (and a umask of 002) make every new folder
// writable by that group, which gives no one else a way in. "This user" is the process's
// effective user.
namespace fyrne::platform {

// True when `group` is this user's private group: the user's primary group, no other user's
// primary group, and listing no member but this user. A group or user the databases do not know
// counts as shared.
bool isPrivateGroup(gid_t group);

// The entries isPrivateGroup reads in place of the system's databases, for tests.
struct GroupDatabase {
  struct User {
    std::string name;
    uid_t id = 0;
    gid_t primaryGroup = 0;
  };
  struct Group {
    gid_t id = 0;
    std::vector<std::string> members;  // user names
  };
  std::vector<User> users;
  std::vector<Group> groups;
};

// Test hook: isPrivateGroup reads `database` from now on.
void setGroupDatabaseForTesting(GroupDatabase database);

// Test hook: isPrivateGroup reads the system's databases again.
void clearGroupDatabaseForTesting() noexcept;

}  // namespace fyrne::platform
