#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The files through which programs register with the user's desktop (desktop entries,
// mimeapps.list) and the desktop's helper programs that index them: the POSIX stand-in for the
// registry keys a Windows program writes.
namespace fyrne::platform {

// The whole file, or nullopt when it cannot be read or is larger than `maxBytes`.
std::optional<std::string> readTextFile(const std::string& path, std::size_t maxBytes = std::size_t{1} << 20);

// Writes `text` to a temporary file beside `path` and renames it into place (mode 0644), so a
// reader sees the old or the new file whole. Missing folders are created for the user alone
// (0700). False on any failure, leaving no temporary file.
bool replaceTextFile(const std::string& path, std::string_view text);

// Starts `arguments[0]`, found on PATH, with the argument vector (no shell), and waits at most
// `limit` for it; one that takes longer is killed. Whether it ran and exited with 0.
bool runProgram(const std::vector<std::string>& arguments, std::chrono::milliseconds limit);

}  // namespace fyrne::platform
