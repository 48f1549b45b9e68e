#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "fyrne/Result.h"

// The limit on how deeply documents nest (arrays and objects inside each other), so that the
// recursive readers and writers of documents never run out of stack. Documents are refused as
// a whole when they nest deeper: nothing of them is delivered.
namespace fyrne::detail {

inline constexpr std::size_t kMaxJsonNesting = 1000;

// The error of a document or value that nests too deeply.
Error nestingError();

// Whether the value nests deeper than kMaxJsonNesting; walks it without recursion.
bool nestsTooDeep(const nlohmann::json& json);

// JSON text, refused at the first level beyond the limit. Parse errors raise the library's
// exception, as nlohmann::json::parse does.
Result<nlohmann::json> parseJsonText(std::string_view text, bool ignoreComments);

// A document in one of the library's binary encodings (strict: the bytes hold exactly one
// value; CBOR tags are errors), refused at the first level beyond the limit before the
// library's decoder goes any deeper.
Result<nlohmann::json> parseBinary(std::span<const std::uint8_t> bytes, nlohmann::json::input_format_t format);

// Counts the levels of the serializer's recursion on this thread while it lives.
class NestingLevel {
public:
  NestingLevel() noexcept;
  ~NestingLevel();
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;

  // This level lies beyond the limit.
  bool tooDeep() const noexcept;

private:
  std::size_t m_level;
};

}  // namespace fyrne::detail
