#pragma once

// The property of a reader that has a writer: what it read writes a text (or bytes) that it
// reads again, and the value read again writes the same.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Check.h"
#include "fyrne/Any.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Serializer.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/detail/JsonSnapshotSchema.h"
#include "fyrne/detail/ScratchStorage.h"

namespace fuzzing {

// `write` turns a value into its written form (an optional: none when it cannot be written),
// `read` reads that form into an optional or a Result. Aborts unless `value` writes, its form reads, and that writes the
// same form.
template <typename Value, typename Write, typename Read>
void checkWritesBack(const Value& value, const Write& write, const Read& read) {
  const auto written = write(value);
  check(written.has_value());
  const auto again = read(*written);
  check(static_cast<bool>(again));
  check(write(*again) == written);
}

// A value that `parse` reads from `text` (an optional or a Result) writes with `write` a text
// that reads again and writes the same.
template <typename Parse, typename Write>
void checkTextFormWritesBack(std::string_view text, const Parse& parse, const Write& write) {
  if (const auto value = parse(text)) {
    checkWritesBack(*value, write, [&](const std::string& written) { return parse(written); });
  }
}

// A written text, or none when it could not be written.
inline std::optional<std::string> present(fyrne::Result<std::string> text) {
  return text ? std::optional<std::string>(std::move(*text)) : std::nullopt;
}

// The same value: equal under its type, or, where that cannot tell (a NaN equals nothing; some
// types have no equality), the same annotated text.
inline bool sameValue(const fyrne::Any& a, const fyrne::Any& b) {
  if (a.equals(b)) {
    return true;
  }
  const std::optional<std::string> text = present(fyrne::Serializer::anyToText(a));
  return text && text == present(fyrne::Serializer::anyToText(b));
}

// The plain JSON text the serializer writes for `value`, hidden fields too when `hidden`.
inline std::optional<std::string> plainText(const fyrne::Any& value, bool hidden) {
  fyrne::Serializer writer;
  writer.hiddenFields = hidden ? fyrne::Serializer::kInclude : fyrne::Serializer::kSkip;
  const auto document = writer.toJson(value);
  if (!document) {
    return std::nullopt;
  }
  return present(fyrne::Serializer::dumpJson(*document, false));
}

// checkWritesBack for a value that valueFromText read as `type`.
inline void checkPlainTextWritesBack(const fyrne::Any& value, const fyrne::TypeInfo& type, bool hidden) {
  checkWritesBack(
      value, [&](const fyrne::Any& v) { return plainText(v, hidden); },
      [&](const std::string& text) { return fyrne::Serializer::valueFromText(text, type, hidden); });
}

// The text of the snapshot `serializer` writes of `root`'s subtree of `storage` (0: all of it);
// none when it does not write.
inline std::optional<std::string> snapshotText(const fyrne::Serializer& serializer, const fyrne::Storage& storage,
                                               fyrne::EntityId root, const fyrne::detail::JsonSnapshotSchema& schema) {
  const auto document = serializer.saveSnapshot(storage, root, schema);
  return document ? present(fyrne::Serializer::dumpJson(*document, false)) : std::nullopt;
}

// checkWritesBack for the storage that `serializer` loaded from a snapshot with `schema`: the
// snapshot of `root`'s subtree (found again in each storage by `findRoot`) reads again with the
// same serializer and writes the same text.
template <typename FindRoot>
void checkSnapshotWritesBack(const std::unique_ptr<fyrne::detail::ScratchStorage>& storage,
                             const fyrne::Serializer& serializer, const fyrne::detail::JsonSnapshotSchema& schema,
                             const FindRoot& findRoot) {
  checkWritesBack(
      storage,
      [&](const std::unique_ptr<fyrne::detail::ScratchStorage>& s) -> std::optional<std::string> {
        const std::optional<fyrne::EntityId> root = findRoot(*s);
        return root ? snapshotText(serializer, *s, *root, schema) : std::nullopt;
      },
      [&](const std::string& text) -> fyrne::Result<std::unique_ptr<fyrne::detail::ScratchStorage>> {
        auto document = fyrne::Serializer::parseJson(text);
        if (!document) {
          return document.error();
        }
        return serializer.loadSnapshot(*document, schema);
      });
}

// The whole storage, for checkSnapshotWritesBack.
inline std::optional<fyrne::EntityId> wholeStorage(const fyrne::Storage&) { return fyrne::EntityId{0}; }

}  // namespace fuzzing
