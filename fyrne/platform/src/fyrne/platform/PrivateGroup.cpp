#include "fyrne/platform/PrivateGroup.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>
#include <utility>

#include "fyrne/platform/Mutex.h"

namespace fyrne::platform {
namespace {

struct TestDatabase {
  Mutex mutex{LockRank::kLeaf, "PrivateGroup test database"};
  std::optional<GroupDatabase> database;
};

TestDatabase& testDatabase() {
  static TestDatabase instance;
  return instance;
}

std::optional<GroupDatabase> testEntries() {
  TestDatabase& state = testDatabase();
  const std::lock_guard lock(state.mutex);
  return state.database;
}

// The user database is walked with its process-wide cursor: one walk at a time.
Mutex g_userWalkMutex{LockRank::kLeaf, "PrivateGroup user database walk"};

// Calls `lookup(buffer, size)` (a reentrant database call) with a buffer that grows while the
// call answers ERANGE; the call's own result code.
template <typename Lookup>
int withBuffer(Lookup&& lookup) {
  std::vector<char> buffer(4096);
  for (;;) {
    const int result = lookup(buffer.data(), buffer.size());
    if (result != ERANGE || buffer.size() >= (std::size_t{1} << 24)) {
      return result;
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::optional<gid_t> systemPrimaryGroup(uid_t id) {
  std::optional<gid_t> found;
  withBuffer([&](char* buffer, std::size_t size) {
    passwd entry{};
    passwd* result = nullptr;
    const int code = ::getpwuid_r(id, &entry, buffer, size, &result);
    if (code == 0 && result != nullptr) {
      found = result->pw_gid;
    }
    return code;
  });
  return found;
}

std::optional<uid_t> systemUserId(const std::string& name) {
  std::optional<uid_t> found;
  withBuffer([&](char* buffer, std::size_t size) {
    passwd entry{};
    passwd* result = nullptr;
    const int code = ::getpwnam_r(name.c_str(), &entry, buffer, size, &result);
    if (code == 0 && result != nullptr) {
      found = result->pw_uid;
    }
    return code;
  });
  return found;
}

std::optional<std::vector<std::string>> systemGroupMembers(gid_t id) {
  std::optional<std::vector<std::string>> found;
  withBuffer([&](char* buffer, std::size_t size) {
    group entry{};
    group* result = nullptr;
    const int code = ::getgrgid_r(id, &entry, buffer, size, &result);
    if (code == 0 && result != nullptr) {
      found.emplace();
      for (char** member = result->gr_mem; member != nullptr && *member != nullptr; ++member) {
        found->emplace_back(*member);
      }
    }
    return code;
  });
  return found;
}

// Whether a user other than `me` has `group` as primary group; true when the walk fails.
bool systemGroupIsAnothersPrimary(gid_t group, uid_t me) {
  const std::lock_guard lock(g_userWalkMutex);
  ::setpwent();
  bool another = false;
  std::vector<char> buffer(4096);
  for (;;) {
    passwd entry{};
    passwd* result = nullptr;
    const int code = ::getpwent_r(&entry, buffer.data(), buffer.size(), &result);
    if (code == ERANGE && buffer.size() < (std::size_t{1} << 24)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (code == ENOENT) {
      break;
    }
    if (code != 0 || result == nullptr) {
      another = true;
      break;
    }
    if (result->pw_gid == group && result->pw_uid != me) {
      another = true;
      break;
    }
  }
  ::endpwent();
  return another;
}

// The system's databases as the rule below reads them.
struct SystemDatabase {
  std::optional<gid_t> primaryGroupOf(uid_t id) const { return systemPrimaryGroup(id); }
  std::optional<uid_t> userIdOf(const std::string& name) const { return systemUserId(name); }
  std::optional<std::vector<std::string>> membersOf(gid_t group) const { return systemGroupMembers(group); }
  bool isAnothersPrimary(gid_t group, uid_t me) const { return systemGroupIsAnothersPrimary(group, me); }
};

// The entries a test gave, read as the system's are.
struct TestEntries {
  const GroupDatabase& database;

  std::optional<gid_t> primaryGroupOf(uid_t id) const {
    for (const GroupDatabase::User& user : database.users) {
      if (user.id == id) {
        return user.primaryGroup;
      }
    }
    return std::nullopt;
  }
  std::optional<uid_t> userIdOf(const std::string& name) const {
    for (const GroupDatabase::User& user : database.users) {
      if (user.name == name) {
        return user.id;
      }
    }
    return std::nullopt;
  }
  std::optional<std::vector<std::string>> membersOf(gid_t group) const {
    for (const GroupDatabase::Group& entry : database.groups) {
      if (entry.id == group) {
        return entry.members;
      }
    }
    return std::nullopt;
  }
  bool isAnothersPrimary(gid_t group, uid_t me) const {
    return std::any_of(database.users.begin(), database.users.end(),
                       [&](const GroupDatabase::User& user) { return user.primaryGroup == group && user.id != me; });
  }
};

// The rule, over either source: the user's primary group, listing no member but the user, and
// no other user's primary group.
template <typename Database>
bool privateIn(const Database& database, gid_t group, uid_t me) {
  if (database.primaryGroupOf(me) != group) {
    return false;
  }
  const std::optional<std::vector<std::string>> members = database.membersOf(group);
  if (!members) {
    return false;
  }
  for (const std::string& member : *members) {
    if (database.userIdOf(member) != me) {
      return false;
    }
  }
  return !database.isAnothersPrimary(group, me);
}

}  // namespace

bool isPrivateGroup(gid_t group) {
  const uid_t me = ::geteuid();
  if (const std::optional<GroupDatabase> entries = testEntries()) {
    return privateIn(TestEntries{*entries}, group, me);
  }
  return privateIn(SystemDatabase{}, group, me);
}

void setGroupDatabaseForTesting(GroupDatabase database) {
  TestDatabase& state = testDatabase();
  const std::lock_guard lock(state.mutex);
  state.database = std::move(database);
}

void clearGroupDatabaseForTesting() noexcept {
  TestDatabase& state = testDatabase();
  const std::lock_guard lock(state.mutex);
  state.database.reset();
}

}  // namespace fyrne::platform
