/*
 * Parses JSON text and the library's binary formats with a limit of kMaxJsonNesting levels, and
 * applies the same limit to finished documents and to recursive code. Both parse functions go
 * through parseLimited, which hands the library's parser a LimitedBuilder; this counts the levels
 * and forwards the events to the library's own builder. nestsTooDeep walks a document that already
 * exists, while NestingLevel counts its live objects per thread.
 */
#include "fyrne/detail/JsonNesting.h"

#include <string>
#include <utility>
#include <vector>

namespace fyrne::detail {
namespace {

using Json = nlohmann::json;

thread_local std::size_t tRecursionLevel = 0;

// The library's document builder with a count of open arrays and objects: one more than the
// limit stops the parse (returning false ends it at once, before the binary decoders recurse).
class LimitedBuilder {
public:
  explicit LimitedBuilder(Json& result) : m_builder(result, true) {}

  bool tooDeep() const noexcept { return m_tooDeep; }

  bool null() { return m_builder.null(); }
  bool boolean(bool value) { return m_builder.boolean(value); }
  bool number_integer(Json::number_integer_t value) { return m_builder.number_integer(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return m_builder.number_unsigned(value); }
  bool number_float(Json::number_float_t value, const Json::string_t& text) {
    return m_builder.number_float(value, text);
  }
  bool string(Json::string_t& value) { return m_builder.string(value); }
  bool binary(Json::binary_t& value) { return m_builder.binary(value); }
  bool key(Json::string_t& value) { return m_builder.key(value); }
  bool start_object(std::size_t elements) { return enter() && m_builder.start_object(elements); }
  bool end_object() {
    --m_depth;
    return m_builder.end_object();
  }
  bool start_array(std::size_t elements) { return enter() && m_builder.start_array(elements); }
  bool end_array() {
    --m_depth;
    return m_builder.end_array();
  }
  template <typename Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& exception) {
    return m_builder.parse_error(position, token, exception);
  }

private:
  // A container at level kMaxJsonNesting still passes, the next one fails. The refused container
  // never reaches m_builder, because both callers test this first.
  bool enter() {
    if (++m_depth > kMaxJsonNesting) {
      m_tooDeep = true;
      return false;
    }
    return true;
  }

  nlohmann::detail::json_sax_dom_parser<Json> m_builder;
  std::size_t m_depth = 0;
  bool m_tooDeep = false;
};

template <typename Parse>
Result<Json> parseLimited(Parse&& parse) {
  Json result;
  LimitedBuilder builder(result);
  const bool parsed = parse(builder);
  // Asked before `parsed`, because a refused level makes the parse return false as well and would
  // otherwise be reported as an invalid document.
  if (builder.tooDeep()) {
    return nestingError();
  }
  if (!parsed) {
    // Errors raise exceptions in the builder; a refusal without one is still no document.
    return Error("Invalid document");
  }
  return result;
}

}  // namespace

Error nestingError() { return Error("Nesting deeper than {} levels", kMaxJsonNesting); }

bool nestsTooDeep(const Json& json) {
  // Pending containers wait on the heap rather than in recursive calls, so a very deep document
  // cannot exhaust the call stack here. The root is level 1, as in LimitedBuilder.
  std::vector<std::pair<const Json*, std::size_t>> pending{{&json, 1}};
  while (!pending.empty()) {
    const auto [value, level] = pending.back();
    pending.pop_back();
    if (!value->is_structured()) {
      continue;
    }
    if (level > kMaxJsonNesting) {
      return true;
    }
    for (const Json& element : *value) {
      if (element.is_structured()) {
        pending.emplace_back(&element, level + 1);
      }
    }
  }
  return false;
}

Result<Json> parseJsonText(std::string_view text, bool ignoreComments) {
  return parseLimited([&](LimitedBuilder& builder) {
    // The `true` is the library's strict mode: input left over after the document is an error.
    return Json::sax_parse(text, &builder, Json::input_format_t::json, true, ignoreComments);
  });
}

Result<Json> parseBinary(std::span<const std::uint8_t> bytes, Json::input_format_t format) {
  return parseLimited(
      [&](LimitedBuilder& builder) { return Json::sax_parse(bytes.begin(), bytes.end(), &builder, format, true); });
}

// Each object keeps the level it was created at, so tooDeep() gives the same answer after inner
// objects come and go.
NestingLevel::NestingLevel() noexcept : m_level(++tRecursionLevel) {}

NestingLevel::~NestingLevel() { --tRecursionLevel; }

bool NestingLevel::tooDeep() const noexcept { return m_level > kMaxJsonNesting; }

}  // namespace fyrne::detail
