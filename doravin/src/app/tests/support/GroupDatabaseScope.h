#pragma once

#include <unistd.h>

#include <utility>

#include "fyrne/platform/PrivateGroup.h"

namespace qeth::app::testing {

// The user and group databases that the folder checks read while the object lives: the user's
// group (the test process's) has another member, a user of id 65534, or (`privateGroup`) is the
// user's alone. The tests run as root, whose group has no other member on most machines.
class GroupDatabaseScope {
public:
  explicit GroupDatabaseScope(bool privateGroup = false) { set(privateGroup); }
  ~GroupDatabaseScope() { fyrne::platform::clearGroupDatabaseForTesting(); }

  void set(bool privateGroup) {
    fyrne::platform::GroupDatabase database;
    database.users = {{"me", ::geteuid(), ::getegid()}, {"someone", 65534, 65534}};
    database.groups = {{::getegid(), {}}};
    if (!privateGroup) {
      database.groups.front().members = {"me", "someone"};
    }
    fyrne::platform::setGroupDatabaseForTesting(std::move(database));
  }
  GroupDatabaseScope(const GroupDatabaseScope&) = delete;
  GroupDatabaseScope& operator=(const GroupDatabaseScope&) = delete;
};

}  // namespace qeth::app::testing
