#pragma once

// The type registration the serializer, snapshot and response body targets read into: the core
// types, a record with a field of every kind a document can fill and a record of texts.

#include <cstdint>
#include <optional>
#include <string>

#include "fyrne/Any.h"
#include "fyrne/Array.h"
#include "fyrne/BinaryBlob.h"
#include "fyrne/ByteSize.h"
#include "fyrne/CoreTypes.h"
#include "fyrne/Dictionary.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Path.h"
#include "fyrne/TimePoint.h"
#include "fyrne/TypeBuilder.h"
#include "fyrne/TypeDb.h"

namespace fuzzing {

enum class Shade : std::uint32_t { kLight, kDark };

struct Leaf {
  std::string name;
  fyrne::Any payload;
};

struct Record {
  bool flag = false;
  int int32 = 0;
  unsigned int uint32 = 0;
  long long int64 = 0;
  unsigned long long uint64 = 0;
  float float32 = 0;
  double float64 = 0;
  std::string text;
  fyrne::Path path;
  fyrne::TimePoint time;
  fyrne::ByteSize size;
  fyrne::BinaryBlob bytes;
  Shade shade = Shade::kLight;
  fyrne::EntityId entity{};
  std::optional<std::string> note;
  fyrne::Any anything;
  fyrne::Array<fyrne::Any> list;
  fyrne::Dictionary<fyrne::Any> table;
  fyrne::Array<long long> numbers;
  Leaf leaf;
};

// A response body of texts, as a form or JSON object fills it.
struct Form {
  std::string name;
  std::string value;
  std::optional<std::string> note;
};

struct CoreModuleTag {};
struct FuzzModuleTag {};

// Registers once per process; the fuzz targets call it from LLVMFuzzerInitialize.
inline void registerFuzzTypes() {
  fyrne::TypeDb& db = fyrne::TypeDb::instance();
  db.bindModule<CoreModuleTag>("core", [](fyrne::TypeDb&) { fyrne::core::registerTypes(); });
  db.bindModule<FuzzModuleTag>("fuzz", [](fyrne::TypeDb& types) {
    types.registerEnum<Shade>("Shade", {{Shade::kLight, "kLight"}, {Shade::kDark, "kDark"}});
    types.registerModel<Leaf>("Leaf", [](fyrne::TypeBuilder<Leaf>& t) {
      t.bindField<&Leaf::name>("name", fyrne::FieldOptions::kIndex);
      t.bindField<&Leaf::payload>("payload");
    });
    types.registerModel<Record>("Record", [](fyrne::TypeBuilder<Record>& t) {
      t.bindField<&Record::flag>("flag");
      t.bindField<&Record::int32>("int32");
      t.bindField<&Record::uint32>("uint32");
      t.bindField<&Record::int64>("int64");
      t.bindField<&Record::uint64>("uint64");
      t.bindField<&Record::float32>("float32");
      t.bindField<&Record::float64>("float64");
      t.bindField<&Record::text>("text");
      t.bindField<&Record::path>("path");
      t.bindField<&Record::time>("time");
      t.bindField<&Record::size>("size");
      t.bindField<&Record::bytes>("bytes");
      t.bindField<&Record::shade>("shade");
      t.bindField<&Record::entity>("entity");
      t.bindField<&Record::note>("note");
      t.bindField<&Record::anything>("anything");
      t.bindField<&Record::list>("list");
      t.bindField<&Record::table>("table");
      t.bindField<&Record::numbers>("numbers");
      t.bindField<&Record::leaf>("leaf");
    });
    types.registerModel<Form>("Form", [](fyrne::TypeBuilder<Form>& t) {
      t.bindField<&Form::name>("name");
      t.bindField<&Form::value>("value");
      t.bindField<&Form::note>("note");
    });
  });
  db.setFrozen(true);
}

}  // namespace fuzzing
