#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fyrne::gui::testing {

// Held by a test while it uses the X server's clipboard. The clipboard belongs to the server and
// CTest runs tests side by side on one server, so a test that sets, clears or reads it waits for
// the others: a file lock in the temporary folder, one per display, held until this object goes.
class XClipboardLock {
public:
  XClipboardLock() {
    const char* variable = std::getenv("DISPLAY");
    std::string display = variable != nullptr ? variable : "";
    for (char& c : display) {
      if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
        c = '_';
      }
    }
    const std::filesystem::path path = std::filesystem::temp_directory_path() / ("fyrne-tests-x-clipboard" + display + ".lock");
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    while (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~XClipboardLock() {
    if (m_fd >= 0) {
      ::close(m_fd);
    }
  }
  XClipboardLock(const XClipboardLock&) = delete;
  XClipboardLock& operator=(const XClipboardLock&) = delete;

private:
  int m_fd = -1;
};

}  // namespace fyrne::gui::testing
