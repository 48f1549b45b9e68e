#pragma once

#include <optional>
#include <string>
#include <string_view>

// The key files of the XDG specifications, desktop entries and mimeapps.list among them:
// "[Group]" header lines, "Key=Value" lines (blanks around "=" ignored) and "#" comments, lines
// ending with "\n" or "\r\n". Other programs write these files, so reading takes any text: lines
// it cannot read are skipped, a repeated group or key counts only the first time.
namespace fyrne::platform {

// The value of `key` in the first group named `group`; nullopt when there is none. The value
// is raw: string escapes are left as they are.
std::optional<std::string> keyFileValue(std::string_view text, std::string_view group, std::string_view key);

// `text` with `key` of the first group `group` set to `value` (which holds no line break):
// the key's first line replaced, else a line added after the group's last non-blank line, else
// the group added at the end. Every other line stays as it was.
std::string setKeyFileValue(std::string_view text, std::string_view group, std::string_view key,
                            std::string_view value);

}  // namespace fyrne::platform
