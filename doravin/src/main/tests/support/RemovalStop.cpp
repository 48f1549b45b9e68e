// Loaded into the program (LD_PRELOAD) by the tests that kill it at a chosen point of its work:
// with QETH_STOP_AT_REMOVAL=<path> and QETH_STOP_AT_COUNT=<n> (1 when unset), the program stops
// itself (SIGSTOP) right before its n-th removal (remove, unlink, unlinkat, rmdir) of <path> or of
// anything below it. The test finds it stopped, looks at the disk and kills it with SIGKILL, so
// the kill lands at that point whatever the machine's speed. Without the variables it changes
// nothing.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

class StopPoint {
public:
  StopPoint() {
    const char* path = std::getenv("QETH_STOP_AT_REMOVAL");
    m_path = path != nullptr ? path : "";
    m_length = std::strlen(m_path);
    const char* count = std::getenv("QETH_STOP_AT_COUNT");
    m_count = count != nullptr ? std::atoll(count) : 1;
  }

  // Called before each removal of `path` (relative paths never match).
  void before(const char* path) {
    if (m_length == 0 || path == nullptr || std::strncmp(path, m_path, m_length) != 0 ||
        (path[m_length] != '\0' && path[m_length] != '/')) {
      return;
    }
    if (m_seen.fetch_add(1) + 1 == m_count) {
      raise(SIGSTOP);
    }
  }

private:
  const char* m_path;
  std::size_t m_length = 0;
  long long m_count = 1;
  std::atomic<long long> m_seen{0};
};

StopPoint& stopPoint() {
  static StopPoint point;
  return point;
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int remove(const char* path) noexcept {
  static const auto real = next<int (*)(const char*)>("remove");
  stopPoint().before(path);
  return real(path);
}

int unlink(const char* path) noexcept {
  static const auto real = next<int (*)(const char*)>("unlink");
  stopPoint().before(path);
  return real(path);
}

int rmdir(const char* path) noexcept {
  static const auto real = next<int (*)(const char*)>("rmdir");
  stopPoint().before(path);
  return real(path);
}

int unlinkat(int folder, const char* path, int flags) noexcept {
  static const auto real = next<int (*)(int, const char*, int)>("unlinkat");
  if (folder == AT_FDCWD || path[0] == '/') {
    stopPoint().before(path);
  }
  return real(folder, path, flags);
}

}  // extern "C"
