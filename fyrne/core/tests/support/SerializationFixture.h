#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/Array.h"
#include "fyrne/BinaryBlob.h"
#include "fyrne/ByteSize.h"
#include "fyrne/CoreTypes.h"
#include "fyrne/Dictionary.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Path.h"
#include "fyrne/Random.h"
#include "fyrne/TimePoint.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeSet.h"
#include "TypeDbFixture.h"

// Registered records for the serializer and snapshot tests, and the independent decoders of
// the binary encodings.
namespace fyrne::testing {

enum class Colour : std::uint32_t { kRed, kGreen, kBlue };

struct Inner {
  std::string label;
  Any payload;
  friend bool operator==(const Inner&, const Inner&) = default;
};

// One field of every core type the serializer writes, the three container kinds, an enum, an
// optional member, an Any member and a nested record.
struct Everything {
  bool flag = false;
  int int32 = 0;
  unsigned int uint32 = 0;
  long long int64 = 0;
  unsigned long long uint64 = 0;
  float float32 = 0;
  double float64 = 0;
  std::string text;
  Path path;
  TimePoint time;
  ByteSize size;
  BinaryBlob bytes;
  Colour colour = Colour::kRed;
  EntityId entity{};
  std::optional<std::string> note;
  Any anything;
  Array<Any> list;
  Dictionary<Any> table;
  Array<long long> numbers;
  Inner inner;
  friend bool operator==(const Everything&, const Everything&) = default;
};

struct Empty {};

// A non-optional, an optional, a transient and an Any field.
struct Settings {
  int count = 0;
  std::optional<int> limit;
  std::string secret;
  Any extra;
  friend bool operator==(const Settings&, const Settings&) = default;
};

// Registered as not serialized.
struct HiddenCache {
  int hits = 0;
};

// A component keyed by its name among its siblings. The names of this file's types and functions
// differ from those of StorageFixture.h, whose tests link into the same program: two definitions
// of one name there would leave the linker to keep either.
struct NamedRecord {
  std::string name;
  friend bool operator==(const NamedRecord&, const NamedRecord&) = default;
};

// Nesting whose innermost field cannot be written (a TypeSet has no JSON form).
struct Middle {
  TypeSet types;
};
struct Outer {
  Middle middle;
};

// Fields kept within bounds by their constraints: a plain and an optional one, each clamped to
// [0, 10].
struct Bounded {
  int level = 0;
  std::optional<int> cap;
  friend bool operator==(const Bounded&, const Bounded&) = default;
};

inline void clampBoundedLevel(int& level) { level = std::clamp(level, 0, 10); }
inline void clampCap(std::optional<int>& cap) {
  if (cap) {
    *cap = std::clamp(*cap, 0, 10);
  }
}

struct SerializationModuleTag {};

inline void registerSerializationTypes(TypeDb& db) {
  db.registerEnum<Colour>("Colour", {{Colour::kRed, "kRed"}, {Colour::kGreen, "kGreen"}, {Colour::kBlue, "kBlue"}});
  db.registerModel<Inner>("Inner", [](TypeBuilder<Inner>& t) {
    t.bindField<&Inner::label>("label");
    t.bindField<&Inner::payload>("payload");
  });
  db.registerModel<Everything>("Everything", [](TypeBuilder<Everything>& t) {
    t.bindField<&Everything::flag>("flag");
    t.bindField<&Everything::int32>("int32");
    t.bindField<&Everything::uint32>("uint32");
    t.bindField<&Everything::int64>("int64");
    t.bindField<&Everything::uint64>("uint64");
    t.bindField<&Everything::float32>("float32");
    t.bindField<&Everything::float64>("float64");
    t.bindField<&Everything::text>("text");
    t.bindField<&Everything::path>("path");
    t.bindField<&Everything::time>("time");
    t.bindField<&Everything::size>("size");
    t.bindField<&Everything::bytes>("bytes");
    t.bindField<&Everything::colour>("colour");
    t.bindField<&Everything::entity>("entity");
    t.bindField<&Everything::note>("note");
    t.bindField<&Everything::anything>("anything");
    t.bindField<&Everything::list>("list");
    t.bindField<&Everything::table>("table");
    t.bindField<&Everything::numbers>("numbers");
    t.bindField<&Everything::inner>("inner");
  });
  db.registerModel<Empty>("Empty");
  db.registerModel<Settings>("Settings", [](TypeBuilder<Settings>& t) {
    t.bindField<&Settings::count>("count");
    t.bindField<&Settings::limit>("limit");
    t.bindField<&Settings::secret>("secret", FieldOptions::kTransient);
    t.bindField<&Settings::extra>("extra");
  });
  db.registerModel<HiddenCache>("HiddenCache", TypeOptions::kTransient,
                                [](TypeBuilder<HiddenCache>& t) { t.bindField<&HiddenCache::hits>("hits"); });
  db.registerModel<NamedRecord>(
      "Named", [](TypeBuilder<NamedRecord>& t) { t.bindField<&NamedRecord::name>("name", FieldOptions::kIndex); });
  db.registerModel<Middle>("Middle", [](TypeBuilder<Middle>& t) { t.bindField<&Middle::types>("types"); });
  db.registerModel<Outer>("Outer", [](TypeBuilder<Outer>& t) { t.bindField<&Outer::middle>("middle"); });
  db.registerModel<Bounded>("Bounded", [](TypeBuilder<Bounded>& t) {
    t.bindConstrainedField<&Bounded::level, &clampBoundedLevel>("level");
    t.bindConstrainedField<&Bounded::cap, &clampCap>("cap");
  });
}

// A fresh type database with the whole core registration (JSON converters included) and the
// records above in the module "test".
class SerializationTest : public TypeDbTest {
protected:
  void SetUp() override {
    TypeDbTest::SetUp();
    db().bindModule<CoreModuleTag>("core", [](TypeDb&) { core::registerTypes(); });
    db().bindModule<SerializationModuleTag>("test", &registerSerializationTypes);
  }

  static std::uint32_t idOf(const TypeInfo& type) { return static_cast<std::uint32_t>(type.id); }

  // Time points of the system clock from nanoseconds since 1970.
  static TimePoint nanoseconds(long long count) { return TimePoint{std::chrono::nanoseconds{count}}; }

  // A record whose Any members hold values of the types that plain JSON gives back by itself
  // (Int32, Float64, String, Bool and the generic containers of them), so that it survives
  // the plain form unchanged. Fits BSON (no unsigned number beyond the signed range).
  static Everything naturalRecord() {
    Everything record;
    record.flag = true;
    record.int32 = -2147483647 - 1;
    record.uint32 = 4294967295U;
    record.int64 = -9223372036854775807LL - 1;
    record.uint64 = 9223372036854775807ULL;
    record.float32 = 0.1F;
    record.float64 = -1.25e-300;
    record.text = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93";
    record.path = Path("res:/docs/app.fgui");
    record.time = nanoseconds(1'700'000'000'000'000'000LL);  // whole seconds, as documents hold them
    record.size = ByteSize(1ULL << 62);
    record.bytes = {0, 1, 127, 128, 255};
    record.colour = Colour::kBlue;
    record.entity = EntityId{4294967294U};
    record.note = "present";
    record.anything = Any(42);
    record.list = Array<Any>{Any(1), Any(std::string("two")), Any(3.5), Any(Array<Any>{Any(false)})};
    Dictionary<Any> table;
    table["a"] = Any(std::string("x"));
    table["b"] = Any(-7);
    record.table = table;
    record.numbers = Array<long long>{1, -2, 9007199254740993LL};
    record.inner.label = "inner";
    record.inner.payload = Any(2.5);
    return record;
  }

  // A record whose Any members hold values that only the annotated form keeps: a Float32, a
  // Path, an enum, a specialized container, a record, a dictionary of typed values.
  static Everything richRecord() {
    Everything record = naturalRecord();
    record.anything = Any(Array<long long>{5, 6});
    record.list = Array<Any>{Any(0.5F), Any(Path("C:/x")), Any(Colour::kGreen), Any(7LL), Any(BinaryBlob{9, 8})};
    Dictionary<Any> table;
    table["path"] = Any(Path("a/b"));
    table["size"] = Any(ByteSize(3));
    table["nested"] = Any(Dictionary<Any>{});
    record.table = table;
    Settings settings;
    settings.count = 3;
    settings.extra = Any(4U);
    record.inner.payload = Any(settings);
    return record;
  }
};

// The outcome of decoding bytes with the independent decoder script.
struct ForeignDecode {
  std::optional<nlohmann::json> document;  // the decoded document, when it decoded
  std::string skipReason;                  // set when no decoder is available here
};

// Runs decode_binary.py (next to the tests) under /usr/bin/python3, where Debian's decoder
// modules live. A missing interpreter or module gives a skip reason; a failed decode is
// reported as a test failure.
inline ForeignDecode decodeWithPython(std::span<const std::uint8_t> bytes, std::string_view format) {
  const std::filesystem::path interpreter = "/usr/bin/python3";
  if (!std::filesystem::exists(interpreter)) {
    return {std::nullopt, "/usr/bin/python3 is not installed"};
  }
  const std::filesystem::path script =
      std::filesystem::path(FYRNE_SOURCE_DIR) / "fyrne/core/tests/decode_binary.py";
  const std::filesystem::path input =
      std::filesystem::temp_directory_path() / ("fyrne-decode-" + generateRandomName() + ".bin");
  {
    std::ofstream stream(input, std::ios::binary);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const std::string command = interpreter.string() + " '" + script.string() + "' " + std::string(format) + " '" +
                              input.string() + "' 2>&1";
  std::string output;
  int status = -1;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
      output.append(buffer, count);
    }
    status = pclose(pipe);
  }
  std::filesystem::remove(input);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) {
    return {std::nullopt, "no decoder for " + std::string(format) + ": " + output};
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "the " << format << " decoder failed: " << output;
    return {};
  }
  return {nlohmann::json::parse(output), {}};
}

}  // namespace fyrne::testing
