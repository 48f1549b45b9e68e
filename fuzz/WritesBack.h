#pragma once

// The property of a reader that has a writer: what it read writes a text (or bytes) that it
// reads again into an equal value, which writes the same.

#include <cmath>
#include <concepts>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Check.h"
#include "fyrne/Any.h"
#include "fyrne/Array.h"
#include "fyrne/Dictionary.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Serializer.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/detail/JsonSnapshotSchema.h"
#include "fyrne/detail/ScratchStorage.h"

namespace fuzzing {

// Whether the value read back from a value's written form equals it. A value that does not equal
// itself (one holding a NaN, or of a type without an equality) is compared by its written form
// alone; so are values handed around by pointer (a loaded storage).
template <typename Value>
bool readBackEqual(const Value& value, const Value& again) {
  if constexpr (std::equality_comparable<Value> && !requires { *value; }) {
    return again == value || !(value == value);
  } else {
    return true;
  }
}

// How a written form keeps a value: exactly (the value read back equals it), or settling after
// one writing (a lossy form, as the peak data's compact one: what it reads back writes the same
// form again and reads back equal).
enum class Exactness { kExact, kSettles };

// `write` turns a value into its written form (an optional: none when it cannot be written),
// `read` reads that form into an optional or a Result. Aborts unless `value` writes, its form
// reads into a value that equals it (in a form that settles: whose form reads back equal) and
// writes the same form.
template <typename Value, typename Write, typename Read>
void checkWritesBack(const Value& value, const Write& write, const Read& read, Exactness form = Exactness::kExact) {
  const auto written = write(value);
  check(written.has_value());
  const auto again = read(*written);
  check(static_cast<bool>(again));
  check(form == Exactness::kSettles || readBackEqual<Value>(value, *again));
  const auto rewritten = write(*again);
  check(rewritten == written);
  if (form == Exactness::kSettles) {
    const auto third = read(*rewritten);
    check(static_cast<bool>(third) && readBackEqual<Value>(*again, *third));
  }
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

// The same value: equal under its type, or, where that cannot tell, the same structure: arrays
// and dictionaries of Any element by element (so a NaN beside a text that has no annotated form,
// as bytes that are not UTF-8, still compares), a NaN the same as a NaN, and otherwise (some types
// have no equality) the same annotated text.
inline bool sameValue(const fyrne::Any& a, const fyrne::Any& b) {
  if (a.equals(b)) {
    return true;
  }
  if (const auto* x = a.tryGet<double>(); x != nullptr && std::isnan(*x)) {
    const auto* y = b.tryGet<double>();
    return y != nullptr && std::isnan(*y);
  }
  if (const auto* x = a.tryGet<fyrne::Array<fyrne::Any>>()) {
    const auto* y = b.tryGet<fyrne::Array<fyrne::Any>>();
    if (y == nullptr || x->size() != y->size()) {
      return false;
    }
    for (std::size_t i = 0; i < x->size(); ++i) {
      if (!sameValue((*x)[i], (*y)[i])) {
        return false;
      }
    }
    return true;
  }
  if (const auto* x = a.tryGet<fyrne::Dictionary<fyrne::Any>>()) {
    const auto* y = b.tryGet<fyrne::Dictionary<fyrne::Any>>();
    if (y == nullptr || x->size() != y->size()) {
      return false;
    }
    for (const auto& entry : *x) {
      const auto found = y->find(entry.key);
      if (found == y->end() || !sameValue(entry.value, found->value)) {
        return false;
      }
    }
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
inline void checkPlainTextWritesBack(const fyrne::Any& value, const fyrne::TypeInfo& type, bool hidden,
                                     Exactness form = Exactness::kExact) {
  checkWritesBack(
      value, [&](const fyrne::Any& v) { return plainText(v, hidden); },
      [&](const std::string& text) { return fyrne::Serializer::valueFromText(text, type, hidden); }, form);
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
