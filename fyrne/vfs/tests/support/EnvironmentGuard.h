#pragma once

#include <stdlib.h>

#include <map>
#include <optional>
#include <string>

namespace fyrne::vfs::test {

// Sets and unsets environment variables for one test and restores every touched one after it.
class EnvironmentGuard {
public:
  EnvironmentGuard() = default;
  EnvironmentGuard(const EnvironmentGuard&) = delete;
  EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;
  ~EnvironmentGuard() {
    for (const auto& [name, value] : m_saved) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

  // Sets `name` to `value`, or unsets it when there is no value.
  void set(const std::string& name, const std::optional<std::string>& value) {
    if (!m_saved.count(name)) {
      const char* current = getenv(name.c_str());
      m_saved[name] = current ? std::optional<std::string>(current) : std::nullopt;
    }
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }

private:
  std::map<std::string, std::optional<std::string>> m_saved;
};

}  // namespace fyrne::vfs::test
