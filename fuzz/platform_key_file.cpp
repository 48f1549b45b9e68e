// The key-file reader and writer over desktop entries and mimeapps.list, files that other
// programs write in the user's folders. The input is the file's text. Besides surviving it,
// a default set in it must read back, and setting it again must change nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Check.h"
#include "fyrne/platform/KeyFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const char* key : {"Type", "Name", "Exec", "MimeType", "NoDisplay", "Terminal"}) {
    (void)fyrne::platform::keyFileValue(text, "Desktop Entry", key);
  }
  constexpr std::string_view kGroup = "Default Applications";
  constexpr std::string_view kKey = "x-scheme-handler/brenthaval-doravin";
  constexpr std::string_view kValue = "brenthaval-doravin.desktop;";
  const std::string once = fyrne::platform::setKeyFileValue(text, kGroup, kKey, kValue);
  fuzzing::check(fyrne::platform::keyFileValue(once, kGroup, kKey) == std::optional<std::string>(kValue));
  fuzzing::check(fyrne::platform::setKeyFileValue(once, kGroup, kKey, kValue) == once);
  return 0;
}
