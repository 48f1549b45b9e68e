/*
 * Buffers log events and metric observations in memory and moves them between that buffer, the
 * code that uploads them and a MessagePack backup file. Records enter through addLogEvent and
 * addMetric, leave through takeBuffered, and come back through restoreBuffered or loadBackup.
 * saveBackup empties the buffer too: it adds the records to what earlier saves of the run wrote
 * and rewrites the whole file. Three atomic flags decide which kinds are kept, taken and saved.
 * Where both locks are needed, saveMutex is taken before the buffer's lock.
 */
#include "app/telemetry/TelemetryService.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/BuildInfo.h"
#include "fyrne/Any.h"
#include "fyrne/BinaryFormat.h"
#include "fyrne/Path.h"
#include "fyrne/Serializer.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/platform/Mutex.h"
#include "fyrne/platform/OwnFile.h"
#include "fyrne/platform/UserFolders.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/NativeFileSystem.h"

namespace qeth::app {
namespace {

using cloud::actions::ApiSendTelemetry;
using cloud::model::TelemetryLogItem;
using cloud::model::TelemetryMetricItem;

// Indexed by the level number given to addLogEvent, so the order matters: level 3 is stored as
// "Warning". The range check there uses the array's size and follows any name added here.
constexpr std::string_view kLevelNames[] = {"Trace", "Debug", "Information", "Warning", "Error", "Critical"};

// Set while this thread saves, so that a save set off by a record logged during the save returns.
thread_local bool t_saving = false;

// Gives an invalid file when there is no local data folder or the joined path is malformed.
// loadBackup, saveBackup and discardAll test the path before they touch the disk, so the service
// then works in memory alone.
fyrne::vfs::File resolveBackupFile(std::string_view fileName) {
  const std::string folder = fyrne::platform::localAppDataDirectory();
  if (folder.empty()) {
    return fyrne::vfs::File::invalid();
  }
  const fyrne::Path path(fmt::format("{}/{}/{}/{}/{}", folder, "Brenthaval", "Doravin", "logs", fileName));
  if (!path.valid()) {
    return fyrne::vfs::File::invalid();
  }
  return fyrne::vfs::NativeFileSystem::instance()->getFile(path);
}

// Appends `from` to `to` while `to` holds fewer than the limit; the rest is dropped.
template <typename T>
void appendBounded(fyrne::Array<T>& to, fyrne::Array<T>&& from) {
  // Items are moved from the front, so the earliest of `from` survive: with 1020 items in `to` and
  // 10 in `from`, the first four are moved and six are dropped.
  for (T& item : from) {
    if (to.size() >= TelemetryService::kMaxItems) {
      break;
    }
    to.push_back(std::move(item));
  }
}

}  // namespace

std::optional<std::string> formatIsoTimestamp(long long nanoseconds) {
  using namespace std::chrono;
  constexpr long long kPerDay = 86'400'000'000'000LL;
  long long days = nanoseconds / kPerDay;
  long long ofDay = nanoseconds % kPerDay;
  // Integer division rounds toward zero, so a time before 1970 leaves a negative remainder. For -1
  // the day is 0 and the rest -1; borrowing a day gives day -1 and 86'399'999'999'999, which
  // prints as 1969-12-31T23:59:59.999999999Z.
  if (ofDay < 0) {
    --days;
    ofDay += kPerDay;
  }
  const year_month_day date{sys_days{std::chrono::days{days}}};
  const long long seconds = ofDay / 1'000'000'000LL;
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:09}Z", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), seconds / 3600,
                     seconds / 60 % 60, seconds % 60, ofDay % 1'000'000'000LL);
}

// Goes through a JSON document to bytes, and a failure of either step gives nothing. The settings
// for missing and hidden fields match those in decodeTelemetryBackup; change them together, or
// saved records may not load again.
std::optional<std::vector<std::uint8_t>> encodeTelemetryBackup(const ApiSendTelemetry& records) {
  fyrne::Serializer serializer;
  serializer.mode = fyrne::Serializer::kPlain;
  serializer.missingFields = fyrne::Serializer::kIgnore;
  serializer.hiddenFields = fyrne::Serializer::kInclude;
  auto document = serializer.toJson(fyrne::Any(records));
  if (!document) {
    return std::nullopt;
  }
  auto bytes = fyrne::Serializer::encodeBinary(*document, fyrne::BinaryFormat::kMessagePack);
  if (!bytes) {
    return std::nullopt;
  }
  return std::move(*bytes);
}

std::optional<ApiSendTelemetry> decodeTelemetryBackup(std::span<const std::uint8_t> content) {
  auto document = fyrne::Serializer::decodeBinary(content, fyrne::BinaryFormat::kMessagePack);
  if (!document) {
    return std::nullopt;
  }
  fyrne::Serializer serializer;
  serializer.missingFields = fyrne::Serializer::kIgnore;
  serializer.hiddenFields = fyrne::Serializer::kInclude;
  auto value = serializer.fromJson(*document, fyrne::typeInfo<ApiSendTelemetry>());
  if (!value) {
    return std::nullopt;
  }
  ApiSendTelemetry* loaded = value->tryGet<ApiSendTelemetry>();
  if (loaded == nullptr) {
    return std::nullopt;
  }
  // The file may hold more than a full buffer does, so both arrays pass through appendBounded into
  // empty ones: 1500 stored log items leave the first 1024.
  ApiSendTelemetry bounded;
  appendBounded(bounded.logs, std::move(loaded->logs));
  appendBounded(bounded.metrics, std::move(loaded->metrics));
  return bounded;
}

struct TelemetryService::Pimpl {
  fyrne::CriticalSection lock{fyrne::LockRank::kTelemetryBuffer, "TelemetryService::Pimpl::lock"};
  ApiSendTelemetry buffer;  // guarded by `lock`
  unsigned long long discards = 0;  // guarded by `lock`
  fyrne::vfs::File backupFile = fyrne::vfs::File::invalid();
  std::atomic<bool> configured{false};
  std::atomic<bool> includeLogs{true};
  std::atomic<bool> includeMetrics{false};

  fyrne::Mutex saveMutex{fyrne::LockRank::kTelemetryBackup, "TelemetryService::Pimpl::saveMutex"};
  // What the saves of this run wrote; the next save writes it again, followed by its own records.
  ApiSendTelemetry saved;  // guarded by `saveMutex`

  // Whether a record of the kind may be kept now.
  bool allowsLogs() const { return !configured.load() || includeLogs.load(); }
  // Until `configured` is set both kinds are accepted whatever the two switches say. Metrics
  // depend on this, as includeMetrics starts out false and early observations would otherwise be
  // refused before the user's choice is known.
  bool allowsMetrics() const { return !configured.load() || includeMetrics.load(); }

  // Drops the kinds of records that the flags do not allow.
  void dropDisallowed(ApiSendTelemetry& records) const {
    // Looks at the two switches but not at `configured`: saveBackup and takeBuffered, which call
    // this, have returned before this point while it is unset.
    if (!includeMetrics.load()) {
      records.metrics.clear();
    }
    if (!includeLogs.load()) {
      records.logs.clear();
    }
  }

  void writeBackup(const ApiSendTelemetry& records) {
    // Encoding comes before any step on the disk, so a failure here leaves the previous backup
    // file as it was. The caller holds saveMutex.
    std::optional<std::vector<std::uint8_t>> bytes = encodeTelemetryBackup(records);
    if (!bytes) {
      return;
    }
    // The owner's alone, as every data file of the application: the records may carry what the
    // user did and the addresses they reached.
    fyrne::vfs::File folder = backupFile.fileSystem()->getFile(backupFile.path().parent());
    if (!folder.isDirectory()) {
      (void)folder.createDirectory(fyrne::vfs::WriteAccess::kOwnerOnly);
    }
    // A link or anything else planted at the name is removed, never followed: the write below
    // refuses to replace what is no file of this user's.
    const std::string native(backupFile.path().text());
    if (const fyrne::platform::EntryTrust trust = fyrne::platform::entryTrust(native);
        trust != fyrne::platform::EntryTrust::kMissing && trust != fyrne::platform::EntryTrust::kOwnFile) {
      (void)fyrne::platform::setAsideEntry(native);
    }
    // The entry may just have been set aside by its path rather than through backupFile, so the
    // file object looks again before it writes.
    backupFile.refreshAttributes();
    (void)backupFile.write(*bytes, fyrne::vfs::WriteAccess::kOwnerOnly);
  }
};

TelemetryService::TelemetryService(std::string_view fileName) : m_pimpl(std::make_unique<Pimpl>()) {
  // Assigned here and nowhere else, which is why the path can be tested without a lock.
  // Refreshing, reading, writing and removing the file happen under saveMutex.
  m_pimpl->backupFile = resolveBackupFile(fileName);
}

TelemetryService::~TelemetryService() = default;

void TelemetryService::loadBackup() {
  fyrne::vfs::File& file = m_pimpl->backupFile;
  if (!file.path().valid()) {
    return;
  }
  const std::scoped_lock save(m_pimpl->saveMutex);
  file.refreshAttributes();
  // Only a file of the program's own is read: never what a link planted at the name leads to.
  if (!file.isFile()) {
    return;
  }
  auto bytes = file.readContentAsBinary();
  if (!bytes) {
    return;
  }
  std::optional<ApiSendTelemetry> loaded = decodeTelemetryBackup(*bytes);
  if (!loaded) {
    return;
  }
  // Taken only now, after reading and decoding, so that threads adding records do not wait for the
  // disk. The kinds are not filtered here; takeBuffered drops the disallowed ones later.
  const std::scoped_lock lock(m_pimpl->lock);
  m_pimpl->buffer = std::move(*loaded);
}

void TelemetryService::saveBackup() {
  Pimpl& p = *m_pimpl;
  // t_saving has to be tested before saveMutex is locked: a critical record logged during the
  // write can lead back here through the sink's flush, and the thread would then wait for a mutex
  // it holds itself.
  if (!p.backupFile.path().valid() || !p.configured.load() || t_saving) {
    return;
  }
  t_saving = true;
  const std::scoped_lock save(p.saveMutex);
  if (!p.includeLogs.load() && !p.includeMetrics.load()) {
    p.saved = {};
    p.backupFile.refreshAttributes();
    (void)p.backupFile.remove();
  } else {
    // takeBuffered holds the buffer's lock just for the exchange and returns allowed records, so
    // encoding and writing below run without that lock.
    ApiSendTelemetry taken = takeBuffered();
    // Records of earlier saves are filtered again, since a switch may have been turned off after
    // they were written.
    p.dropDisallowed(p.saved);
    appendBounded(p.saved.logs, std::move(taken.logs));
    appendBounded(p.saved.metrics, std::move(taken.metrics));
    p.writeBackup(p.saved);
  }
  t_saving = false;
}

void TelemetryService::discardAll() {
  Pimpl& p = *m_pimpl;
  // Held to the end, so that no save can run between clearing the buffer and removing the file and
  // write taken records out again.
  const std::scoped_lock save(p.saveMutex);
  {
    const std::scoped_lock lock(p.lock);
    p.buffer = {};
    // Raised in the same locked section that empties the buffer, so whoever compares discards()
    // under lock() sees both changes or neither.
    ++p.discards;
  }
  // Left filled, this would bring the forgotten records back into the file with the next save.
  p.saved = {};
  if (p.backupFile.path().valid()) {
    p.backupFile.refreshAttributes();
    if (p.backupFile.exists()) {
      (void)p.backupFile.remove();
    }
  }
}

unsigned long long TelemetryService::discards() const noexcept {
  return m_pimpl->discards;
}

void TelemetryService::addLogEvent(long long timeNanoseconds, std::string_view loggerName, int level,
                                   std::string_view message) {
  // An early test without the lock, which spares building an item that would be refused. The test
  // under the lock below is the one that decides.
  if (!m_pimpl->allowsLogs()) {
    return;
  }
  if (level < 0 || level >= static_cast<int>(std::size(kLevelNames))) {
    return;
  }
  // One line feed goes and no more: "a\n\n" is stored as "a\n".
  if (message.ends_with('\n')) {
    message.remove_suffix(1);
  }
  TelemetryLogItem item;
  item.timestamp = *formatIsoTimestamp(timeNanoseconds);
  item.level = std::string(kLevelNames[level]);
  item.message = std::string(message);
  fyrne::Dictionary<fyrne::Any> context;
  context["logChannel"] = fyrne::Any(std::string(loggerName));
  context["buildHash"] = fyrne::Any(std::string(common::build::kBuildHash));
  item.context = std::move(context);

  // The item is complete by now, so the lock covers one test and one push_back.
  const std::scoped_lock lock(m_pimpl->lock);
  if (m_pimpl->allowsLogs() && m_pimpl->buffer.logs.size() < kMaxItems) {
    m_pimpl->buffer.logs.push_back(std::move(item));
  }
}

void TelemetryService::addCounter(std::string_view name, double value, const Labels& labels) {
  addMetric(name, value, "counter", labels);
}

void TelemetryService::addHistogram(std::string_view name, double value, const Labels& labels) {
  addMetric(name, value, "histogram", labels);
}

void TelemetryService::addMetric(std::string_view name, double value, std::string_view type, const Labels& labels) {
  if (!m_pimpl->allowsMetrics()) {
    return;
  }
  TelemetryMetricItem item;
  item.name = fmt::format("{}{}", kMetricPrefix, name);
  item.type = std::string(type);
  item.value = value;
  // Without labels the field keeps its default instead of receiving an empty dictionary.
  if (!labels.empty()) {
    fyrne::Dictionary<std::string> dictionary;
    for (const auto& [key, text] : labels) {
      dictionary[key] = text;
    }
    item.labels = std::move(dictionary);
  }

  const std::scoped_lock lock(m_pimpl->lock);
  if (m_pimpl->allowsMetrics() && m_pimpl->buffer.metrics.size() < kMaxItems) {
    m_pimpl->buffer.metrics.push_back(std::move(item));
  }
}

ApiSendTelemetry TelemetryService::takeBuffered() {
  if (!m_pimpl->configured.load()) {
    return {};
  }
  ApiSendTelemetry taken;
  {
    const std::scoped_lock lock(m_pimpl->lock);
    // Swapping in an empty value under the lock hands each record to one taker. Filtering follows
    // on the private copy, after the lock is released.
    taken = std::exchange(m_pimpl->buffer, ApiSendTelemetry{});
  }
  m_pimpl->dropDisallowed(taken);
  return taken;
}

void TelemetryService::restoreBuffered(ApiSendTelemetry records) {
  // The records given back are older than those that arrived meanwhile: they go in front, and
  // the newest beyond the limit are dropped, as a full buffer drops them.
  appendBounded(records.logs, std::move(m_pimpl->buffer.logs));
  // With 1000 records given back and 100 arrived since, the result holds the 1000 followed by the
  // first 24 arrivals. No lock is taken here, as the caller already holds it.
  appendBounded(records.metrics, std::move(m_pimpl->buffer.metrics));
  m_pimpl->buffer.logs = std::move(records.logs);
  m_pimpl->buffer.metrics = std::move(records.metrics);
}

fyrne::CriticalSection& TelemetryService::lock() noexcept {
  return m_pimpl->lock;
}

const ApiSendTelemetry& TelemetryService::buffered() const noexcept {
  return m_pimpl->buffer;
}

std::atomic<bool>& TelemetryService::configured() noexcept {
  return m_pimpl->configured;
}

std::atomic<bool>& TelemetryService::includeLogs() noexcept {
  return m_pimpl->includeLogs;
}

std::atomic<bool>& TelemetryService::includeMetrics() noexcept {
  return m_pimpl->includeMetrics;
}

}  // namespace qeth::app
