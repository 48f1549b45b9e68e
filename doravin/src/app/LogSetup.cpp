/*
 * Decides where log records go and in what form. The constructor finds the settings folder,
 * narrows its permissions, makes the "logs" folder and only then opens the file in it. Both sinks
 * are registered with the shared logger and also kept in Pimpl, where flush and the accessors find
 * them. The telemetry sink is given the shared link instead of the service itself, which lets the
 * destructor detach the service while the sink lives on.
 */
#include "app/LogSetup.h"

#include <fmt/format.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/spdlog.h>

#include <string>
#include <utility>

#include "app/JsonMessageFormatter.h"
#include "app/LogFileSink.h"
#include "app/SettingsFolder.h"
#include "app/telemetry/TelemetryLogSink.h"
#include "common/BuildInfo.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/Assert.h"
#include "fyrne/Logger.h"
#include "fyrne/gui/actions/GetAppSettingsPath.h"
#include "fyrne/platform/Process.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/FileSystem.h"
#include "fyrne/vfs/actions/VfsActions.h"

namespace qeth::app {
namespace {

// One JSON object per record; 'J' is the escaped message.
std::unique_ptr<spdlog::formatter> makeJsonLinesFormatter() {
  // Two formatters read this text in turn: fmt turns the doubled braces into single ones and puts
  // in the version, hash and system once, then spdlog fills the % flags for each record.
  const std::string pattern = fmt::format(
      "{{\"tm\":\"%Y-%m-%dT%T%z\",\"vs\":\"{}.{}.{}\",\"h\":\"{}\",\"pl\":\"{} {}\",\"tr\":%t,\"ch\":\"%n\","
      "\"lv\":\"%l\",\"ms\":\"%J\"}}",
      common::build::kVersionMajor, common::build::kVersionMinor, common::build::kVersionPatch, common::build::kBuildHash, "kLinux",
      fyrne::getOsVersionString());
  auto formatter = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::local, "\n");
  // The flag has to be known before set_pattern, which compiles the pattern with the flags
  // registered so far.
  formatter->add_flag<JsonMessageFormatter>('J').set_pattern(pattern);
  return formatter;
}

}  // namespace

struct LogSetup::Pimpl {
  std::shared_ptr<spdlog::sinks::sink> fileSink;
  std::shared_ptr<spdlog::sinks::sink> telemetrySink;
  // Created with the struct, because the destructor locks it even when the constructor returned
  // early.
  std::shared_ptr<TelemetryLogSink::Link> link = std::make_shared<TelemetryLogSink::Link>();
};

LogSetup::LogSetup(const fyrne::SystemContext& context, TelemetryService& telemetry)
    : m_pimpl(std::make_unique<Pimpl>()) {
  const fyrne::Path folder = context.actionRunner->run(fyrne::gui::actions::GetAppSettingsPath{});
  // Both sink pointers stay null here, which flush allows for.
  if (!folder.valid()) {
    return;
  }
  const std::shared_ptr<fyrne::vfs::FileSystem> fileSystem =
      context.actionRunner->run(fyrne::vfs::actions::GetFileSystem{});
  FYRNE_ASSERT(fileSystem != nullptr);
  narrowSettingsFolder(folder);
  const fyrne::Path logs = folder.append("logs");
  fyrne::vfs::File logsFolder = fileSystem->getFile(logs);
  if (!logsFolder.exists()) {
    (void)logsFolder.createDirectory(fyrne::vfs::WriteAccess::kOwnerOnly);
  }

  // The log is the owner's alone, as every data file of the application, and never written
  // through a link planted at its name.
  if (auto fileSink = LogFileSink::open(std::string(logs.text()), "error", "jsonl", kMaxFileSize, kMaxFiles)) {
    (*fileSink)->set_level(spdlog::level::warn);
    (*fileSink)->set_formatter(makeJsonLinesFormatter());
    m_pimpl->fileSink = std::move(*fileSink);
    fyrne::addLogSink(m_pimpl->fileSink);
  } else {
    // Only the file sink is given up; the telemetry sink is still set up below.
    fyrne::getLogger("app")->warn("Failed to open the log file: {}", fileSink.error().message());
  }

  // Set before the sink is registered, so that its first record already finds the service.
  m_pimpl->link->service = &telemetry;
  auto telemetrySink = std::make_shared<TelemetryLogSink>(m_pimpl->link);
  // Passes on the bare message text, without time, level or logger name.
  telemetrySink->set_formatter(
      std::make_unique<spdlog::pattern_formatter>("%v", spdlog::pattern_time_type::local, "\n"));
  telemetrySink->set_level(spdlog::level::err);
  m_pimpl->telemetrySink = std::move(telemetrySink);
  fyrne::addLogSink(m_pimpl->telemetrySink);
}

LogSetup::~LogSetup() {
  // Waits for whoever holds the link's lock, so the service is not taken away in the middle of
  // their work.
  const std::scoped_lock lock(m_pimpl->link->lock);
  m_pimpl->link->service = nullptr;
}

void LogSetup::flush() {
  if (m_pimpl->fileSink) {
    m_pimpl->fileSink->flush();
  }
  if (m_pimpl->telemetrySink) {
    m_pimpl->telemetrySink->flush();
  }
}

const std::shared_ptr<spdlog::sinks::sink>& LogSetup::fileSink() const noexcept { return m_pimpl->fileSink; }
const std::shared_ptr<spdlog::sinks::sink>& LogSetup::telemetrySink() const noexcept {
  return m_pimpl->telemetrySink;
}

}  // namespace qeth::app
