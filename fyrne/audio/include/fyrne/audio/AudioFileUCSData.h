#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fyrne::audio {

// The parts of an audio file's name written after the Universal Category System, with three
// names looked up from them in the constant UCS tables.
struct AudioFileUCSData {
  std::string catId;  // category identifier, e.g. "AIRBlow"
  std::string fxName;
  std::string creatorId;
  std::string sourceId;
  std::optional<std::string> userCategory;
  std::optional<std::string> vendorCategory;
  std::optional<std::string> userData;

  // Looked up on every call (exact, case-sensitive match, first row wins); the views point into
  // constant tables and stay valid for the life of the process. Absent when no row matches.
  std::optional<std::string_view> category() const noexcept;
  std::optional<std::string_view> subCategory() const noexcept;
  std::optional<std::string_view> vendorName() const noexcept;

  // The stored members only; the looked-up names take no part.
  friend bool operator==(const AudioFileUCSData&, const AudioFileUCSData&) = default;
};

}  // namespace fyrne::audio
