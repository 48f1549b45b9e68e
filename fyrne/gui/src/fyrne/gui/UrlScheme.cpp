#include "fyrne/gui/UrlScheme.h"

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "fyrne/platform/DesktopFiles.h"
#include "fyrne/platform/KeyFile.h"
#include "fyrne/platform/UserFolders.h"

namespace fyrne::gui {
namespace {

constexpr std::string_view kEntryGroup = "Desktop Entry";
constexpr std::string_view kDefaultsGroup = "Default Applications";
// How long a helper program may take; registration goes on without it.
constexpr std::chrono::seconds kHelperLimit{5};

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A letter, then letters, digits, "+", "-" or ".".
bool isValidScheme(std::string_view scheme) {
  if (scheme.empty() || !isAsciiLetter(scheme.front())) {
    return false;
  }
  for (const char c : scheme) {
    if (!isAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') {
      return false;
    }
  }
  return true;
}

// Schemes are case-insensitive; file names and MIME types use the lower case.
std::string lowerCase(std::string_view scheme) {
  std::string lower(scheme);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return lower;
}

// The Exec value that starts `executable` with the URL: the path in double quotes with '"',
// '`', '$' and '\' escaped, '%' doubled, then every backslash doubled once more by the rule of
// string values. Nullopt for a path with a control character, which no Exec line can carry.
std::optional<std::string> execValue(std::string_view executable) {
  std::string argument = "\"";
  for (const char c : executable) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code == 0x7F) {
      return std::nullopt;
    }
    if (c == '"' || c == '`' || c == '$' || c == '\\') {
      argument.push_back('\\');
    } else if (c == '%') {
      argument.push_back('%');
    }
    argument.push_back(c);
  }
  argument += "\" %u";
  std::string value;
  for (const char c : argument) {
    value.push_back(c);
    if (c == '\\') {
      value.push_back('\\');
    }
  }
  return value;
}

using Keys = std::array<std::pair<std::string_view, std::string>, 6>;

// What registers the scheme: the entry's file name, its MIME type and its keys in file order.
struct Registration {
  std::string fileName;
  std::string mimeType;
  Keys keys;
};

std::optional<Registration> registrationFor(std::string_view scheme, const Path& executable) {
  if (!isValidScheme(scheme) || !executable.valid() || !executable.isAbsolute() || executable.fileName().empty()) {
    return std::nullopt;
  }
  std::optional<std::string> exec = execValue(executable.text());
  if (!exec) {
    return std::nullopt;
  }
  const std::string lower = lowerCase(scheme);
  std::string mimeType = "x-scheme-handler/" + lower;
  Keys keys{{{"Type", "Application"},
             {"Name", "URL:" + std::string(scheme)},
             {"Exec", std::move(*exec)},
             {"MimeType", mimeType + ";"},
             {"NoDisplay", "true"},
             {"Terminal", "false"}}};
  return Registration{lower + ".desktop", std::move(mimeType), std::move(keys)};
}

std::string joined(const std::string& folder, std::string_view name) {
  return folder.empty() ? std::string() : folder + "/" + std::string(name);
}

std::string userApplicationsFolder() { return joined(platform::localAppDataDirectory(), "applications"); }

std::string mimeAppsFile() { return joined(platform::userConfigDirectory(), "mimeapps.list"); }

bool entryMatches(const std::string& path, const Registration& registration) {
  const std::optional<std::string> text = platform::readTextFile(path);
  if (!text) {
    return false;
  }
  for (const auto& [key, value] : registration.keys) {
    if (platform::keyFileValue(*text, kEntryGroup, key) != value) {
      return false;
    }
  }
  return true;
}

// Whether the first handler the text of mimeapps.list lists for the MIME type is the entry.
bool isDefaultHandler(const std::optional<std::string>& text, const Registration& registration) {
  if (!text) {
    return false;
  }
  const std::optional<std::string> handlers = platform::keyFileValue(*text, kDefaultsGroup, registration.mimeType);
  return handlers && std::string_view(*handlers).substr(0, handlers->find(';')) == registration.fileName;
}

std::string entryText(const Registration& registration) {
  std::string text = "[" + std::string(kEntryGroup) + "]\n";
  for (const auto& [key, value] : registration.keys) {
    text.append(key).append("=").append(value).append("\n");
  }
  return text;
}

}  // namespace

bool isUrlSchemeRegistered(UrlSchemeRoot root, std::string_view scheme, const Path& executable) {
  const std::optional<Registration> registration = registrationFor(scheme, executable);
  if (!registration) {
    return false;
  }
  if (root == UrlSchemeRoot::kCurrentUser) {
    const std::string folder = userApplicationsFolder();
    return !folder.empty() && entryMatches(joined(folder, registration->fileName), *registration) &&
           isDefaultHandler(platform::readTextFile(mimeAppsFile()), *registration);
  }
  for (const std::string& data : platform::systemDataDirectories()) {
    if (entryMatches(data + "/applications/" + registration->fileName, *registration)) {
      return true;
    }
  }
  return false;
}

bool registerUrlScheme(std::string_view scheme, const Path& executable) {
  const std::optional<Registration> registration = registrationFor(scheme, executable);
  const std::string folder = userApplicationsFolder();
  const std::string mimeApps = mimeAppsFile();
  if (!registration || folder.empty() || mimeApps.empty()) {
    return false;
  }
  // Each part is written, and its helper run, only when it differs from what would be written:
  // the helpers cost a start tens of milliseconds and index nothing new for an unchanged file.
  const std::string entry = joined(folder, registration->fileName);
  const bool entryChanged = !entryMatches(entry, *registration);
  if (entryChanged && !platform::replaceTextFile(entry, entryText(*registration))) {
    return false;
  }
  const std::optional<std::string> choices = platform::readTextFile(mimeApps);
  const bool defaultChanged = !isDefaultHandler(choices, *registration);
  if (defaultChanged) {
    // Every other line of the user's choices stays; a file that exists but cannot be read is
    // left alone rather than replaced by one holding only this default.
    std::error_code error;
    if (!choices && std::filesystem::exists(mimeApps, error)) {
      return false;
    }
    const std::string updated = platform::setKeyFileValue(choices.value_or(std::string()), kDefaultsGroup,
                                                          registration->mimeType, registration->fileName + ";");
    if (!platform::replaceTextFile(mimeApps, updated)) {
      return false;
    }
  }
  if (entryChanged) {
    (void)platform::runProgram({"update-desktop-database", folder}, kHelperLimit);
  }
  if (defaultChanged) {
    (void)platform::runProgram({"xdg-mime", "default", registration->fileName, registration->mimeType},
                               kHelperLimit);
  }
  return true;
}

}  // namespace fyrne::gui
