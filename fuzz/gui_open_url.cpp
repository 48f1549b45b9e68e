// Addresses handed to the action OpenUrl (from documents, scripts and the store's data): its
// check of the scheme and its decoding of "file" addresses, run through the action itself with
// a recording opener. An address reaches the opener unchanged, and only when it is a web or
// mail address or a "file" address of a folder that the operating system finds there too.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Check.h"
#include "GuiHost.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/gui/UrlOpener.h"
#include "fyrne/gui/actions/OpenUrl.h"

namespace {

std::string lowerCase(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

// The path of a "file://" or "file://localhost/" address with its escapes decoded, as a
// reader of the address standard would take it; none when it is none of these.
std::optional<std::string> filePath(const std::string& url) {
  std::string rest = url.substr(7);
  if (rest.starts_with("localhost/")) {
    rest = rest.substr(9);
  }
  if (!rest.starts_with('/')) {
    return std::nullopt;
  }
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) != 0 &&
        std::isxdigit(static_cast<unsigned char>(rest[i + 2])) != 0) {
      path.push_back(static_cast<char>(std::stoi(rest.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      path.push_back(rest[i]);
    }
  }
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)fuzzing::guiHost();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string url(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> opened;
  const fyrne::gui::ScopedUrlOpener opener([&](const std::string& address) -> fyrne::Result<fyrne::Nothing> {
    opened.push_back(address);
    return fyrne::Nothing{};
  });
  const auto result = fuzzing::guiHost().system->actionRunner().run(fyrne::gui::actions::OpenUrl{url}, fyrne::EntityId{0});
  fuzzing::check(result.hasValue() == !opened.empty());
  if (opened.empty()) {
    return 0;
  }
  fuzzing::check(opened.size() == 1 && opened.front() == url);
  const std::string lower = lowerCase(url);
  if (lower.starts_with("http:") || lower.starts_with("https:") || lower.starts_with("mailto:")) {
    return 0;
  }
  // A "file" address: the folder it names, its dot segments removed as address readers do, is
  // one for the operating system as well.
  fuzzing::check(url.starts_with("file://"));
  const std::optional<std::string> path = filePath(url);
  fuzzing::check(path.has_value() && path->find('\0') == std::string::npos);
  std::error_code error;
  fuzzing::check(std::filesystem::is_directory(std::filesystem::path(*path).lexically_normal(), error));
  return 0;
}
