#include "fyrne/platform/KeyFile.h"

#include <cassert>
#include <cstddef>

namespace fyrne::platform {
namespace {

// One line of the text: where it starts and ends (without its break), and where the next begins.
struct Line {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t next = 0;
};

Line lineAt(std::string_view text, std::size_t begin) {
  const std::size_t newline = text.find('\n', begin);
  Line line{begin, newline == std::string_view::npos ? text.size() : newline, 0};
  line.next = newline == std::string_view::npos ? text.size() : newline + 1;
  if (line.end > line.begin && text[line.end - 1] == '\r') {
    --line.end;
  }
  return line;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// The group name of a header line, nullopt for other lines.
std::optional<std::string_view> headerName(std::string_view line) {
  line = trimmed(line);
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') {
    return std::nullopt;
  }
  return line.substr(1, line.size() - 2);
}

struct Entry {
  std::string_view key;
  std::string_view value;
};

// The key and value of an entry line, nullopt for comments, blanks and lines without "=".
std::optional<Entry> entryOf(std::string_view line) {
  const std::string_view content = trimmed(line);
  if (content.empty() || content.front() == '#') {
    return std::nullopt;
  }
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view value = line.substr(equals + 1);
  while (!value.empty() && isBlank(value.front())) {
    value.remove_prefix(1);
  }
  return Entry{trimmed(line.substr(0, equals)), value};
}

// Where the first group `group` is: the line after its header, and the end of its last
// non-blank line (its header's end when it has none); nullopt without such a group.
struct GroupSpan {
  std::size_t firstLine = 0;
  std::size_t lastContentEnd = 0;
};

std::optional<GroupSpan> findGroup(std::string_view text, std::string_view group) {
  std::optional<GroupSpan> span;
  for (std::size_t at = 0; at < text.size();) {
    const Line line = lineAt(text, at);
    const std::string_view content = text.substr(line.begin, line.end - line.begin);
    if (const std::optional<std::string_view> name = headerName(content)) {
      if (span) {
        return span;
      }
      if (*name == group) {
        span = GroupSpan{line.next, line.next};
      }
    } else if (span && !trimmed(content).empty()) {
      span->lastContentEnd = line.next;
    }
    at = line.next;
  }
  return span;
}

struct FoundEntry {
  Line line;
  Entry entry;
};

// The first line of `key` in the group whose lines start at `firstLine`.
std::optional<FoundEntry> findEntry(std::string_view text, std::size_t firstLine, std::string_view key) {
  for (std::size_t at = firstLine; at < text.size();) {
    const Line line = lineAt(text, at);
    const std::string_view content = text.substr(line.begin, line.end - line.begin);
    if (headerName(content)) {
      break;
    }
    if (const std::optional<Entry> entry = entryOf(content); entry && entry->key == key) {
      return FoundEntry{line, *entry};
    }
    at = line.next;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> keyFileValue(std::string_view text, std::string_view group, std::string_view key) {
  const std::optional<GroupSpan> span = findGroup(text, group);
  if (!span) {
    return std::nullopt;
  }
  const std::optional<FoundEntry> found = findEntry(text, span->firstLine, key);
  return found ? std::optional<std::string>(found->entry.value) : std::nullopt;
}

std::string setKeyFileValue(std::string_view text, std::string_view group, std::string_view key,
                            std::string_view value) {
  assert(value.find('\n') == std::string_view::npos && value.find('\r') == std::string_view::npos);
  std::string line = std::string(key) + "=" + std::string(value);
  const std::optional<GroupSpan> span = findGroup(text, group);
  std::string result;
  if (!span) {
    result = text;
    if (!result.empty() && result.back() != '\n') {
      result.push_back('\n');
    }
    result += "[" + std::string(group) + "]\n" + line + "\n";
    return result;
  }
  if (const std::optional<FoundEntry> found = findEntry(text, span->firstLine, key)) {
    result.append(text.substr(0, found->line.begin)).append(line).append(text.substr(found->line.end));
    return result;
  }
  // The group's last line may be the text's last, without a break.
  const std::size_t insertAt = span->lastContentEnd;
  result.append(text.substr(0, insertAt));
  if (!result.empty() && result.back() != '\n') {
    result.push_back('\n');
  }
  result.append(line).append("\n").append(text.substr(insertAt));
  return result;
}

}  // namespace fyrne::platform
