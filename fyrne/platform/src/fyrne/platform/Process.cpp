#include "fyrne/platform/Process.h"

#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <charconv>
#include <climits>
#include <optional>

namespace fyrne {
namespace {

std::optional<unsigned long> takeNumber(std::string_view& text) {
  unsigned long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{}) {
    return std::nullopt;
  }
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

}  // namespace

std::string getOsVersionString() noexcept {
  try {
    utsname names{};
    if (uname(&names) != 0) {
      return {};
    }
    return platform::osVersionFromRelease(names.release);
  } catch (...) {
    return {};
  }
}

namespace platform {

std::string osVersionFromRelease(std::string_view release) {
  auto major = takeNumber(release);
  if (!major || release.empty() || release.front() != '.') {
    return {};
  }
  release.remove_prefix(1);
  auto minor = takeNumber(release);
  if (!minor) {
    return {};
  }
  unsigned long build = 0;
  if (!release.empty() && release.front() == '.') {
    release.remove_prefix(1);
    build = takeNumber(release).value_or(0);
  }
  return std::to_string(*major) + "." + std::to_string(*minor) + "_" + std::to_string(build);
}

std::string executablePath() {
  std::string buffer(PATH_MAX, '\0');
  ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length <= 0) {
    return {};
  }
  buffer.resize(static_cast<std::size_t>(length));
  return buffer;
}

std::uint32_t currentThreadId() noexcept {
  return static_cast<std::uint32_t>(syscall(SYS_gettid));
}

}  // namespace platform
}  // namespace fyrne
