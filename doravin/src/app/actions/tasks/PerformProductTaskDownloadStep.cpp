#include "app/actions/tasks/PerformProductTaskDownloadStep.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/actions/Util.h"
#include "app/actions/tasks/PackageArchiveFiles.h"
#include "app/actions/tasks/TaskStepLimits.h"
#include "app/model/ProductTaskError.h"
#include "cloud/actions/ApiGetPackageDownload.h"
#include "fyrne/ActionContext.h"
#include "fyrne/Any.h"
#include "fyrne/TypeDb.h"
#include "fyrne/net/HttpErrorCodes.h"
#include "fyrne/net/HttpRequestProgress.h"
#include "fyrne/net/HttpResponse.h"
#include "fyrne/net/actions/HttpGet.h"
#include "fyrne/platform/Mutex.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/NativeFileSystem.h"

namespace qeth::app::actions {
namespace {

constexpr double kRetryAfterSeconds = 30.0;
constexpr int kMaxAttempts = 128;

fyrne::Mutex g_clockMutex{fyrne::LockRank::kLeaf, "the download step's test clock"};
std::function<long long()> g_testClock;

long long monotonicNanoseconds() {
  {
    std::scoped_lock lock(g_clockMutex);
    if (g_testClock) {
      return g_testClock();
    }
  }
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool isSuccessStatus(int status) noexcept { return status >= 200 && status <= 299; }

int statusNumber(fyrne::net::HttpStatusCode status) noexcept { return static_cast<int>(status); }

bool startsWithHttps(std::string_view url) noexcept {
  constexpr std::string_view kScheme = "https://";
  return url.size() > kScheme.size() &&
         std::equal(kScheme.begin(), kScheme.end(), url.begin(), [](char expected, char c) {
           return expected == (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
         });
}

// Whether the error is the interrupted-transfer failure that the retry loop repeats.
bool isPartialData(const fyrne::Error& error) { return error.is(fyrne::net::kPartialData); }

fyrne::Error taskError(model::ProductTaskError record) { return fyrne::Error(fyrne::Any(std::move(record))); }

fyrne::Error taskError(ProductTaskIssue issue) {
  model::ProductTaskError record;
  record.issues.push_back(issue);
  return taskError(std::move(record));
}

// The figures of the request's last progress call that passed the report filter.
struct CapturedRequest {
  int statusCode = 0;
  std::optional<unsigned long long> announcedLength;
  unsigned long long receivedBytes = 0;
};

}  // namespace

void setDownloadStepClockForTesting(std::function<long long()> clock) {
  std::scoped_lock lock(g_clockMutex);
  g_testClock = std::move(clock);
}

void clearDownloadStepClockForTesting() noexcept {
  std::scoped_lock lock(g_clockMutex);
  g_testClock = nullptr;
}

fyrne::Result<PackageDownloadProgress> PerformProductTaskDownloadStep::operator()(fyrne::ActionContext& context) const {
  PackageDownloadProgress progress;
  for (;;) {
    const long long start = monotonicNanoseconds();
    fyrne::Result<fyrne::Nothing> attempt = tryDownload(context, progress);
    if (attempt) {
      return progress;
    }
    if (!isPartialData(attempt.error())) {
      return attempt.error();
    }
    const double seconds = static_cast<double>(monotonicNanoseconds() - start) * 1e-9;
    if (seconds < kRetryAfterSeconds) {
      return attempt.error();
    }
    ++progress.retryCount;
    if (progress.retryCount >= kMaxAttempts) {
      return fyrne::Error("Maximum number of download retries exceeded");
    }
  }
}

fyrne::Result<fyrne::Nothing> PerformProductTaskDownloadStep::tryDownload(fyrne::ActionContext& context,
                                                                         PackageDownloadProgress& progress) const {
  if (fyrne::Result<fyrne::Nothing> gate =
          checkActionPreconditions(context, AppStatus::kOnline, ActionRequirement::kProductTask);
      !gate) {
    return gate.error();
  }

  // The destination: an absolute path ending in ".zip" whose parent, the task's temporary
  // folder, passes its check (which says why a missing or refused one cannot serve) and is an
  // enterable directory.
  const std::shared_ptr<fyrne::vfs::NativeFileSystem>& files = fyrne::vfs::NativeFileSystem::instance();
  if (!destinationPath.valid() || !destinationPath.isAbsolute() || destinationPath.extension() != "zip") {
    return taskError(ProductTaskIssue::kInvalidDestinationPath);
  }
  if (fyrne::Result<fyrne::Nothing> folder = checkArchiveFolder(destinationPath); !folder) {
    return folder.error();
  }
  fyrne::vfs::File destination = files->getFile(destinationPath);
  fyrne::vfs::File parent = files->getFile(destinationPath.parent());
  if (!destination.path().valid() || !parent.path().valid() || !parent.isDirectory() || !parent.isExecutable()) {
    return taskError(ProductTaskIssue::kInvalidDestinationPath);
  }
  const unsigned long long freeSpace = parent.freeSpace();
  // Only a regular file of the user's is resumed or taken as complete.
  if (fyrne::Result<fyrne::Nothing> aside = setAsideUntrustedArchiveFiles(destinationPath); !aside) {
    model::ProductTaskError record;
    record.issues.push_back(ProductTaskIssue::kFailedToWriteToFile);
    record.relatedPath = destinationPath;
    return taskError(std::move(record));
  }
  destination.refreshAttributes();
  // A destination that is not a regular file counts as absent.
  const bool destinationExists = destination.exists() && destination.isFile();
  const unsigned long long destinationSize = destinationExists ? destination.size() : 0;

  fyrne::Result<cloud::model::QvDownload> descriptor =
      context.run(cloud::actions::ApiGetPackageDownload{packageId}, getAppEntity(context));
  if (!descriptor) {
    return descriptor.error();
  }
  // A package that changed on the service since the task was planned is downloaded as the
  // service now describes it; the result's total size tells the task controller, which plans
  // the package anew. Its partial file is resumed only as far as its validator still holds.
  if (descriptor->size <= 0) {
    return taskError(ProductTaskIssue::kDownloadSizeDoesNotMatchPackageSize);
  }
  const auto expected = static_cast<unsigned long long>(descriptor->size);
  // The archive is checked by its size alone, so only a TLS transfer protects its content.
  if (!startsWithHttps(descriptor->url)) {
    model::ProductTaskError record;
    record.issues.push_back(ProductTaskIssue::kDownloadFailed);
    record.relatedUrl = descriptor->url;
    return taskError(std::move(record));
  }
  progress.totalSize = fyrne::ByteSize(expected);

  if (destinationExists && destinationSize == expected) {
    progress.downloadedSize = progress.totalSize;
    context.setProgress(1.0f, fyrne::Any(progress));
    return fyrne::Nothing{};
  }
  const bool resume = destinationExists && destinationSize > 0 && destinationSize < expected;
  const unsigned long long offset = resume ? destinationSize : 0;

  fyrne::net::actions::HttpGet request;
  request.url = descriptor->url;
  request.timeoutMs = 10000;
  request.destFilePath = destinationPath;
  request.loadHeaders = true;
  request.loadBody = true;
  request.followRedirects = true;
  request.abortOnLowSpeed = true;
  request.allowOverwrite = true;
  request.suppressLogging = false;
  request.appendToFile = resume;
  request.maxFileBytes = static_cast<long long>(expected);
  request.validatorFilePath = makeArchiveValidatorPath(destinationPath);
  if (resume) {
    request.headers["Range"] = fmt::format("bytes={}-", offset);
  }

  const unsigned long long required = expected + kSpaceMargin - offset;
  if (freeSpace < required) {
    return taskError(ProductTaskIssue::kInsufficientTempSpace);
  }

  const long long requestStart = monotonicNanoseconds();
  CapturedRequest captured;
  // A server that ignores the range answers 200 with the whole archive, which replaces the file:
  // its bytes then count from the start.
  const auto offsetFor = [&](int status) { return status == 206 ? offset : 0ULL; };
  const auto fractionOf = [&](unsigned long long onDisk) {
    return expected > 0 ? static_cast<float>(static_cast<double>(onDisk) / static_cast<double>(expected)) : 0.0f;
  };
  const auto onProgress = [&](float, const fyrne::Any& payload) {
    const auto* report = payload.tryGet<fyrne::net::HttpRequestProgress>();
    if (report == nullptr || context.secondsSinceLastProgress() < kReportInterval) {
      return;
    }
    captured.statusCode = statusNumber(report->statusCode);
    captured.announcedLength =
        report->totalDownloadSize ? std::optional(report->totalDownloadSize->value) : std::nullopt;
    captured.receivedBytes = report->downloadedSize.value;
    if (!isSuccessStatus(captured.statusCode)) {
      return;
    }
    progress.downloadedSize = fyrne::ByteSize(offsetFor(captured.statusCode) + captured.receivedBytes);
    progress.momentaryBps = fyrne::ByteSize(report->momentaryDownloadBps);
    progress.totalBps = fyrne::ByteSize(report->averageDownloadBps);
    context.setProgress(fractionOf(progress.downloadedSize.value), fyrne::Any(progress));
  };
  fyrne::Result<fyrne::net::HttpResponse> response = context.run(request, context.entityId(), onProgress);

  progress.momentaryBps = fyrne::ByteSize();
  context.setProgress(context.progress(), fyrne::Any(progress));
  if (!context.shouldRun()) {
    return fyrne::Error("Action was canceled");
  }

  model::ProductTaskError record;
  if (!response) {
    const fyrne::Error& failure = response.error();
    if (isPartialData(failure)) {
      return failure;
    }
    record.relatedUrl = request.url;
    record.relatedStatusCode = static_cast<fyrne::net::HttpStatusCode>(captured.statusCode);
    if (failure.is(fyrne::net::kOutputStreamNotCreated) || failure.is(fyrne::net::kOutputStreamNotWritten)) {
      if (files->getFile(destinationPath.parent()).freeSpace() < required) {
        record.issues.push_back(ProductTaskIssue::kInsufficientTempSpace);
      }
    }
    // More bytes than the package has: what the file holds is no part of this package, and a
    // resume would only ask for the same range again.
    if (failure.is(fyrne::net::kFileSizeLimitPassed)) {
      discardPackageArchive(destinationPath);
      record.issues.push_back(ProductTaskIssue::kDownloadedSizeDoesNotMatchPackageSize);
    } else {
      record.issues.push_back(ProductTaskIssue::kDownloadFailed);
    }
    const double seconds = static_cast<double>(monotonicNanoseconds() - requestStart) * 1e-9;
    record.requestErrorDetails = fmt::format("{} / r={} b={} t={}-{} d={} tm={}s c={}", failure.message(), resume,
                                             progress.totalBps.value, expected, captured.announcedLength.value_or(0),
                                             captured.receivedBytes, seconds, progress.retryCount);
    return taskError(std::move(record));
  }

  const int status = statusNumber(response->statusCode);
  // The partial file reaches past the end of what the server has (and its validator, if it kept
  // one, still held): the package is not what the file began, so the next attempt starts over.
  if (resume && status == 416) {
    discardPackageArchive(destinationPath);
    record.relatedStatusCode = response->statusCode;
    record.issues.push_back(ProductTaskIssue::kDownloadedSizeDoesNotMatchPackageSize);
    record.requestErrorDetails = fmt::format("HTTP {}", status);
    return taskError(std::move(record));
  }
  if (!isSuccessStatus(status)) {
    record.relatedStatusCode = response->statusCode;
    record.issues.push_back(ProductTaskIssue::kDownloadFailed);
    record.requestErrorDetails = fmt::format("HTTP {}", status);
    return taskError(std::move(record));
  }
  fyrne::vfs::File written = files->getFile(destinationPath);
  if (!written.exists() || !written.isFile()) {
    return taskError(ProductTaskIssue::kDownloadFailed);
  }
  if (written.size() != expected) {
    discardPackageArchive(destinationPath);
    return taskError(ProductTaskIssue::kDownloadedSizeDoesNotMatchPackageSize);
  }
  progress.downloadedSize = fyrne::ByteSize(offsetFor(status) + response->downloadedSize.value);
  // A complete archive is never resumed: its validator has served.
  if (fyrne::vfs::File validator = files->getFile(makeArchiveValidatorPath(destinationPath)); validator.exists()) {
    static_cast<void>(validator.remove());
  }
  return fyrne::Nothing{};
}

void PerformProductTaskDownloadStep::bindFields(fyrne::TypeBuilder<PerformProductTaskDownloadStep>& t) {
  // The progress record is hidden: it is reported while the step runs, never saved.
  t.db().registerModel<PackageDownloadProgress>(
      "PackageDownloadProgress", fyrne::TypeOptions::kTransient, [](fyrne::TypeBuilder<PackageDownloadProgress>& p) {
        p.bindField<&PackageDownloadProgress::totalSize>("totalSize");
        p.bindField<&PackageDownloadProgress::downloadedSize>("downloadedSize");
        p.bindField<&PackageDownloadProgress::totalBps>("totalBps");
        p.bindField<&PackageDownloadProgress::momentaryBps>("momentaryBps");
        p.bindField<&PackageDownloadProgress::retryCount>("retryCount");
      });
  t.bindField<&PerformProductTaskDownloadStep::packageId>("packageId");
  t.bindField<&PerformProductTaskDownloadStep::destinationPath>("destinationPath");
  t.bindField<&PerformProductTaskDownloadStep::expectedSize>("expectedSize");
}

}  // namespace qeth::app::actions
