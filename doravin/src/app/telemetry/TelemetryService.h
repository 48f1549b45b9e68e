#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cloud/actions/ApiSendTelemetry.h"
#include "fyrne/platform/CriticalSection.h"

namespace qeth::app {

// The time `nanoseconds` after 1970-01-01 00:00:00 UTC as "%FT%TZ" with nine decimal places of
// the second ("1970-01-01T00:00:00.000000000Z"); earlier times count back from 1970. Always
// present.
std::optional<std::string> formatIsoTimestamp(long long nanoseconds);

// The backup file's content: the records in the serializer's plain form, as MessagePack; none
// when they cannot be written.
std::optional<std::vector<std::uint8_t>> encodeTelemetryBackup(const cloud::actions::ApiSendTelemetry& records);
// The records of a backup file's content, at most TelemetryService::kMaxItems of each kind (the
// newest beyond are dropped, as a full buffer drops them); none when it does not decode to them.
std::optional<cloud::actions::ApiSendTelemetry> decodeTelemetryBackup(std::span<const std::uint8_t> content);

// The application's buffer of telemetry: log events and metric observations wait here, at most
// kMaxItems of each kind (later ones are dropped), until the upload takes them or the backup file
// keeps them for the next run. The privacy flags decide what is collected, taken and saved: until
// `configured` is set everything is collected and nothing leaves; afterwards only the kinds that
// `includeLogs` and `includeMetrics` allow.
//
// The backup file is "Brenthaval/Doravin/logs/<file name>" in the per-user local application data
// folder, readable by its owner alone (mode 0600). The first save of a run replaces it (what it
// held was loaded at start); every later save of the run writes what the earlier saves wrote
// followed by the records taken since, so a save after a critical record and the save at
// shutdown never lose each other's records.
//
// Locking: lock() guards the two arrays of the buffer and the count of discards. It is held only
// to append, to move the arrays out or in and to test them, never while logging, formatting or
// writing the file; the flags are atomics, read once more under it before a record is appended,
// so that no record that the flags' change refused arrives after a discard. Saves and discards
// are serialised by a lock of their own, taken before lock(); a save started on a thread that is
// already saving returns at once.
class TelemetryService {
public:
  static constexpr std::size_t kMaxItems = 1024;
  // Put in front of every metric name.
  static constexpr std::string_view kMetricPrefix = "quillomere_";
  // Label pairs (key, value) in order; a later pair replaces an earlier one of the same key.
  using Labels = std::vector<std::pair<std::string, std::string>>;

  // Resolves the backup file; creates no folder and touches no file.
  explicit TelemetryService(std::string_view fileName);
  ~TelemetryService();
  TelemetryService(const TelemetryService&) = delete;
  TelemetryService& operator=(const TelemetryService&) = delete;

  // Replaces the buffer with the backup file's records (see decodeTelemetryBackup). A missing,
  // unreadable or undecodable file, or a link at its name, loads nothing and is no error; the file
  // stays where it is.
  void loadBackup();
  // Moves the allowed records into the backup file (see the class comment), replacing a link or
  // anything else at its name that is no file of this user's; with both kinds disallowed, removes
  // the file instead. Does nothing before the privacy settings were applied.
  // Failures are ignored.
  void saveBackup();

  // Records one log event: `level` 0 (trace) to 5 (critical), any other number records nothing;
  // one trailing line feed of `message` is removed.
  void addLogEvent(long long timeNanoseconds, std::string_view loggerName, int level, std::string_view message);
  // Records one observation of type "counter" or "histogram" named kMetricPrefix + `name`.
  void addCounter(std::string_view name, double value, const Labels& labels = {});
  void addHistogram(std::string_view name, double value, const Labels& labels = {});

  // Moves the buffered records out, leaving the buffer empty, and drops the kinds that are not
  // allowed. Before the privacy settings were applied: nothing, and the buffer stays as it is.
  cloud::actions::ApiSendTelemetry takeBuffered();
  // Gives taken records back after a failed upload: they go in front of the records that arrived
  // since, and of each kind the newest beyond kMaxItems are dropped. The caller holds lock() and
  // gives records back only while discards() is what it was before the take.
  void restoreBuffered(cloud::actions::ApiSendTelemetry records);
  // Forgets every record kept so far, at once: the buffer, what this run's saves wrote and the
  // backup file. For both privacy switches turned off, so that switching on later sends only
  // what is collected afterwards; the caller stores the flags first.
  void discardAll();
  // How many times discardAll ran; read under lock() to decide whether taken records may go back.
  unsigned long long discards() const noexcept;

  // The lock of the buffer, and the buffer itself, to be read only while holding the lock.
  fyrne::CriticalSection& lock() noexcept;
  const cloud::actions::ApiSendTelemetry& buffered() const noexcept;

  // The privacy flags. AppController stores them, `configured` last.
  std::atomic<bool>& configured() noexcept;
  std::atomic<bool>& includeLogs() noexcept;
  std::atomic<bool>& includeMetrics() noexcept;

private:
  struct Pimpl;
  void addMetric(std::string_view name, double value, std::string_view type, const Labels& labels);
  std::unique_ptr<Pimpl> m_pimpl;
};

}  // namespace qeth::app
