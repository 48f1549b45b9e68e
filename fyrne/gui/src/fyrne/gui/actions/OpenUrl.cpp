#include "fyrne/gui/actions/OpenUrl.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <optional>
#include <string_view>

#include "fyrne/ActionContext.h"
#include "fyrne/gui/UrlOpener.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/FileSystem.h"
#include "fyrne/vfs/actions/VfsActions.h"

namespace fyrne::gui::actions {
namespace {

// The scheme in lower case; empty when the text has none.
std::string schemeOf(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) {
    return {};
  }
  std::string scheme(url.substr(0, colon));
  const bool wellFormed = std::isalpha(static_cast<unsigned char>(scheme.front())) != 0 &&
                          std::all_of(scheme.begin(), scheme.end(), [](char c) {
                            return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
                          });
  if (!wellFormed) {
    return {};
  }
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  return scheme;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The local path of a "file://" address (an empty host or "localhost"), percent escapes
// decoded; none for another host, a broken escape or a backslash (written or escaped): the
// platform reads a backslash as part of a name, Path as a separator, so the folder checked would
// not be the entry the platform opens ("/\." would check the root).
std::optional<std::string> localPathOf(std::string_view url) {
  constexpr std::string_view kPrefix = "file://";
  std::string_view rest = url.substr(kPrefix.size());
  if (rest.starts_with("localhost/")) {
    rest.remove_prefix(std::string_view("localhost").size());
  }
  if (!rest.starts_with('/')) {
    return std::nullopt;
  }
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path.push_back(rest[i]);
      continue;
    }
    const int high = i + 2 < rest.size() ? hexDigit(rest[i + 1]) : -1;
    const int low = i + 2 < rest.size() ? hexDigit(rest[i + 2]) : -1;
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    path.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  if (path.find('\\') != std::string::npos) {
    return std::nullopt;
  }
  return path;
}

// Why the address may not go to the platform; none when it may. Web and mail addresses pass;
// a file address only when it names an existing folder, since the platform would run or open
// anything else with its handler.
std::optional<std::string_view> refusal(ActionContext& context, const std::string& url) {
  static constexpr std::array<std::string_view, 3> kPassed{"http", "https", "mailto"};
  const std::string scheme = schemeOf(url);
  if (std::find(kPassed.begin(), kPassed.end(), scheme) != kPassed.end()) {
    return std::nullopt;
  }
  if (scheme != "file" || !url.starts_with("file://")) {
    return "unsupported scheme";
  }
  const std::optional<std::string> local = localPathOf(url);
  if (!local) {
    return "not a folder";
  }
  const Path path(*local);
  const std::shared_ptr<vfs::FileSystem> fileSystem = context.run(vfs::actions::GetFileSystem{});
  if (!path.valid() || !fileSystem) {
    return "not a folder";
  }
  // The entry itself decides: a link is not followed to whatever it names now.
  const vfs::File entry = fileSystem->getFile(path);
  if (!entry.exists()) {
    return "no such folder";
  }
  if (entry.isLink()) {
    return "a link, not a folder";
  }
  if (!entry.isDirectory()) {
    return "not a folder";
  }
  return std::nullopt;
}

}  // namespace

Result<Nothing> OpenUrl::operator()(ActionContext& context) const {
  if (const std::optional<std::string_view> reason = refusal(context, url)) {
    return Error(fmt::format("Failed to open URL: {}", *reason));
  }
  if (Result<Nothing> opened = openUrlWithPlatform(url); !opened) {
    return Error(fmt::format("Failed to open URL: {}", opened.error().message()));
  }
  return Nothing{};
}

}  // namespace fyrne::gui::actions
