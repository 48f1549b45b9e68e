#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/Dictionary.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Result.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/detail/JsonOptions.h"

namespace fyrne {

class Storage;

namespace detail {
struct JsonSnapshotSchema;
class ScratchStorage;
}  // namespace detail

// Turns registered values and whole storages into JSON documents and back, driven only by the
// types' registrations, and carries documents as JSON text or in one of the binary encodings
// of BinaryFormat.h.
//
// Two forms: plain, as a person or a foreign service writes JSON (records as objects keyed by
// field name, enumerations by name; reading needs the expected type), and annotated, where
// every value declared as Any carries its TypeId and the document starts with the header
// {"fyrne": "0.2.5"} (reading needs no expected type). Object members are written in ascending
// byte order of their keys.
//
// The object holds only settings; every operation is reentrant and keeps no state. Failures
// are returned as errors, exceptions of the JSON library included (with their own text), except
// where an operation says it catches nothing.
class Serializer {
public:
  // Values of the three settings; each setting is switched on only by the value 1.
  enum Mode : int { kPlain = 0, kAnnotated = 1 };
  enum MissingFields : int { kFail = 0, kIgnore = 1 };
  enum HiddenFields : int { kSkip = 0, kInclude = 1 };

  // 1: the annotated form; anything else: plain.
  int mode = kPlain;
  // 1: a missing non-optional field keeps its default; anything else: it is an error.
  int missingFields = kFail;
  // 1: transient fields and types marked not serialized are written and read too.
  int hiddenFields = kSkip;

  // ---- values ---------------------------------------------------------------------------------

  // Plain: the value as JSON. Annotated: the header with the member "any" holding the value.
  // Catches nothing: writing a valid value raises no exception.
  Result<std::unique_ptr<nlohmann::json>> toJson(const Any& value) const;
  // Plain: a value of `type`. Annotated: the document's "any" object (else "Any container
  // mismatch"), read with the type it names; `type` is not consulted.
  Result<Any> fromJson(const std::unique_ptr<nlohmann::json>& document, const TypeInfo& type) const;

  // The annotated document of the value, hidden fields included, enumerations by number, as
  // compact text.
  static Result<std::string> anyToText(const Any& value);
  // Reads what anyToText wrote; "Invalid serialized data" without the header and "any" object.
  static Result<Any> anyFromText(std::string_view text);
  // The dictionary as one plain JSON object, compact text.
  static Result<std::string> dictionaryToText(const Dictionary<Any>& dictionary);
  // Plain JSON text (no comments) read as a value of `type`; missing fields are errors.
  static Result<Any> valueFromText(std::string_view text, const TypeInfo& type, bool includeHidden);

  // ---- storage snapshots ------------------------------------------------------------------------

  // The process-wide schema that accepts every entity and component type: one archetype
  // "entity" that allows all types and is its own child archetype. Built on first use.
  static detail::JsonSnapshotSchema& universalSchema();

  // The subtree of `root` (0: every root-level entity with its subtree) as shaped by the
  // schema. Locks nothing across the whole save: save a storage no one changes meanwhile.
  Result<std::unique_ptr<nlohmann::json>> saveSnapshot(const Storage& storage, EntityId root,
                                                       const detail::JsonSnapshotSchema& schema) const;
  // What encodeBinary gives for the document saveSnapshot makes, with the same errors. Plain
  // MessagePack is written straight from the values, without building the document, into a
  // buffer made room for `expectedSize` bytes up front (a file's earlier size, say), so a large
  // document is not moved each time the buffer grows.
  Result<std::vector<std::uint8_t>> encodeSnapshot(const Storage& storage, EntityId root,
                                                   const detail::JsonSnapshotSchema& schema, int format,
                                                   std::size_t expectedSize = 0) const;
  // The entities of a snapshot in a new scratch storage, which the caller merges into its own.
  // Plain documents get new ids from 1 in reading order; annotated ones keep theirs. A
  // damaged document is refused with an error; nothing of it is kept.
  Result<std::unique_ptr<detail::ScratchStorage>> loadSnapshot(const std::unique_ptr<nlohmann::json>& document,
                                                               const detail::JsonSnapshotSchema& schema) const;
  // A snapshot in MessagePack: what loadSnapshot gives for decodeBinary's document of the bytes,
  // with the same errors (decodeBinary's first). Documents as encodeSnapshot writes them (keys in
  // ascending order, no binary values) are read without building the document.
  Result<std::unique_ptr<detail::ScratchStorage>> loadSnapshot(std::span<const std::uint8_t> messagePack,
                                                               const detail::JsonSnapshotSchema& schema) const;
  // The whole storage, annotated with the universal schema, as indented text.
  static Result<std::string> storageToText(const Storage& storage);
  // Reads what storageToText wrote (missing fields tolerated).
  static Result<std::unique_ptr<detail::ScratchStorage>> storageFromText(std::string_view text);

  // ---- documents --------------------------------------------------------------------------------

  // JSON text; line and block comments are skipped.
  static Result<std::unique_ptr<nlohmann::json>> parseJson(std::string_view text);
  // Compact text, or with one space of indentation per level; non-ASCII characters as UTF-8.
  // Invalid UTF-8 in a text is an error.
  static Result<std::string> dumpJson(const std::unique_ptr<nlohmann::json>& document, bool pretty);
  // The document in one of the encodings of BinaryFormat; "Unknown format" for another index.
  static Result<std::vector<std::uint8_t>> encodeBinary(const std::unique_ptr<nlohmann::json>& document,
                                                        int format);
  static Result<std::unique_ptr<nlohmann::json>> decodeBinary(std::span<const std::uint8_t> bytes, int format);

private:
  detail::JsonOptions options() const;
};

}  // namespace fyrne
