/*
 * Splits a JSON document into its list of records and everything else in a single streaming parse,
 * then converts the pieces to typed values on request. The parser's events go through Splitter,
 * which tracks the nesting depth to decide whether an event belongs to the rest, opens a record or
 * closes one. Finished records are appended to the caller's SplitRecords in document order,
 * including an empty entry for a refused one, so an index there is the position in the list.
 */
#include "cloud/actions/RecordList.h"

#include <memory>
#include <string>

#include "fyrne/Logger.h"
#include "fyrne/detail/JsonNesting.h"
#include "fyrne/detail/JsonOptions.h"
#include "fyrne/detail/ValueSerializer.h"

namespace qeth::cloud::actions {
namespace {

using Json = nlohmann::json;
using Builder = nlohmann::detail::json_sax_dom_parser<Json>;

// One record being built on its own.
struct RecordBuild {
  // Must be declared before `builder`, which keeps a reference to it; for the same reason a
  // RecordBuild stays in one place behind a unique_ptr while it is being filled.
  Json value;
  Builder builder{value, true};
  bool tooDeep = false;
};

// Hands the parser's events to the builder of the document's rest, except within the list of
// records, where each record gets a builder of its own. The parser itself keeps no recursion,
// so a record nesting too deeply is only counted through, never built.
class Splitter {
public:
  Splitter(SplitRecords& out, std::string_view itemsKey) : m_out(out), m_itemsKey(itemsKey), m_rest(out.rest, true) {}

  bool tooDeep() const noexcept { return m_tooDeep; }

  bool null() {
    return value([](Builder& b) { return b.null(); });
  }
  bool boolean(bool v) {
    return value([&](Builder& b) { return b.boolean(v); });
  }
  bool number_integer(Json::number_integer_t v) {
    return value([&](Builder& b) { return b.number_integer(v); });
  }
  bool number_unsigned(Json::number_unsigned_t v) {
    return value([&](Builder& b) { return b.number_unsigned(v); });
  }
  bool number_float(Json::number_float_t v, const Json::string_t& text) {
    return value([&](Builder& b) { return b.number_float(v, text); });
  }
  bool string(Json::string_t& v) {
    return value([&](Builder& b) { return b.string(v); });
  }
  bool binary(Json::binary_t& v) {
    return value([&](Builder& b) { return b.binary(v); });
  }
  bool key(Json::string_t& k) {
    if (m_depth == 1 && !m_inList) {
      m_topKey = k;
    }
    return forward([&](Builder& b) { return b.key(k); });
  }
  bool start_object(std::size_t elements) {
    return open([&](Builder& b) { return b.start_object(elements); });
  }
  bool end_object() {
    return close([](Builder& b) { return b.end_object(); });
  }
  bool start_array(std::size_t elements) {
    // For {"items":[...]} with the key "items", the array starts at depth 1 with that top key and
    // becomes the list at depth 2. Only the first match counts; a later array under the same key
    // is built into the rest.
    const bool isList = !m_listSeen && (m_itemsKey.empty() ? m_depth == 0 : m_depth == 1 && m_topKey == m_itemsKey);
    if (isList) {
      m_listSeen = true;
      m_inList = true;
      m_listDepth = ++m_depth;
      return m_rest.start_array(0);
    }
    return open([&](Builder& b) { return b.start_array(elements); });
  }
  bool end_array() {
    // An array that is itself a record, or lies inside one, is deeper than m_listDepth, so
    // equality means the list itself is closing.
    if (m_inList && m_depth == m_listDepth) {
      m_inList = false;
      --m_depth;
      return m_rest.end_array();
    }
    return close([](Builder& b) { return b.end_array(); });
  }
  template <typename Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& exception) {
    return m_rest.parse_error(position, token, exception);
  }

private:
  bool directlyInList() const noexcept { return m_inList && m_depth == m_listDepth; }

  template <typename Event>
  bool forward(Event&& event) {
    if (!m_inList) {
      return event(m_rest);
    }
    // Events of a record that is too deep are swallowed but reported as handled, because returning
    // false would stop the whole parse.
    return m_record->tooDeep || event(m_record->builder);
  }

  // A scalar: a whole record of its own directly in the list.
  template <typename Event>
  bool value(Event&& event) {
    if (directlyInList()) {
      m_record = std::make_unique<RecordBuild>();
      const bool built = event(m_record->builder);
      finishRecord();
      return built;
    }
    return forward(event);
  }

  template <typename Event>
  bool open(Event&& event) {
    // Tested before m_depth grows, while it still equals the list's depth; afterwards a new record
    // would look like a nested container.
    if (directlyInList()) {
      m_record = std::make_unique<RecordBuild>();
    }
    // Depth counts from the document's root, so the levels around a record use up part of its
    // allowance.
    if (++m_depth > fyrne::detail::kMaxJsonNesting) {
      if (!m_inList) {
        m_tooDeep = true;
        return false;
      }
      m_record->tooDeep = true;
    }
    return forward(event);
  }

  template <typename Event>
  bool close(Event&& event) {
    // The event goes out before the depth drops, as finishRecord destroys the builder it needs.
    // With the list at depth 2, the record {"a":[1]} goes 3, 4, 3, 2 and is finished at the last
    // step.
    const bool built = forward(event);
    --m_depth;
    if (directlyInList()) {
      finishRecord();
    }
    return built;
  }

  void finishRecord() {
    m_out.records.push_back(m_record->tooDeep ? std::nullopt : std::optional<Json>(std::move(m_record->value)));
    m_record.reset();
  }

  SplitRecords& m_out;
  std::string_view m_itemsKey;
  Builder m_rest;
  std::unique_ptr<RecordBuild> m_record;
  std::string m_topKey;
  std::size_t m_depth = 0;
  std::size_t m_listDepth = 0;
  bool m_inList = false;
  bool m_listSeen = false;
  bool m_tooDeep = false;
};

fyrne::detail::JsonOptions readOptions() {
  fyrne::detail::JsonOptions options;
  options.includeHidden = true;  // as response bodies are read
  return options;
}

}  // namespace

fyrne::Result<SplitRecords> splitRecords(std::string_view text, std::string_view itemsKey) {
  SplitRecords out;
  try {
    Splitter splitter(out, itemsKey);
    // The last two arguments make text after the document an error and disallow comments.
    const bool parsed = Json::sax_parse(text, &splitter, Json::input_format_t::json, true, false);
    // Asked before `parsed`, since stopping at the depth limit also makes sax_parse return false
    // and would be reported as an invalid document.
    if (splitter.tooDeep()) {
      return fyrne::detail::nestingError();
    }
    if (!parsed) {
      return fyrne::Error("Invalid document");
    }
  } catch (const Json::exception& exception) {
    return fyrne::Error("{}", exception.what());
  }
  return out;
}

namespace detail {

fyrne::Result<fyrne::Any> readRecord(const nlohmann::json& record, const fyrne::TypeInfo& type) {
  try {
    // A conversion that throws becomes this record's error, so the caller can skip it and go on
    // with the next.
    return fyrne::detail::valueFromJson(record, type, readOptions());
  } catch (const Json::exception& exception) {
    return fyrne::Error("{}", exception.what());
  }
}

fyrne::Result<fyrne::Any> readRest(const nlohmann::json& rest, const fyrne::TypeInfo& type) {
  return readRecord(rest, type);
}

void logSkippedRecord(std::size_t position, std::string_view reason) {
  fyrne::getLogger("cloud")->warn("Skipped record {} of a list from the cloud: {}", position, reason);
}

void logSkippedCount(std::size_t skipped, std::size_t total) {
  fyrne::getLogger("cloud")->warn("Skipped {} of {} records of a list from the cloud", skipped, total);
}

}  // namespace detail
}  // namespace qeth::cloud::actions
