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

std::optional<GroupDatabase::User> systemUser(uid_t id) {
  std::optional<GroupDatabase::User> found;
  withBuffer([&](char* buffer, std::size_t size) {
    passwd entry{};
    passwd* result = nullptr;
    const int code = ::getpwuid_r(id, &entry, buffer, size, &result);
    if (code == 0 && result != nullptr) {
      found = GroupDatabase::User{result->pw_name, result->pw_uid, result->pw_gid};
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

bool privateInSystem(gid_t group, uid_t me) {
  const std::optional<GroupDatabase::User> user = systemUser(me);
  if (!user || user->primaryGroup != group) {
    return false;
  }
  const std::optional<std::vector<std::string>> members = systemGroupMembers(group);
  if (!members) {
    return false;
  }
  for (const std::string& member : *members) {
    if (systemUserId(member) != me) {
      return false;
    }
  }
  return !systemGroupIsAnothersPrimary(group, me);
}

bool privateIn(const GroupDatabase& database, gid_t group, uid_t me) {
  const auto userNamed = [&](const std::string& name) {
    return std::find_if(database.users.begin(), database.users.end(),
                        [&](const GroupDatabase::User& user) { return user.name == name; });
  };
  const auto self = std::find_if(database.users.begin(), database.users.end(),
                                 [&](const GroupDatabase::User& user) { return user.id == me; });
  if (self == database.users.end() || self->primaryGroup != group) {
    return false;
  }
  const auto entry = std::find_if(database.groups.begin(), database.groups.end(),
                                  [&](const GroupDatabase::Group& candidate) { return candidate.id == group; });
  if (entry == database.groups.end()) {
    return false;
  }
  for (const std::string& member : entry->members) {
    if (const auto user = userNamed(member); user == database.users.end() || user->id != me) {
      return false;
    }
  }
  return std::none_of(database.users.begin(), database.users.end(), [&](const GroupDatabase::User& user) {
    return user.primaryGroup == group && user.id != me;
  });
}

}  // namespace

bool isPrivateGroup(gid_t group) {
  const uid_t me = ::geteuid();
  if (const std::optional<GroupDatabase> entries = testEntries()) {
    return privateIn(*entries, group, me);
  }
  return privateInSystem(group, me);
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
