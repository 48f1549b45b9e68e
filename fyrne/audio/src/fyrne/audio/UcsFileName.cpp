#include "fyrne/audio/UcsFileName.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "fyrne/audio/UcsTables.h"

namespace fyrne::audio {

namespace {

constexpr std::size_t kNotFound = std::string_view::npos;

// The number of continuation bytes that the lead byte announces (its leading 1-bits after the
// first); 0 for ASCII and for a stray continuation byte.
std::size_t continuationBytes(unsigned char lead) noexcept {
  std::size_t count = 0;
  for (unsigned char bit = 0x40; (lead & 0x80) != 0 && (lead & bit) != 0; bit >>= 1) {
    ++count;
  }
  return count;
}

// Structural UTF-8 check: lead bytes, continuation bytes and values up to 0x10FFFF. Overlong
// forms and surrogate values are let through, as the names of existing libraries carry them.
bool isValidUtf8(std::string_view text) noexcept {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if ((lead & 0xC0) == 0x80) {
      return false;
    }
    const std::size_t more = continuationBytes(lead);
    if (more > 3 || text.size() - at - 1 < more) {
      return false;
    }
    unsigned long value = lead & (0x7Fu >> more);
    for (std::size_t k = 1; k <= more; ++k) {
      const auto next = static_cast<unsigned char>(text[at + k]);
      if ((next & 0xC0) != 0x80) {
        return false;
      }
      value = (value << 6) | (next & 0x3Fu);
    }
    if (more == 3 && value > 0x10FFFF) {
      return false;
    }
    at += more + 1;
  }
  return true;
}

// The position of `separator` at or after `from`, stepping one UTF-8 character at a time so
// that no byte inside a character is taken for a separator.
std::size_t findSeparator(std::string_view text, char separator, std::size_t from) noexcept {
  for (std::size_t at = from; at < text.size();) {
    if (text[at] == separator) {
      return at;
    }
    at += 1 + std::min<std::size_t>(continuationBytes(static_cast<unsigned char>(text[at])), 3);
  }
  return kNotFound;
}

}  // namespace

Result<AudioFileUCSData> parseUcsFileName(std::string_view stem) {
  if (!isValidUtf8(stem)) {
    return "File name contains invalid utf8 data";
  }
  const std::size_t first = findSeparator(stem, '_', 0);
  if (first == kNotFound) {
    return "FXName not found";
  }
  const std::size_t second = findSeparator(stem, '_', first + 1);
  if (second == kNotFound) {
    return "CreatorId not found";
  }
  const std::size_t third = findSeparator(stem, '_', second + 1);
  if (third == kNotFound) {
    return "SourceId not found";
  }

  AudioFileUCSData data;
  const std::size_t fourth = findSeparator(stem, '_', third + 1);
  if (fourth != kNotFound) {
    data.sourceId = stem.substr(third + 1, fourth - third - 1);
    data.userData = std::string(stem.substr(fourth + 1));
    if (data.userData->empty()) {
      return "UserData is an empty string";
    }
  } else {
    data.sourceId = stem.substr(third + 1);
  }
  if (data.sourceId.empty()) {
    return "SourceId is an empty string";
  }

  const std::size_t userDash = findSeparator(stem, '-', 0);
  if (userDash < first) {
    data.catId = stem.substr(0, userDash);
    data.userCategory = std::string(stem.substr(userDash + 1, first - userDash - 1));
    if (data.userCategory->empty()) {
      return "UserCategory is an empty string";
    }
  } else {
    data.catId = stem.substr(0, first);
  }
  if (data.catId.empty()) {
    return "CatID is an empty string";
  }
  if (!ucsCategoryOf(data.catId)) {
    return Error("\"{}\" is not a valid UCS CatID", data.catId);
  }

  const std::size_t vendorDash = findSeparator(stem, '-', first + 1);
  if (vendorDash < second) {
    data.vendorCategory = std::string(stem.substr(first + 1, vendorDash - first - 1));
    if (data.vendorCategory->empty()) {
      return "VendorCategory is an empty string";
    }
  }
  data.fxName = stem.substr(first + 1, second - first - 1);
  if (data.fxName.empty()) {
    return "FXName is an empty string";
  }
  data.creatorId = stem.substr(second + 1, third - second - 1);
  if (data.creatorId.empty()) {
    return "CreatorID is an empty string";
  }
  return data;
}

}  // namespace fyrne::audio
