// The telemetry buffer: what it keeps under the privacy flags, the records it makes, its backup
// file and concurrent use.
#include "app/telemetry/TelemetryService.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cloud/CloudModule.h"
#include "fyrne/core/CoreModule.h"
#include "fyrne/detail/ModuleBinding.h"
#include "support/EnvironmentGuard.h"
#include "support/SerializationFixture.h"
#include "support/TempFolder.h"
#include "support/TypeDbFixture.h"

namespace qeth::app {
namespace {

using cloud::actions::ApiSendTelemetry;
using cloud::model::TelemetryLogItem;
using cloud::model::TelemetryMetricItem;

// The services are built with the bare name "tlm.bak"; the folders in front of it are the ones the
// service adds below LOCALAPPDATA. SetUp points that variable at the temporary folder, so this
// path, relative to that folder, names the same file.
constexpr std::string_view kBackup = "Brenthaval/Doravin/logs/tlm.bak";

// The texts of the records, in order.
std::vector<std::string> messages(const fyrne::Array<TelemetryLogItem>& logs) {
  std::vector<std::string> texts;
  for (const TelemetryLogItem& item : logs) {
    texts.push_back(item.message);
  }
  return texts;
}
// Metric names come back as stored, so those recorded through addCounter or addHistogram carry the
// "quillomere_" prefix.
std::vector<std::string> names(const fyrne::Array<TelemetryMetricItem>& metrics) {
  std::vector<std::string> texts;
  for (const TelemetryMetricItem& item : metrics) {
    texts.push_back(item.name);
  }
  return texts;
}

// Gives each test its own temporary folder as LOCALAPPDATA, so that a backup left by one test
// can't be loaded by another, and offers short ways to fill a service and to look at its buffer
// and its file.
class TelemetryServiceTest : public fyrne::testing::TypeDbTest {
protected:
  void SetUp() override {
    TypeDbTest::SetUp();
    fyrne::detail::bindModuleTypes<fyrne::core::CoreModule>();
    fyrne::detail::bindModuleTypes<cloud::CloudModule>();
    // Has to be set before a test loads or saves a backup, as the backup's folder is found through
    // this variable.
    m_environment.set("LOCALAPPDATA", m_folder.native().string());
  }

  // The two permissions are stored before the configured flag, so whoever sees the service as
  // configured already finds the settings that go with it. Calling it again changes the
  // permissions in the middle of a run.
  static void configure(TelemetryService& service, bool logs, bool metrics) {
    service.includeLogs().store(logs);
    service.includeMetrics().store(metrics);
    service.configured().store(true);
  }
  // Level 2 is recorded as "Information". The timestamp is fixed at 0, so tests that use this
  // helper tell records apart by message alone.
  static void log(TelemetryService& service, std::string_view message, int level = 2) {
    service.addLogEvent(0, "app", level, message);
  }
  // The buffer's content, read under its lock.
  static ApiSendTelemetry buffered(TelemetryService& service) {
    // The return value is copied out before the lock is released, so the caller can inspect it
    // without holding the lock. Unlike takeBuffered, this leaves the buffer as it was.
    const std::scoped_lock lock(service.lock());
    return service.buffered();
  }

  bool backupExists() const { return std::filesystem::exists(m_folder.native(kBackup)); }
  std::string backupBytes() const { return m_folder.read(kBackup); }
  void writeBackup(std::string_view bytes) const { m_folder.write(kBackup, bytes); }
  // The backup as python3's msgpack decodes it; null when the decoder is missing here.
  std::optional<nlohmann::json> decodedBackup() const {
    const std::string bytes = backupBytes();
    const std::vector<std::uint8_t> raw(bytes.begin(), bytes.end());
    fyrne::testing::ForeignDecode decoded = fyrne::testing::decodeWithPython(raw, "msgpack");
    // Only a skip reason leads to null. Any other outcome is handed on as the document, so a
    // backup that decodes to something else shows up in the caller's comparison and does not pass
    // as a skip.
    if (!decoded.skipReason.empty()) {
      return std::nullopt;
    }
    return decoded.document;
  }
  // The backup as the next run loads it.
  ApiSendTelemetry loadedBackup() const {
    // A separate service does the loading, so the buffer and the saved records of the service
    // under test are not touched. It is never configured, so the result shows what the file holds
    // without any privacy flag applied. Loading leaves the file in place, which lets a test call
    // this repeatedly.
    TelemetryService next("tlm.bak");
    next.loadBackup();
    return buffered(next);
  }

  fyrne::vfs::test::TempFolder m_folder;
  fyrne::vfs::test::EnvironmentGuard m_environment;
};

// One log event and one counter before the privacy settings are applied and one of each after,
// then a take (or, on a second service, a save) under each setting.
struct FlagsCase {
  const char* name;
  // When false, configure is not called at all and the two permissions of the case have no effect.
  bool configured;
  bool logs;
  bool metrics;
  std::size_t bufferedLogs, bufferedMetrics;  // after the four records
  // What takeBuffered hands out; for the cases that write a backup, also the counts expected in
  // the file.
  std::size_t takenLogs, takenMetrics;
  // What saveBackup does to a file that already exists: leaves its bytes alone, deletes it, or
  // replaces it.
  enum Backup { kUnchanged, kRemoved, kWritten } backup;
};

TEST_F(TelemetryServiceTest, PrivacyFlagsDecideWhatIsKeptTakenAndSaved) {
  // Until the settings are known both kinds are buffered; afterwards a disallowed kind is refused
  // on arrival, and what was buffered of it earlier is dropped at the take. In "logs only" the
  // buffer thus holds 2 logs but just the 1 counter from before, and the take yields 2 logs and 0
  // metrics. Without configuration all four records are buffered and none is handed out.
  const FlagsCase cases[] = {
      {"not configured", false, true, false, 2, 2, 0, 0, FlagsCase::kUnchanged},
      {"logs only", true, true, false, 2, 1, 2, 0, FlagsCase::kWritten},
      {"metrics only", true, false, true, 1, 2, 0, 2, FlagsCase::kWritten},
      {"both", true, true, true, 2, 2, 2, 2, FlagsCase::kWritten},
      {"neither", true, false, false, 1, 1, 0, 0, FlagsCase::kRemoved},
  };
  for (const FlagsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto fill = [&](TelemetryService& service) {
      log(service, "before");
      service.addCounter("before_total", 1.0);
      if (c.configured) {
        configure(service, c.logs, c.metrics);
      }
      log(service, "after");
      service.addCounter("after_total", 1.0);
    };

    TelemetryService taking("tlm.bak");
    fill(taking);
    ApiSendTelemetry held = buffered(taking);
    EXPECT_EQ(held.logs.size(), c.bufferedLogs);
    EXPECT_EQ(held.metrics.size(), c.bufferedMetrics);
    const ApiSendTelemetry taken = taking.takeBuffered();
    EXPECT_EQ(taken.logs.size(), c.takenLogs);
    EXPECT_EQ(taken.metrics.size(), c.takenMetrics);
    held = buffered(taking);
    // A take before configuration returns nothing and must not lose the records. Once configured,
    // a take empties both arrays, including the kind that it doesn't hand out.
    const bool leftInPlace = !c.configured;
    EXPECT_EQ(held.logs.size(), leftInPlace ? c.bufferedLogs : 0U);
    EXPECT_EQ(held.metrics.size(), leftInPlace ? c.bufferedMetrics : 0U);

    // Plain text rather than a real backup: it is only there to show whether the save left,
    // removed or replaced the file. A second service is needed because the take above has already
    // emptied the first.
    writeBackup("earlier run");
    TelemetryService saving("tlm.bak");
    fill(saving);
    saving.saveBackup();
    switch (c.backup) {
      case FlagsCase::kUnchanged:
        EXPECT_EQ(backupBytes(), "earlier run");
        EXPECT_EQ(buffered(saving).logs.size(), c.bufferedLogs) << "nothing was taken";
        break;
      case FlagsCase::kRemoved: EXPECT_FALSE(backupExists()); break;
      case FlagsCase::kWritten: {
        const ApiSendTelemetry saved = loadedBackup();
        EXPECT_EQ(saved.logs.size(), c.takenLogs);
        EXPECT_EQ(saved.metrics.size(), c.takenMetrics);
        // A save moves the records out of the buffer just as a take does, so they would not also
        // be uploaded from there.
        EXPECT_TRUE(buffered(saving).logs.empty() && buffered(saving).metrics.empty());
        break;
      }
    }
  }
}

// The counterpart of the "not configured" case above, this time with no file to preserve: the save
// must not create one, even though a record is waiting.
TEST_F(TelemetryServiceTest, BeforeConfigurationWithoutABackupNothingIsWritten) {
  TelemetryService service("tlm.bak");
  log(service, "kept");
  service.saveBackup();
  EXPECT_FALSE(backupExists());
  EXPECT_FALSE(std::filesystem::exists(m_folder.native("Brenthaval"))) << "no folder is made either";
}

TEST_F(TelemetryServiceTest, EachArrayIsBoundedOnItsOwn) {
  for (const bool fillLogs : {true, false}) {
    SCOPED_TRACE(fillLogs ? "logs full" : "metrics full");
    TelemetryService service("tlm.bak");
    configure(service, true, true);
    // The bound is inclusive, so one record more than the limit is offered, and the last of them
    // has to be refused.
    for (std::size_t i = 0; i <= TelemetryService::kMaxItems; ++i) {
      if (fillLogs) {
        log(service, std::to_string(i));
      } else {
        service.addCounter(std::to_string(i), 1.0);
      }
    }
    // One more of each kind: the full array refuses its record, while the other array must still
    // accept its own. A limit shared by both kinds would lose the latter.
    log(service, "other kind");
    service.addCounter("other kind", 1.0);

    const ApiSendTelemetry taken = service.takeBuffered();
    const std::vector<std::string> filled = fillLogs ? messages(taken.logs) : names(taken.metrics);
    ASSERT_EQ(filled.size(), TelemetryService::kMaxItems);
    // Numbering starts at 0, so a last entry of 1023 also fixes the limit at 1024 records.
    EXPECT_EQ(filled.back(), fillLogs ? "1023" : "quillomere_1023") << "the newest are dropped";
    EXPECT_EQ(fillLogs ? names(taken.metrics) : messages(taken.logs),
              std::vector<std::string>{fillLogs ? "quillomere_other kind" : "other kind"});
  }
}

// Records given back after a failed upload are older than those that arrived meanwhile: they go
// first, and the limit drops the newest.
TEST_F(TelemetryServiceTest, RecordsGivenBackGoInFrontOfNewerOnesWithinTheLimit) {
  TelemetryService service("tlm.bak");
  configure(service, true, true);
  for (std::size_t i = 0; i < 1000; ++i) {
    log(service, "taken " + std::to_string(i));
  }
  service.addCounter("taken", 1.0);
  ApiSendTelemetry taken = service.takeBuffered();
  // 1000 taken and 30 new records make 1030, 6 above the limit of 1024. After the restore "new 0"
  // to "new 23" remain and "new 24" to "new 29" are dropped.
  for (std::size_t i = 0; i < 30; ++i) {
    log(service, "new " + std::to_string(i));
  }
  service.addCounter("new", 1.0);
  {
    // restoreBuffered is called with the service's lock already held by the caller, whereas
    // takeBuffered is called without it.
    const std::scoped_lock lock(service.lock());
    service.restoreBuffered(std::move(taken));
  }

  const ApiSendTelemetry kept = service.takeBuffered();
  const std::vector<std::string> logs = messages(kept.logs);
  ASSERT_EQ(logs.size(), TelemetryService::kMaxItems);
  EXPECT_EQ(logs.front(), "taken 0");
  EXPECT_EQ(logs[999], "taken 999");
  EXPECT_EQ(logs[1000], "new 0");
  EXPECT_EQ(logs.back(), "new 23") << "the newest beyond the limit are dropped";
  EXPECT_EQ(names(kept.metrics), (std::vector<std::string>{"quillomere_taken", "quillomere_new"}));
}

TEST_F(TelemetryServiceTest, LogEventRecords) {
  TelemetryService service("tlm.bak");
  configure(service, true, false);
  struct Case {
    int level;
    std::string_view message;
    std::optional<std::string_view> levelName;  // none: nothing recorded
    std::string_view stored;
  };
  // Levels 0 to 5 have names; a level outside that range records nothing. Exactly one trailing
  // line feed is removed from the message: "two\n\n" keeps one, and "line\r\n" keeps its carriage
  // return. An empty message is still a record.
  const Case cases[] = {
      {0, "plain", "Trace", "plain"},
      {1, "line\n", "Debug", "line"},
      {2, "line\r\n", "Information", "line\r"},
      {3, "two\n\n", "Warning", "two\n"},
      {4, "", "Error", ""},
      {5, "end", "Critical", "end"},
      {6, "off", std::nullopt, ""},
      {-1, "negative", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    service.addLogEvent(-1, "app.tasks", c.level, c.message);
    // Taking in each round empties the buffer, so every case sees only its own record.
    const ApiSendTelemetry taken = service.takeBuffered();
    if (!c.levelName) {
      EXPECT_TRUE(taken.logs.empty());
      continue;
    }
    ASSERT_EQ(taken.logs.size(), 1U);
    const TelemetryLogItem& item = taken.logs[0];
    EXPECT_EQ(item.level, *c.levelName);
    EXPECT_EQ(item.message, c.stored);
    // The timestamp passed was -1, one nanosecond before 1970. The seconds have to be rounded
    // down, not towards zero, to give 23:59:59 with a fraction of 999999999.
    EXPECT_EQ(item.timestamp, "1969-12-31T23:59:59.999999999Z");
    ASSERT_TRUE(item.context.has_value());
    ASSERT_EQ(item.context->size(), 2U);
    const std::string* channel = item.context->find("logChannel")->value.tryGet<std::string>();
    const std::string* hash = item.context->find("buildHash")->value.tryGet<std::string>();
    ASSERT_TRUE(channel != nullptr && hash != nullptr);
    EXPECT_EQ(*channel, "app.tasks");
    EXPECT_EQ(*hash, "PROD92W-2-2");
  }
}

TEST_F(TelemetryServiceTest, MetricRecords) {
  TelemetryService service("tlm.bak");
  configure(service, false, true);
  service.addCounter("loginAndSync_total", 1.0);
  // The key "a" occurs twice, so three pairs become two labels.
  service.addCounter("syncPartnerCatalog_total", 1.0, {{"a", "1"}, {"b", "x"}, {"a", "2"}});
  service.addHistogram("httpConnectTimeSeconds", 0.25, {{"method", "GET"}});
  const ApiSendTelemetry taken = service.takeBuffered();
  ASSERT_EQ(taken.metrics.size(), 3U);

  EXPECT_EQ(taken.metrics[0].name, "quillomere_loginAndSync_total");
  EXPECT_EQ(taken.metrics[0].type, "counter");
  // 1.0 here and 0.25 below are exact in binary, so comparing with equality is sound.
  EXPECT_EQ(taken.metrics[0].value, 1.0);
  EXPECT_FALSE(taken.metrics[0].labels.has_value()) << "no pairs, no labels";

  ASSERT_TRUE(taken.metrics[1].labels.has_value());
  EXPECT_EQ(taken.metrics[1].labels->size(), 2U);
  EXPECT_EQ(taken.metrics[1].labels->find("a")->value, "2") << "a later pair replaces an earlier one";
  EXPECT_EQ(taken.metrics[1].labels->find("b")->value, "x");

  EXPECT_EQ(taken.metrics[2].name, "quillomere_httpConnectTimeSeconds");
  EXPECT_EQ(taken.metrics[2].type, "histogram");
  EXPECT_EQ(taken.metrics[2].value, 0.25);
}

TEST(IsoTimestampTest, FormatsNanosecondsSince1970) {
  // The negative cases cover both sides of rounding down: -1 falls into the last second of the
  // previous day, while -86400 seconds is exactly one day and must land on midnight without
  // slipping a further day. The last case is a leap day whose nine fractional digits all matter.
  const std::pair<long long, std::string_view> cases[] = {
      {0, "1970-01-01T00:00:00.000000000Z"},
      {-1, "1969-12-31T23:59:59.999999999Z"},
      {-86'400'000'000'000LL, "1969-12-31T00:00:00.000000000Z"},
      {1'709'210'096'123'456'789LL, "2024-02-29T12:34:56.123456789Z"},
  };
  for (const auto& [nanoseconds, text] : cases) {
    // The function returns an optional; comparing with a filled one makes an empty result fail as
    // well.
    EXPECT_EQ(formatIsoTimestamp(nanoseconds), std::optional<std::string>(text)) << nanoseconds;
  }
}

// Reading the file with a foreign decoder checks the format itself. A save and load through the
// service alone would also succeed if both sides shared the same mistake.
TEST_F(TelemetryServiceTest, TheBackupIsAMessagePackDocumentOfTheRecords) {
  TelemetryService service("tlm.bak");
  configure(service, true, true);
  service.addLogEvent(0, "app.tasks", 4, "failed\n");
  service.addCounter("syncUserCatalog_total", 1.0, {{"forced", "true"}});
  service.saveBackup();

  const std::optional<nlohmann::json> document = decodedBackup();
  if (!document) {
    GTEST_SKIP() << "python3's msgpack is not installed";
  }
  // In these nested lists a group of pairs that start with a string becomes a JSON object, and the
  // additional braces around it make an array of one record.
  const nlohmann::json expected = {
      {"logs",
       {{{"timestamp", "1970-01-01T00:00:00.000000000Z"},
         {"level", "Error"},
         {"message", "failed"},
         {"context", {{"logChannel", "app.tasks"}, {"buildHash", "PROD92W-2-2"}}}}}},
      {"metrics",
       {{{"name", "quillomere_syncUserCatalog_total"},
         {"value", 1.0},
         {"type", "counter"},
         {"labels", {{"forced", "true"}}}}}},
  };
  EXPECT_EQ(*document, expected) << document->dump();
}

TEST_F(TelemetryServiceTest, AnUnusableBackupLoadsNothing) {
  // The cases fail at different stages: no file, no bytes, a byte that MessagePack never uses
  // (0xc1), and a well-formed document that is an array where the records are expected.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"missing", std::nullopt},
      {"empty", std::string()},
      {"not MessagePack", std::string("\xc1 not a document")},
      {"another shape", std::string("\x92\x01\x02")},  // the array [1, 2]
  };
  for (const auto& [name, content] : cases) {
    SCOPED_TRACE(name);
    // Clears the file of the previous case, so that "missing" really has none. Removing a file
    // that doesn't exist is no error.
    std::filesystem::remove(m_folder.native(kBackup));
    if (content) {
      writeBackup(*content);
    }
    TelemetryService service("tlm.bak");
    log(service, "from this run");
    service.loadBackup();
    EXPECT_EQ(messages(buffered(service).logs), std::vector<std::string>{"from this run"})
        << "the buffer keeps what it held";
    EXPECT_EQ(std::filesystem::exists(m_folder.native(kBackup)), content.has_value()) << "the file stays";
  }

  // Nor does a link at the name, wherever it leads: here to a whole backup.
  {
    // A real backup is made first, so that its content gives no reason to refuse it and only the
    // link can.
    TelemetryService earlier("tlm.bak");
    configure(earlier, true, false);
    log(earlier, "from elsewhere");
    earlier.saveBackup();
  }
  const std::filesystem::path elsewhere = m_folder.native("elsewhere.bak");
  // Moving the file away keeps it readable at its new place and frees the name for the link.
  std::filesystem::rename(m_folder.native(kBackup), elsewhere);
  std::filesystem::create_symlink(elsewhere, m_folder.native(kBackup));
  TelemetryService service("tlm.bak");
  log(service, "from this run");
  service.loadBackup();
  EXPECT_EQ(messages(buffered(service).logs), std::vector<std::string>{"from this run"});
  EXPECT_TRUE(std::filesystem::is_symlink(m_folder.native(kBackup))) << "the link stays";
}

TEST_F(TelemetryServiceTest, LaterSavesOfARunKeepWhatEarlierSavesWrote) {
  {
    TelemetryService run("tlm.bak");
    configure(run, true, true);
    log(run, "first");
    run.addCounter("first", 1.0);
    run.saveBackup();  // as after a critical record
    log(run, "second");
    run.addCounter("second", 1.0);
    // The first save emptied the buffer, so "first" can get into this file only because the
    // service remembers what it has already saved in this run.
    run.saveBackup();  // at shutdown

    const ApiSendTelemetry saved = loadedBackup();
    EXPECT_EQ(messages(saved.logs), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(names(saved.metrics), (std::vector<std::string>{"quillomere_first", "quillomere_second"}));
  }

  TelemetryService next("tlm.bak");
  next.loadBackup();
  EXPECT_EQ(messages(buffered(next).logs), (std::vector<std::string>{"first", "second"}));
  configure(next, true, true);
  log(next, "third");
  // The loaded records were in the buffer along with "third", so the file is written anew from
  // them. Appending to the old file would store "first" and "second" twice.
  next.saveBackup();
  const ApiSendTelemetry saved = loadedBackup();
  EXPECT_EQ(messages(saved.logs), (std::vector<std::string>{"first", "second", "third"}))
      << "the first save of a run replaces the file";
  EXPECT_EQ(names(saved.metrics), (std::vector<std::string>{"quillomere_first", "quillomere_second"}));
}

TEST_F(TelemetryServiceTest, SavesOfARunKeepAtMostTheLimitOfEachKind) {
  TelemetryService run("tlm.bak");
  configure(run, true, true);
  for (int i = 0; i < 1000; ++i) {
    log(run, std::to_string(i));
  }
  run.saveBackup();
  // Together the two saves offer 1100 records. The limit applies to their sum, not to each save,
  // so the 76 newest, "1024" to "1099", are dropped.
  for (int i = 1000; i < 1100; ++i) {
    log(run, std::to_string(i));
  }
  run.saveBackup();
  const std::vector<std::string> saved = messages(loadedBackup().logs);
  ASSERT_EQ(saved.size(), TelemetryService::kMaxItems);
  EXPECT_EQ(saved.front(), "0");
  EXPECT_EQ(saved.back(), "1023");
}

// The backup file is outside data: one that holds more records than a run keeps (written by
// hand, or by another build) loads the oldest within the limit of each kind.
TEST_F(TelemetryServiceTest, ALongerBackupLoadsAtMostTheLimitOfEachKind) {
  // The document is built and encoded directly because a service would stop at the limit by
  // itself. Its metric names have no prefix, and the expectations below show that loading adds
  // none.
  ApiSendTelemetry records;
  for (std::size_t i = 0; i <= TelemetryService::kMaxItems; ++i) {
    records.logs.push_back({"1970-01-01T00:00:00.000000000Z", "Trace", std::to_string(i), std::nullopt});
    records.metrics.push_back({std::to_string(i), "counter", 1.0, std::nullopt});
  }
  const std::optional<std::vector<std::uint8_t>> bytes = encodeTelemetryBackup(records);
  ASSERT_TRUE(bytes.has_value());
  // Built from a pair of iterators, so zero bytes within the document don't cut it short.
  writeBackup(std::string(bytes->begin(), bytes->end()));

  const ApiSendTelemetry loaded = loadedBackup();
  const std::vector<std::string> logs = messages(loaded.logs);
  const std::vector<std::string> metrics = names(loaded.metrics);
  ASSERT_EQ(logs.size(), TelemetryService::kMaxItems);
  ASSERT_EQ(metrics.size(), TelemetryService::kMaxItems);
  EXPECT_EQ(logs.back(), "1023");
  EXPECT_EQ(metrics.back(), "1023");
}

TEST_F(TelemetryServiceTest, SavesDropRecordsOfKindsDisallowedSince) {
  TelemetryService run("tlm.bak");
  configure(run, true, true);
  log(run, "allowed then");
  run.addCounter("kept", 1.0);
  run.saveBackup();
  configure(run, false, true);
  // Nothing new is buffered at this point, yet the save must still rewrite the file: the log
  // written under the earlier setting is no longer allowed and has to go.
  run.saveBackup();
  const ApiSendTelemetry saved = loadedBackup();
  EXPECT_TRUE(saved.logs.empty());
  EXPECT_EQ(names(saved.metrics), std::vector<std::string>{"quillomere_kept"});
}

// The records of an earlier run (loaded from the backup) and of this one, saved or buffered, go
// at once; what the run collects afterwards is all that the next take and save see.
TEST_F(TelemetryServiceTest, ADiscardForgetsTheEarlierRunsRecordsAndThisRunsSaves) {
  {
    TelemetryService earlier("tlm.bak");
    configure(earlier, true, true);
    log(earlier, "earlier run");
    earlier.addCounter("earlierRun_total", 1.0);
    earlier.saveBackup();
  }
  TelemetryService run("tlm.bak");
  run.loadBackup();
  configure(run, true, true);
  log(run, "saved");
  run.saveBackup();
  log(run, "buffered");
  // Makes sure that records exist in every place the discard has to clear: two in the file and
  // "buffered" only in memory. Without this the checks below could pass with nothing to forget.
  ASSERT_EQ(messages(loadedBackup().logs), (std::vector<std::string>{"earlier run", "saved"}));

  configure(run, false, false);
  // The counter is compared with its value just before the call, so the test doesn't depend on
  // where it starts.
  const unsigned long long discards = run.discards();
  run.discardAll();
  EXPECT_EQ(run.discards(), discards + 1);
  EXPECT_FALSE(backupExists());
  EXPECT_TRUE(buffered(run).logs.empty() && buffered(run).metrics.empty());

  // Logs have to be allowed again, or "after" would be refused and the save would have nothing to
  // show. Any older record that the service still remembered would reappear in this file.
  configure(run, true, true);
  log(run, "after");
  run.saveBackup();
  const ApiSendTelemetry saved = loadedBackup();
  EXPECT_EQ(messages(saved.logs), std::vector<std::string>{"after"});
  EXPECT_TRUE(saved.metrics.empty());
}

TEST_F(TelemetryServiceTest, ConcurrentEventsEndUpTakenOrBufferedExactlyOnce) {
  TelemetryService service("tlm.bak");
  configure(service, true, false);
  constexpr int kThreads = 8;
  // 8 threads with 100 events each make 800, below the limit of 1024, so nothing is dropped even
  // if the taker never gets to run.
  constexpr int kEach = 100;  // all of them fit into the buffer at once
  std::atomic<int> writersLeft{kThreads};
  std::vector<std::string> taken;
  std::thread taker([&] {
    // Events that arrive after the last take stay in the buffer; they are collected once all
    // threads have ended.
    while (writersLeft.load() > 0) {
      // messages returns copies of the texts, so the loop doesn't refer to the taken records,
      // which are gone by the time its body runs.
      for (std::string& message : messages(service.takeBuffered().logs)) {
        taken.push_back(std::move(message));
      }
      std::this_thread::yield();
    }
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        // Thread and index together make each message unique, for example "3-42", so a text that
        // is seen twice means a record was delivered twice.
        service.addLogEvent(0, "app", 2, std::to_string(t) + "-" + std::to_string(i));
      }
      // Counted down only after the thread's last event, so the taker keeps going while any writer
      // may still add one.
      --writersLeft;
    });
  }
  for (std::thread& writer : writers) {
    writer.join();
  }
  // The vector of taken messages has no lock of its own: the taker alone writes to it until this
  // join, and only then may this thread add the rest.
  taker.join();
  for (std::string& message : messages(buffered(service).logs)) {
    taken.push_back(std::move(message));
  }

  std::map<std::string, int> seen;
  for (const std::string& message : taken) {
    ++seen[message];
  }
  // The number of distinct messages reveals lost records; the loop below reveals duplicates.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kEach));
  for (const auto& [message, count] : seen) {
    EXPECT_EQ(count, 1) << message;
  }
}

}  // namespace
}  // namespace qeth::app
