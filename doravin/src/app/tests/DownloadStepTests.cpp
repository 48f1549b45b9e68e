/*
 * Runs the package download step against a real nginx and checks its result, its progress reports,
 * the requests in nginx's log and the file left on disk. A test first serves its archives with
 * startNginx, then gives their addresses and sizes to startSystem, which needs the running
 * server's port, and then calls runStep one or more times on the same file. Interruptions come
 * from a stop request, a proxy that cuts connections, a file size limit and killed processes.
 * nginx writes its log in its own time, so a test waits for the expected number of entries before
 * it compares them.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/actions/tasks/PackageArchiveFiles.h"
#include "app/actions/tasks/PerformProductTaskDownloadStep.h"
#include "app/model/ProductTaskError.h"
#include "fyrne/platform/VolumeSpace.h"
#include "support/DownloadStepFixture.h"
#include "support/FileSizeLimit.h"
#include "support/GroupDatabaseScope.h"
#include "support/KilledDriver.h"
#include "support/TaskStepChecks.h"

namespace qeth::app {
namespace {

using testing::issuesOf;
using testing::kMiB;
using testing::testSeed;
using actions::PackageDownloadProgress;
using testing::CuttingProxy;
using testing::LoggedRequest;

constexpr unsigned long long kSize = 5000;
// The free space that the step wants on top of the bytes still to come. With 1000 of 5000 bytes on
// disk it needs 4000 + 1048576 = 1052576 bytes; the table below passes with that number and fails
// with 1052575.
constexpr unsigned long long kMargin = 1048576;
// Text for failure messages: the task's own record says more than the general message, so it comes
// first when the error carries one.
std::string describe(const fyrne::Result<PackageDownloadProgress>& result) {
  if (result) {
    return "success";
  }
  if (const auto* record = result.error().payload().tryGet<model::ProductTaskError>()) {
    return model::formatProductTaskError(*record);
  }
  return std::string(result.error().message());
}

// Null for a success and for an error without such a record, so one ASSERT_NE covers both. The
// pointer leads into the result's payload and is valid as long as the result is.
const model::ProductTaskError* taskErrorOf(const fyrne::Result<PackageDownloadProgress>& result) {
  return result ? nullptr : result.error().payload().tryGet<model::ProductTaskError>();
}

// Lets the tests with 16 and 32 MiB archives compare two short texts, so that a mismatch does not
// print the contents.
std::string sha256(const std::string& bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  // The array has room for the longest digest, while length is the 32 bytes that SHA-256 fills.
  // The high half of a byte goes first: 0x3f gives "3" and then "f", so the text has 64
  // characters.
  for (unsigned int i = 0; i < length; ++i) {
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 15];
  }
  return text;
}

using DownloadStepTest = testing::DownloadStepTest;

// Each row pairs what the file holds before an attempt with what the service and the server
// answer. Every row gets a file of its own, so no row resumes what another one left.
TEST_F(DownloadStepTest, AttemptsAgainstNginx) {
  startNginx({{"pkg.zip", kSize}});
  // No server is started on this port, so the connection is refused and nginx's log stays as it
  // was.
  const int refusedPort = fyrne::net::test::NginxServer::freePort();
  const std::string refusedUrl = "https://127.0.0.1:" + std::to_string(refusedPort) + "/pkg.zip";
  const std::string plainHttpUrl = "http://127.0.0.1:" + std::to_string(m_nginx->port()) + "/files/pkg.zip";
  // Each entry is a package id, its address and the size that the service gives. Packages 6, 8 and
  // 9 claim 5001, 4999 and 7000 bytes for a file of 5000. The step is made with kSize in every
  // case, so these rows show that the service's size is the one that counts.
  startSystem({{1, m_nginx->url("/files/pkg.zip"), kSize},
               {2, m_nginx->url("/whole/pkg.zip"), kSize},
               {3, m_nginx->url("/moved/pkg.zip"), kSize},
               {4, m_nginx->url("/files/missing.zip"), kSize},
               {5, refusedUrl, kSize},
               {6, m_nginx->url("/files/pkg.zip"), kSize + 1},
               {7, plainHttpUrl, kSize},
               {8, m_nginx->url("/files/pkg.zip"), kSize - 1},
               {9, m_nginx->url("/files/pkg.zip"), kSize + 2000}});
  const std::string source = m_nginx->content("pkg.zip");
  // What an interrupted download left behind: the first 1000 bytes, so that a resume must ask for
  // "bytes=1000-".
  const std::string head = source.substr(0, 1000);
  using enum ProductTaskIssue;
  struct Case {
    const char* trace;
    long long packageId;
    std::optional<std::string> before;  // absent without
    std::optional<unsigned long long> freeSpace;
    std::vector<ProductTaskIssue> issues;  // none for success
    std::vector<LoggedRequest> requests;   // what reaches nginx (uri, status, range)
    std::optional<std::string> after;      // absent without
    int relatedStatus;
    bool relatedUrl;
    const char* details;  // pattern of the details text; null for none
  };
  // Empty values with names, so that a row can say what is absent. Without a set free space the
  // case runs with what the volume really has.
  const std::vector<ProductTaskIssue> kSuccess;
  const std::vector<LoggedRequest> kNoRequest;
  const std::optional<std::string> kAbsent;
  const std::optional<unsigned long long> kRealSpace;
  // A range of "-" means that the request had no Range header. A file of 6000 bytes is too long
  // for package 1, so the step drops it and fetches all 5000 again with a 200. The same file fits
  // package 9, said to have 7000 bytes, so the step asks for "bytes=6000-"; nginx has 5000,
  // answers 416, and the file is discarded.
  const Case cases[] = {
      {"complete", 1, source, kRealSpace, kSuccess, kNoRequest, source, 0, false, nullptr},
      {"resumed, free space equal to the requirement", 1, head, kSize - 1000 + kMargin, kSuccess,
       {{"/files/pkg.zip", 206, "bytes=1000-"}}, source, 0, false, nullptr},
      {"resumed, free space one byte short", 1, head, kSize - 1000 + kMargin - 1, {kInsufficientTempSpace}, kNoRequest,
       head, 0, false, nullptr},
      {"resumed from a server that ignores Range", 2, head, kRealSpace, kSuccess,
       {{"/whole/pkg.zip", 200, "bytes=1000-"}}, source, 0, false, nullptr},
      {"longer than expected", 1, std::string(6000, 'x'), kRealSpace, kSuccess, {{"/files/pkg.zip", 200, "-"}}, source,
       0, false, nullptr},
      {"empty", 1, "", kRealSpace, kSuccess, {{"/files/pkg.zip", 200, "-"}}, source, 0, false, nullptr},
      {"redirected", 3, kAbsent, kRealSpace, kSuccess, {{"/moved/pkg.zip", 302, "-"}, {"/files/pkg.zip", 200, "-"}},
       source, 0, false, nullptr},
      {"404", 4, kAbsent, kRealSpace, {kDownloadFailed}, {{"/files/missing.zip", 404, "-"}}, "", 404, false, "HTTP 404"},
      {"refused connection", 5, kAbsent, kRealSpace, {kDownloadFailed}, kNoRequest, "", 0, true,
       R"(Couldn't connect to server / r=false b=0 t=5000-0 d=0 tm=[0-9.e-]+s c=0)"},
      // The service's size rules; a file that cannot be the package is discarded, so that the
      // next attempt starts over instead of asking for the same range again.
      {"server sends less than the service's size", 6, kAbsent, kRealSpace,
       {kDownloadedSizeDoesNotMatchPackageSize}, {{"/files/pkg.zip", 200, "-"}}, kAbsent, 0, false, nullptr},
      {"server sends more than the service's size", 8, kAbsent, kRealSpace,
       {kDownloadedSizeDoesNotMatchPackageSize}, {{"/files/pkg.zip", 200, "-"}}, kAbsent, 200, true,
       R"(The file passed the size limit of 4999 bytes / .*)"},
      {"partial file past the end of the server's", 9, std::string(6000, 'x'), kRealSpace,
       {kDownloadedSizeDoesNotMatchPackageSize}, {{"/files/pkg.zip", 416, "bytes=6000-"}}, kAbsent, 416, false,
       "HTTP 416"},
      {"descriptor address over plain http", 7, kAbsent, kRealSpace, {kDownloadFailed}, kNoRequest, kAbsent, 0, true,
       nullptr},
  };

  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    const std::string file = "case" + std::to_string(index++) + ".zip";
    if (c.before) {
      m_folder.write(file, *c.before);
    }
    // The free space set for an earlier case would otherwise still hold in this one.
    fyrne::platform::clearVolumeSpaceForTesting();
    if (c.freeSpace) {
      fyrne::platform::setVolumeFreeSpaceForTesting(m_folder.native().string(), *c.freeSpace);
    }
    // Both logs grow over the whole table, so the entries of this case are those past these
    // counts. The case before has already waited for its own requests, so the number is settled.
    const std::size_t logged = loggedRequests().size();
    const std::size_t descriptorRequests = m_api->requestsTo(descriptorPath(c.packageId)).size();

    std::vector<Report> reports;
    const fyrne::Result<PackageDownloadProgress> result = runStep(makeStep(c.packageId, kSize, file), reports);

    // The descriptor is fetched once in every case, even when the complete archive is already on
    // disk, because the service's size decides whether it is complete.
    EXPECT_EQ(m_api->requestsTo(descriptorPath(c.packageId)).size(), descriptorRequests + 1);
    if (c.issues.empty()) {
      ASSERT_TRUE(result) << describe(result);
      EXPECT_EQ(result->totalSize.value, kSize);
      EXPECT_EQ(result->downloadedSize.value, kSize);
      EXPECT_EQ(result->retryCount, 0);
    } else {
      const model::ProductTaskError* record = taskErrorOf(result);
      ASSERT_NE(record, nullptr) << describe(result);
      EXPECT_EQ(issuesOf(*record), c.issues);
      EXPECT_EQ(static_cast<int>(record->relatedStatusCode), c.relatedStatus);
      EXPECT_EQ(record->relatedUrl.has_value(), c.relatedUrl);
      if (c.details != nullptr) {
        ASSERT_TRUE(record->requestErrorDetails.has_value());
        // regex_match must cover the whole text. The patterns leave room for what changes from run
        // to run, such as the time a connection took.
        EXPECT_TRUE(std::regex_match(*record->requestErrorDetails, std::regex(c.details)))
            << *record->requestErrorDetails;
      } else {
        EXPECT_FALSE(record->requestErrorDetails.has_value());
      }
    }
    // This holds for the "complete" row alone: the other rows without a request fail.
    if (c.requests.empty() && c.issues.empty()) {
      ASSERT_EQ(reports.size(), 1U) << "the complete archive is reported once";
      EXPECT_EQ(reports.back().progress.downloadedSize.value, kSize);
      EXPECT_FLOAT_EQ(reports.back().fraction, 1.0f);
    }
    // The wait covers a log entry that comes late, and the equality below it also catches a
    // request too many.
    const std::vector<LoggedRequest> requests = waitForLoggedRequests(logged + c.requests.size());
    ASSERT_EQ(requests.size(), logged + c.requests.size());
    for (std::size_t i = 0; i < c.requests.size(); ++i) {
      EXPECT_EQ(requests[logged + i].uri, c.requests[i].uri);
      EXPECT_EQ(requests[logged + i].status, c.requests[i].status);
      EXPECT_EQ(requests[logged + i].range, c.requests[i].range);
    }
    const std::optional<std::string> after = readFile(file);
    // No file and an empty file are different outcomes: a 404 leaves an empty file, a size
    // mismatch leaves none.
    EXPECT_EQ(after.has_value(), c.after.has_value());
    if (after && c.after) {
      EXPECT_EQ(after->size(), c.after->size());
      // EXPECT_TRUE on the comparison keeps the bytes of both files out of the failure message.
      EXPECT_TRUE(*after == *c.after) << "the file differs from the expected content";
    }
  }
}

TEST_F(DownloadStepTest, RefusesDestinationsBeforeAnyRequest) {
  startNginx({{"pkg.zip", kSize}});
  startSystem({{1, m_nginx->url("/files/pkg.zip"), kSize}});
  std::filesystem::create_directory(m_folder.native("locked"));
  // Without its x bit a folder can be listed, but nothing in it can be opened.
  std::filesystem::permissions(m_folder.native("locked"), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_write);
  struct Case {
    const char* trace;
    fyrne::Path destination;
    // The default fits three of the four rows; the missing parent names its own issue.
    ProductTaskIssue issue = ProductTaskIssue::kInvalidDestinationPath;
  };
  const Case cases[] = {
      {"extension in upper case", m_folder.path("pkg.ZIP")},
      {"relative path", fyrne::Path("pkg.zip")},
      // The temporary folder is gone: the error says so, for the task's row.
      {"missing parent", m_folder.path("missing/pkg.zip"), ProductTaskIssue::kInvalidTempPath},
      {"parent without the x bit", m_folder.path("locked/pkg.zip")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    actions::PerformProductTaskDownloadStep step = makeStep(1, kSize, "unused.zip");
    // makeStep takes a plain file name, so the destination is replaced here with one that may be
    // relative or lie in another folder.
    step.destinationPath = c.destination;
    std::vector<Report> reports;
    const fyrne::Result<PackageDownloadProgress> result = runStep(step, reports);
    const model::ProductTaskError* record = taskErrorOf(result);
    ASSERT_NE(record, nullptr) << describe(result);
    EXPECT_EQ(issuesOf(*record), std::vector<ProductTaskIssue>{c.issue});
    if (c.issue == ProductTaskIssue::kInvalidTempPath) {
      // The text names the folder that is gone, not the archive that was to go into it.
      EXPECT_EQ(record->requestErrorDetails.value_or(""),
                "Cannot open " + m_folder.native("missing").string() + ": No such file or directory");
    }
  }
  // Not even the descriptor was asked for, so the path is checked before the step first uses the
  // network.
  EXPECT_TRUE(m_api->requests().empty());
  EXPECT_TRUE(loggedRequests().empty());
}

// A task kept from an earlier version may name a temporary folder in which others can rename
// entries: nothing there is downloaded to, set aside or removed, whatever lies under the
// archive's name.
TEST_F(DownloadStepTest, AFolderInWhichOthersCanRenameIsNeitherWrittenNorCleared) {
  startNginx({{"pkg.zip", kSize}});
  startSystem({{1, m_nginx->url("/files/pkg.zip"), kSize}});
  // Others reach the test's folder, and the group of its folders has another member.
  ASSERT_EQ(chmod(m_folder.native().c_str(), 0755), 0);
  // It stays in force until the test ends, since the group-write case counts as shared only while
  // the group has that other member.
  const testing::GroupDatabaseScope sharedGroup;
  struct Case {
    const char* folder;
    std::filesystem::perms mode;
  };
  const Case cases[] = {
      {"others-write", std::filesystem::perms::all},
      {"group-write", std::filesystem::perms::owner_all | std::filesystem::perms::group_all},
  };
  // As long as the package itself, so that by its size the file looks like a finished download.
  // The step must refuse the folder before it looks at the archive, or it would report success for
  // these bytes.
  const std::string planted(kSize, 'p');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    std::filesystem::create_directory(m_folder.native(c.folder));
    // Set in a step of its own, because the umask would take the write bits for others away from a
    // newly created folder.
    std::filesystem::permissions(m_folder.native(c.folder), c.mode);
    const std::filesystem::path archive = m_folder.native(c.folder) / "pkg.zip";
    std::ofstream(archive, std::ios::binary) << planted;
    actions::PerformProductTaskDownloadStep step = makeStep(1, kSize, "unused.zip");
    step.destinationPath = m_folder.path(std::string(c.folder) + "/pkg.zip");
    std::vector<Report> reports;
    const fyrne::Result<PackageDownloadProgress> result = runStep(step, reports);
    const model::ProductTaskError* record = taskErrorOf(result);
    ASSERT_NE(record, nullptr) << describe(result);
    EXPECT_EQ(issuesOf(*record), std::vector<ProductTaskIssue>{ProductTaskIssue::kInvalidTempPath});
    EXPECT_EQ(record->relatedPath, m_folder.path(c.folder));
    const std::string reason =
        "Others can rename files in " + m_folder.native(c.folder).string() + ": pick a folder only you can change";
    EXPECT_EQ(record->requestErrorDetails.value_or(""), reason) << "the reason stays with the task";
    // Discarding goes by the same rule as downloading: the planted file must survive a direct call
    // too.
    actions::discardPackageArchive(step.destinationPath);
    EXPECT_EQ(readText(archive), planted);
    // The planted archive is the one entry left, so no validator or renamed copy was put beside
    // it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.native(c.folder)),
                            std::filesystem::directory_iterator()),
              1);
  }
  EXPECT_TRUE(m_api->requests().empty());
  EXPECT_TRUE(loggedRequests().empty());
}

// Every attempt is cut after 48 KiB of the connection, so it fails with partial data; a clock
// seam decides how long each attempt lasted. The step reads its clock three times an attempt
// (its start, the request's start, its end), so attempt k's duration is split over its last two.
TEST_F(DownloadStepTest, RepeatsOnlyLongInterruptedAttempts) {
  // Too large to complete within the retries: 128 attempts of at most 48 KiB bring 6 MiB of the 8.
  constexpr unsigned long long kLarge = 8 * kMiB;
  startNginx({{"large.zip", kLarge}});
  // The two bounds for the cut are equal, so the seed has no influence and every connection ends
  // at the same point.
  const CuttingProxy proxy(m_nginx->port(), 1, 48 * 1024, 48 * 1024);
  startSystem({{1, proxy.url("/files/large.zip"), static_cast<long long>(kLarge)}});
  // In nanoseconds, as the step's clock counts. The two values lie on either side of the limit: an
  // interrupted attempt of 30.0 s is repeated, one of 29.9 s is not.
  constexpr long long k29_9 = 29'900'000'000;
  constexpr long long k30_0 = 30'000'000'000;
  struct Case {
    const char* trace;
    std::vector<long long> durations;  // of the attempts in order; the last one repeats
    const char* message;
    std::size_t attempts;
  };
  const Case cases[] = {
      {"29.9 s", {k29_9}, "Download failed with partial data", 1},
      {"30.0 s, then 29.9 s", {k30_0, k29_9}, "Download failed with partial data", 2},
      {"30.0 s every time", {k30_0}, "Maximum number of download retries exceeded", 128},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    // The counters are shared with the clock function, so the test can read how often it was
    // called after the step has finished.
    auto reads = std::make_shared<long long>(0);
    auto now = std::make_shared<long long>(0);
    actions::setDownloadStepClockForTesting([reads, now, durations = c.durations] {
      const std::size_t attempt = static_cast<std::size_t>(*reads / 3);
      // The first read of an attempt leaves the time as it is, and the other two add half the
      // duration each. For 30.0 s and then 29.9 s the reads give 0, 15 and 30 s, then 30, 44.95
      // and 59.9 s. The first attempt lasts 30 s and is repeated; the second lasts 29.9 s and is
      // the last.
      if (*reads % 3 != 0) {
        *now += durations[std::min(attempt, durations.size() - 1)] / 2;
      }
      ++*reads;
      return *now;
    });
    const std::string file = "retry" + std::to_string(index++) + ".zip";
    const std::size_t logged = loggedRequests().size();
    std::vector<Report> reports;
    const fyrne::Result<PackageDownloadProgress> result = runStep(makeStep(1, kLarge, file), reports);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), c.message);
    // Guards the clock above: if the step read it more or less than three times an attempt, the
    // durations would fall on the wrong attempts.
    EXPECT_EQ(*reads, static_cast<long long>(3 * c.attempts));
    const std::vector<LoggedRequest> requests = waitForLoggedRequests(logged + c.attempts);
    ASSERT_EQ(requests.size(), logged + c.attempts);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front().progress.retryCount, 0);
    EXPECT_EQ(reports.back().progress.retryCount, static_cast<int>(c.attempts) - 1)
        << "the last attempt's reports carry the retries before it";
    for (std::size_t i = 1; i < reports.size(); ++i) {
      EXPECT_GE(reports[i].progress.retryCount, reports[i - 1].progress.retryCount);
    }
    const std::optional<std::string> partial = readFile(file);
    ASSERT_TRUE(partial.has_value());
    EXPECT_GT(partial->size(), 0U);
    EXPECT_LT(partial->size(), kLarge);
    // The pieces of all attempts must join without a gap or an overlap, so the file is compared
    // with the start of the served archive.
    EXPECT_TRUE(*partial == m_nginx->content("large.zip").substr(0, partial->size()));
  }
}

TEST_F(DownloadStepTest, StopRequestKeepsThePartialFileForTheNextRun) {
  constexpr unsigned long long kArchive = 3 * kMiB;
  startNginx({{"slow.zip", kArchive}});
  startSystem({{1, m_nginx->url("/slow/slow.zip"), static_cast<long long>(kArchive)}});
  const std::string source = m_nginx->content("slow.zip");

  std::vector<Report> reports;
  const fyrne::Result<PackageDownloadProgress> stopped =
      runStep(makeStep(1, kArchive, "slow.zip"), reports, [](fyrne::detail::ActionState& state, const Report& report) {
        // Stopping from within a report puts the cut in the middle of the transfer: 256 KiB have
        // arrived, and the throttled address leaves time before all 3 MiB have.
        if (report.progress.downloadedSize.value >= 256 * 1024) {
          state.running = 0;
        }
      });
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().message(), "Action was canceled");
  const std::string partial = readFile("slow.zip").value_or("");
  EXPECT_GE(partial.size(), 256 * 1024U);
  EXPECT_LT(partial.size(), kArchive);
  EXPECT_TRUE(partial == source.substr(0, partial.size()));

  reports.clear();
  const fyrne::Result<PackageDownloadProgress> resumed = runStep(makeStep(1, kArchive, "slow.zip"), reports);
  ASSERT_TRUE(resumed) << describe(resumed);
  const std::vector<LoggedRequest> requests = waitForLoggedRequests(2);
  ASSERT_EQ(requests.size(), 2U);
  // The first entry belongs to the stopped run. The second must start at the file's exact length:
  // one byte less would repeat data, one more would leave a gap.
  EXPECT_EQ(requests[1].range, "bytes=" + std::to_string(partial.size()) + "-");
  EXPECT_TRUE(readFile("slow.zip") == source);
}

// The partial file keeps the validator of the answer it began with: a package that changed on the
// server before the resume (new bytes of the same size, or a new size that the service now
// gives) comes whole and replaces what the file held.
TEST_F(DownloadStepTest, AResumeStartsOverWhenThePackageChangedMeanwhile) {
  constexpr unsigned long long kArchive = 2 * kMiB;
  constexpr unsigned long long kGrown = kArchive + 5000;
  startNginx({{"slow.zip", kArchive}, {"grown.zip", kGrown}});
  startSystem({{1, m_nginx->url("/slow/slow.zip"), static_cast<long long>(kArchive)},
               {2, m_nginx->url("/slow/grown.zip"), static_cast<long long>(kGrown)}});
  const std::string original = m_nginx->content("slow.zip");
  // The same length with other bytes, so the size alone cannot give the change away.
  const std::string reversed(original.rbegin(), original.rend());
  struct Case {
    const char* trace;
    long long resumedPackage;  // whose descriptor the resume gets
    const std::string* rewrite;  // what the server's file becomes meanwhile; null: unchanged
    std::string after;
  };
  const Case cases[] = {
      {"same size, other bytes", 1, &reversed, reversed},
      {"a new size on the service", 2, nullptr, m_nginx->content("grown.zip")},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    const std::string file = "case" + std::to_string(index++) + ".zip";
    // The validator lies beside the archive as a hidden file: case0.zip has .case0.zip.validator.
    const std::string validator = "." + file + ".validator";
    std::vector<Report> reports;
    const fyrne::Result<PackageDownloadProgress> stopped =
        runStep(makeStep(1, kArchive, file), reports, [](fyrne::detail::ActionState& state, const Report& report) {
          if (report.progress.downloadedSize.value >= 256 * 1024) {
            state.running = 0;
          }
        });
    ASSERT_FALSE(stopped);
    const unsigned long long partial = readFile(file).value_or("").size();
    ASSERT_GT(partial, 0U);
    ASSERT_LT(partial, kArchive);
    EXPECT_TRUE(readFile(validator).has_value()) << "the validator is kept with the partial file";
    if (c.rewrite != nullptr) {
      const std::filesystem::path served = m_nginx->servedFile("slow.zip");
      std::ofstream(served, std::ios::binary | std::ios::trunc) << *c.rewrite;
      // nginx derives its validators from a file's time and size, and the time counts in whole
      // seconds. The size is the same here, so a rewrite within one second would go unnoticed
      // without this push forward.
      std::filesystem::last_write_time(served, std::filesystem::last_write_time(served) + std::chrono::seconds(10));
    }
    const std::size_t logged = waitForLoggedRequests(loggedRequests().size()).size();

    // The step still expects kArchive. For package 2 the service now gives 5000 bytes more, and
    // the result must carry that new total.
    const fyrne::Result<PackageDownloadProgress> resumed = runStep(makeStep(c.resumedPackage, kArchive, file), reports);
    ASSERT_TRUE(resumed) << describe(resumed);
    EXPECT_EQ(resumed->totalSize.value, c.after.size()) << "the size the controller plans the package with";
    const std::vector<LoggedRequest> requests = waitForLoggedRequests(logged + 1);
    ASSERT_EQ(requests.size(), logged + 1);
    EXPECT_EQ(requests.back().range, "bytes=" + std::to_string(partial) + "-");
    // With If-Range the server sends the rest of the file only while the validator matches. Here
    // it does not, so the answer is the whole file with a 200, and the step must replace the
    // partial file instead of appending to it.
    EXPECT_NE(requests.back().ifRange, "-");
    EXPECT_EQ(requests.back().status, 200);
    EXPECT_TRUE(readFile(file) == c.after) << "the file holds the package the server has now";
    EXPECT_FALSE(readFile(validator).has_value()) << "a complete archive keeps no validator";
  }
}

TEST_F(DownloadStepTest, ReportsProgressOfAThrottledResumedTransfer) {
  constexpr unsigned long long kArchive = 3 * kMiB;
  constexpr unsigned long long kOffset = kMiB;
  startNginx({{"slow.zip", kArchive}});
  startSystem({{1, m_nginx->url("/slow/slow.zip"), static_cast<long long>(kArchive)}});
  const std::string source = m_nginx->content("slow.zip");
  // One of the three MiB is there beforehand. Progress counts it: no report may fall below
  // kOffset, and the fraction starts from about 0.33.
  m_folder.write("slow.zip", source.substr(0, kOffset));

  std::vector<Report> reports;
  const fyrne::Result<PackageDownloadProgress> result = runStep(makeStep(1, kArchive, "slow.zip"), reports);
  ASSERT_TRUE(result) << describe(result);
  EXPECT_EQ(result->downloadedSize.value, kArchive);
  EXPECT_TRUE(readFile("slow.zip") == source);

  // The reports during the transfer, then the one after the request ended.
  ASSERT_GE(reports.size(), 4U);
  bool flowing = false;
  // The last report is left out here, because it comes after the transfer and is checked by itself
  // below.
  for (std::size_t i = 0; i + 1 < reports.size(); ++i) {
    SCOPED_TRACE(i);
    const PackageDownloadProgress& progress = reports[i].progress;
    EXPECT_GE(progress.downloadedSize.value, kOffset);
    EXPECT_EQ(progress.totalSize.value, kArchive);
    EXPECT_FLOAT_EQ(reports[i].fraction, static_cast<float>(static_cast<double>(progress.downloadedSize.value) /
                                                            static_cast<double>(kArchive)));
    // One report with rates is enough, as an early one may come before any new byte has arrived.
    flowing = flowing || (progress.downloadedSize.value > kOffset && progress.momentaryBps.value > 0 &&
                          progress.totalBps.value > 0);
    if (i > 0) {
      // Reports are spaced a quarter of a second apart; the bound leaves one millisecond for
      // rounding.
      EXPECT_GE(std::chrono::duration<double>(reports[i].time - reports[i - 1].time).count(), 0.249);
      EXPECT_GE(progress.downloadedSize.value, reports[i - 1].progress.downloadedSize.value);
    }
  }
  EXPECT_TRUE(flowing) << "a report while bytes flowed carries the rates";
  // The closing report shows that nothing flows any more and repeats the size of the one before
  // it.
  EXPECT_EQ(reports.back().progress.momentaryBps.value, 0U);
  EXPECT_EQ(reports.back().progress.downloadedSize.value, reports[reports.size() - 2].progress.downloadedSize.value);
}

TEST_F(DownloadStepTest, DiskFullDuringTheTransfer) {
  constexpr unsigned long long kArchive = kMiB;
  constexpr unsigned long long kLimit = 256 * 1024;
  startNginx({{"pkg.zip", kArchive}});
  startSystem({{1, m_nginx->url("/files/pkg.zip"), static_cast<long long>(kArchive)}});

  std::vector<Report> reports;
  // Optional, so that it can be filled inside the block and read after the file size limit has
  // ended.
  std::optional<fyrne::Result<PackageDownloadProgress>> result;
  {
    // The limit must be gone before the test goes on, as it would also hold for other files the
    // process writes.
    fyrne::vfs::test::FileSizeLimit limit(kLimit);
    // The volume fills up once the transfer started.
    result = runStep(makeStep(1, kArchive, "pkg.zip"), reports, [this](fyrne::detail::ActionState&, const Report&) {
      // Space must be sufficient at the start, or the step would refuse before any request. With
      // 1000 bytes left by the time the write fails, the record names the lack of space as well as
      // the failed download.
      fyrne::platform::setVolumeFreeSpaceForTesting(m_folder.native().string(), 1000);
    });
  }
  const model::ProductTaskError* record = taskErrorOf(*result);
  ASSERT_NE(record, nullptr) << describe(*result);
  using enum ProductTaskIssue;
  EXPECT_EQ(issuesOf(*record), (std::vector<ProductTaskIssue>{kInsufficientTempSpace, kDownloadFailed}));
  EXPECT_EQ(record->relatedUrl, m_nginx->url("/files/pkg.zip"));
  ASSERT_TRUE(record->requestErrorDetails.has_value());
  const std::regex details(R"(Failed to write to output stream / r=false b=\d+ t=1048576-\d+ d=\d+ tm=[0-9.e-]+s c=0)");
  EXPECT_TRUE(std::regex_match(*record->requestErrorDetails, details)) << *record->requestErrorDetails;
  const std::string partial = readFile("pkg.zip").value_or("");
  // Writing stops at the limit, and the 262144 bytes before it remain usable for a resume.
  EXPECT_EQ(partial.size(), kLimit) << "the partial file stays";
  EXPECT_TRUE(partial == m_nginx->content("pkg.zip").substr(0, kLimit));
}

// Each run of the step ends at a drop; the next run resumes from what the file holds.
TEST_F(DownloadStepTest, DropsAtRandomPointsEndWithTheServedArchive) {
  constexpr unsigned long long kArchive = 32 * kMiB;
  const unsigned seed = testSeed();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (QETH_TEST_SEED repeats it)");
  startNginx({{"large.zip", kArchive}});
  // One connection may carry between 16 KiB and 8 MiB, drawn from the seed, so the archive of 32
  // MiB takes several runs.
  const CuttingProxy proxy(m_nginx->port(), seed, 16 * 1024, 8 * static_cast<long long>(kMiB));
  startSystem({{1, proxy.url("/files/large.zip"), static_cast<long long>(kArchive)}});

  std::vector<std::string> expectedRanges;
  bool done = false;
  // The bound of 200 ends the test when the runs make no headway; a failed run is expected and
  // simply leads to the next.
  for (int run = 0; run < 200 && !done; ++run) {
    // Every earlier attempt reached nginx: a drop comes after the answer began.
    ASSERT_EQ(waitForLoggedRequests(expectedRanges.size()).size(), expectedRanges.size());
    const std::optional<std::string> before = readFile("large.zip");
    const std::size_t size = before ? before->size() : 0;
    // Taken from the file before the run: a missing and an empty file both mean a request without
    // a Range header.
    expectedRanges.push_back(size > 0 ? "bytes=" + std::to_string(size) + "-" : "-");
    std::vector<Report> reports;
    const fyrne::Result<PackageDownloadProgress> result = runStep(makeStep(1, kArchive, "large.zip"), reports);
    done = result.hasValue();
  }
  ASSERT_TRUE(done);
  EXPECT_GT(expectedRanges.size(), 2U) << "the proxy dropped connections";
  EXPECT_EQ(sha256(readFile("large.zip").value_or("")), sha256(m_nginx->content("large.zip")));
  const std::vector<LoggedRequest> requests = waitForLoggedRequests(expectedRanges.size());
  // One request for each run: these attempts are far too short to be repeated within the step.
  ASSERT_EQ(requests.size(), expectedRanges.size());
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].range, expectedRanges[i]) << "request " << i;
  }
}

// The driver runs the step in a process of its own, which the test kills at random moments once
// its transfer is under way, and finally lets finish. nginx's log shows that each run resumed
// where the killed one left the file.
TEST_F(DownloadStepTest, KilledProcessesEndWithTheServedArchive) {
  constexpr unsigned long long kArchive = 16 * kMiB;
  const unsigned seed = testSeed();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (QETH_TEST_SEED repeats it)");
  startNginx({{"slow.zip", kArchive}});
  startSystem({{1, m_nginx->url("/slow/slow.zip"), static_cast<long long>(kArchive)}});
  // A process of its own can be killed at any instruction, which leaves the step no chance to
  // clean up or to save anything on the way out.
  const std::vector<std::string> arguments = {QETH_TASK_STEP_DRIVER, "PerformProductTaskDownloadStep", "packageId=1",
                                              "expectedSize=" + std::to_string(kArchive),
                                              "destinationPath=" + m_folder.native("slow.zip").string()};
  const auto fileSize = [this] {
    std::error_code error;
    // The error_code form does not throw: before the first run there is no file, and that counts
    // as a size of 0.
    const std::uintmax_t size = std::filesystem::file_size(m_folder.native("slow.zip"), error);
    return error ? std::uintmax_t{0} : size;
  };
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayMs(0, 300);
  // The Range header each run that asks nginx must send: the rest of what the file holds.
  std::vector<std::string> ranges;
  const auto expectRequest = [&](std::uintmax_t size) {
    // A run that finds the complete archive sends nothing to nginx, so no entry may be expected
    // for it.
    if (size < kArchive) {
      ranges.push_back(size > 0 ? "bytes=" + std::to_string(size) + "-" : "-");
    }
  };
  std::size_t partialKills = 0;
  for (int attempt = 0; attempt < 20; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    const std::uintmax_t before = fileSize();
    expectRequest(before);
    // The kill waits for the file's size to change, so the run's request has been answered by then
    // and will be logged. The random delay of up to 300 ms after that spreads the kills over the
    // transfer.
    testing::killDriverWhileItWorks(
        arguments, [&] { return fileSize() != before; }, std::chrono::milliseconds(delayMs(random)),
        std::chrono::milliseconds(2));
    const std::uintmax_t size = fileSize();
    // Counts the kills that came after new bytes were written and before the archive was complete;
    // the others prove nothing about a resume.
    partialKills += size > before && size < kArchive ? 1 : 0;
    // nginx logs the killed run's request before the next run starts, so the log keeps their order.
    ASSERT_EQ(waitForLoggedRequests(ranges.size()).size(), ranges.size());
  }
  EXPECT_GE(partialKills, 10U) << "most kills came during the transfer";
  // The finishing run resumes like the others, unless the last kill came after the final byte.
  expectRequest(fileSize());
  const std::string outcome = testing::runDriverUntilDone(arguments, 5, std::chrono::seconds(60));
  EXPECT_EQ(outcome, "OK");
  EXPECT_EQ(sha256(readFile("slow.zip").value_or("")), sha256(m_nginx->content("slow.zip")));

  // Each run after a kill that left part of the archive asked for the rest of it, and got it.
  const std::vector<LoggedRequest> requests = waitForLoggedRequests(ranges.size());
  // More requests than expected are let through: the finishing call has at most one entry in
  // ranges, and any beyond it are not compared.
  ASSERT_GE(requests.size(), ranges.size());
  unsigned long long served = 0;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE("request " + std::to_string(i));
    served += requests[i].bytes;
    if (i < ranges.size()) {
      EXPECT_EQ(requests[i].range, ranges[i]);
      // A run that starts from nothing gets the whole file with a 200, a resumed one gets the rest
      // with a 206.
      EXPECT_EQ(requests[i].status, ranges[i] == "-" ? 200 : 206);
    }
  }
  // If every run began again and went to the end, nginx would have sent the full 16 MiB each time:
  // 21 requests would come to 336 MiB. Resuming must stay below that.
  EXPECT_LT(served, kArchive * requests.size()) << "bytes served over " << requests.size() << " runs";
}

}  // namespace
}  // namespace qeth::app
