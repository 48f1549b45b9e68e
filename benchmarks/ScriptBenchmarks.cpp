// Conversions between records and script values: the type-driven conversions against code
// written with sol2 for the one struct, in the same run (counter "ratio" = ours / baseline).

#include <benchmark/benchmark.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/null_sink.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ratio.h"
#include "fyrne/Any.h"
#include "fyrne/Array.h"
#include "fyrne/CoreTypes.h"
#include "fyrne/TypeBuilder.h"
#include "fyrne/TypeDb.h"
#include "fyrne/script/LuaAny.h"
#include "fyrne/script/LuaClassBinder.h"
#include "fyrne/script/LuaMetaType.h"
#include "fyrne/script/LuaTypeInfo.h"
#include "fyrne/script/LuaTypedValues.h"
#include "fyrne/script/ScriptState.h"

namespace {

// This many records go through each side in one iteration. It also scales SetItemsProcessed, so
// the item rate counts whole records, not fields.
constexpr int kRecords = 10000;

// Both sides of a comparison have to convert the same ten fields. A new field therefore also needs
// a line in registerTypes, makeRecords, toTable and fromTable, and a larger size hint in toTable;
// otherwise the ratio compares unequal work.
struct Record {
  std::string name;
  std::string label;
  std::string folder;
  int count = 0;
  unsigned int size = 0;
  double ratio = 0;
  bool enabled = false;
  std::optional<int> limit;
  std::string note;
  fyrne::Array<std::string> tags;
};

struct CoreTag {};
struct BenchTag {};

void registerTypes() {
  // The static's initializer runs once per process, however often the benchmark functions are
  // entered. Both benchmarks call this first, and the database is frozen only after the two
  // modules are bound.
  static const bool registered = [] {
    fyrne::TypeDb& db = fyrne::TypeDb::instance();
    db.bindModule<CoreTag>("core", [](fyrne::TypeDb&) { fyrne::core::registerTypes(); });
    db.bindModule<BenchTag>("bench", [](fyrne::TypeDb& typeDb) {
      fyrne::script::installValueHooks(typeDb);
      typeDb.registerModel<Record>("Record", [](fyrne::TypeBuilder<Record>& t) {
        t.bindField<&Record::name>("name");
        t.bindField<&Record::label>("label");
        t.bindField<&Record::folder>("folder");
        t.bindField<&Record::count>("count");
        t.bindField<&Record::size>("size");
        t.bindField<&Record::ratio>("ratio");
        t.bindField<&Record::enabled>("enabled");
        t.bindField<&Record::limit>("limit");
        t.bindField<&Record::note>("note");
        t.bindField<&Record::tags>("tags");
      });
    });
    db.setFrozen(true);
    return true;
  }();
  static_cast<void>(registered);
}

std::vector<fyrne::Any> makeRecords() {
  std::vector<fyrne::Any> records;
  records.reserve(kRecords);
  for (int i = 0; i < kRecords; ++i) {
    Record record;
    record.name = "product-" + std::to_string(i);
    record.label = "Product number " + std::to_string(i);
    record.folder = "content/products/" + std::to_string(i);
    record.count = i;
    // The largest value is 9999 * 1024 = 10,238,976, well within an unsigned int.
    record.size = static_cast<unsigned int>(i) * 1024u;
    record.ratio = i / 7.0;
    record.enabled = i % 2 == 0;
    // Records 0, 3, 6 and so on up to 9999 get a limit, 3,334 in all; the others keep an empty
    // optional, so both cases are converted.
    if (i % 3 == 0) {
      record.limit = i;
    }
    record.note = "note";
    record.tags = {"one", "two", "three", "four", "five"};
    records.emplace_back(std::move(record));
  }
  return records;
}

// A state with the type classes, as a bound script state has them.
std::unique_ptr<fyrne::script::ScriptState> makeState() {
  // The null sink discards log output, so writing messages does not add to the measured times.
  auto logger = std::make_shared<spdlog::logger>("bench", std::make_shared<spdlog::sinks::null_sink_mt>());
  auto state = std::make_unique<fyrne::script::ScriptState>(logger, nullptr);
  // L is borrowed from the ScriptState and is usable only while the returned object lives.
  lua_State* L = state->L();
  fyrne::script::LuaClassBinder<fyrne::script::LuaInstanceTable>(L, "InstanceTable").closePlainly();
  fyrne::script::bindTypeInfoClasses(L);
  fyrne::script::bindTypeClasses(L);
  return state;
}

// The baseline: the struct's fields as a table, built and read with sol2.
sol::table toTable(sol::state_view& lua, const Record& record) {
  // Room for ten named fields is reserved up front, so the baseline does not pay for rehashing
  // while the table is filled.
  sol::table table = lua.create_table(0, 10);
  table["name"] = record.name;
  table["label"] = record.label;
  table["folder"] = record.folder;
  table["count"] = record.count;
  table["size"] = record.size;
  table["ratio"] = record.ratio;
  table["enabled"] = record.enabled;
  // An empty limit leaves the key out instead of storing a value. Record 1, for example, gives a
  // table with nine keys, and fromTable reads the missing one back as an empty optional.
  if (record.limit) {
    table["limit"] = *record.limit;
  }
  table["note"] = record.note;
  sol::table tags = lua.create_table(static_cast<int>(record.tags.size()), 0);
  for (std::size_t i = 0; i < record.tags.size(); ++i) {
    // Lua sequences start at 1, so the five tags land at indices 1 to 5.
    tags[i + 1] = record.tags[i];
  }
  table["tags"] = tags;
  return table;
}

// The inverse of toTable. It expects the keys toTable writes, with matching types; limit is the
// one key read as optional.
Record fromTable(const sol::table& table) {
  Record record;
  record.name = table.get<std::string>("name");
  record.label = table.get<std::string>("label");
  record.folder = table.get<std::string>("folder");
  record.count = table.get<int>("count");
  record.size = table.get<unsigned int>("size");
  record.ratio = table.get<double>("ratio");
  record.enabled = table.get<bool>("enabled");
  if (sol::optional<int> limit = table.get<sol::optional<int>>("limit")) {
    record.limit = *limit;
  }
  record.note = table.get<std::string>("note");
  sol::table tags = table.get<sol::table>("tags");
  // This is Lua's length of the table, which is reliable because toTable fills the indices without
  // gaps.
  const std::size_t count = tags.size();
  record.tags.reserve(count);
  for (std::size_t i = 1; i <= count; ++i) {
    record.tags.push_back(tags.get<std::string>(i));
  }
  return record;
}

// Each record to a script value (a data instance) with anyToRef and back with refToAny.
void BM_ScriptRecordRoundTrip(benchmark::State& state) {
  registerTypes();
  const std::vector<fyrne::Any> records = makeRecords();
  auto script = makeState();
  lua_State* L = script->L();
  sol::state_view lua(L);
  const fyrne::TypeInfo& type = fyrne::typeInfo<Record>();
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    timer.run(
        [&] {
          for (const fyrne::Any& record : records) {
            // The converted value is left on top of the Lua stack, where refToAny reads it at
            // index -1. The lua_pop below keeps the stack level; without it one pass would leave
            // 10,000 values there.
            fyrne::script::anyToRef(L, record);
            fyrne::Result<fyrne::Any> back = fyrne::script::refToAny(L, -1, type);
            benchmark::DoNotOptimize(back);
            lua_pop(L, 1);
          }
          // The full collection is inside the timed work on both sides, so each pays for its own
          // garbage. Without it, what our side leaves behind could be collected during the
          // baseline's time.
          lua_gc(L, LUA_GCCOLLECT);
        },
        [&] {
          for (const fyrne::Any& record : records) {
            // The dereference relies on makeRecords having put a Record in each Any.
            sol::table table = toTable(lua, *record.tryGet<Record>());
            Record back = fromTable(table);
            benchmark::DoNotOptimize(back);
          }
          lua_gc(L, LUA_GCCOLLECT);
        });
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ScriptRecordRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond);

// Tables a script wrote, read into records: refToAny against the sol2 reader.
void BM_ScriptRecordFromTable(benchmark::State& state) {
  registerTypes();
  const std::vector<fyrne::Any> records = makeRecords();
  auto script = makeState();
  lua_State* L = script->L();
  sol::state_view lua(L);
  // Each sol::table holds a reference in the Lua registry. The vector is declared after the script
  // state, so it is destroyed first and the references are released while the state is still open.
  std::vector<sol::table> tables;
  tables.reserve(records.size());
  for (const fyrne::Any& record : records) {
    // The tables are built before the timed loop, so the figures cover reading only, and both
    // sides read the same tables.
    tables.push_back(toTable(lua, *record.tryGet<Record>()));
  }
  const fyrne::TypeInfo& type = fyrne::typeInfo<Record>();
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    timer.run(
        [&] {
          for (const sol::table& table : tables) {
            // refToAny takes a stack index, so the table is pushed for each call and popped
            // afterwards.
            table.push(L);
            fyrne::Result<fyrne::Any> back = fyrne::script::refToAny(L, -1, type);
            benchmark::DoNotOptimize(back);
            lua_pop(L, 1);
          }
        },
        [&] {
          for (const sol::table& table : tables) {
            Record back = fromTable(table);
            benchmark::DoNotOptimize(back);
          }
        });
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ScriptRecordFromTable)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
