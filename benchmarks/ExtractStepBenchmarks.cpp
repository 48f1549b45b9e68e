// The package extract step unpacking an archive of 2,000 files (about 200 MiB: large stored
// files, small deflated and stored ones) made by zip, against "unzip -q" of the same archive,
// measured in the same run. Both sides write a new tree; the step also saves its protocols.
//   build/benchmarks/doravin_extract_benchmarks
// The counter "ratio" is the step's time divided by unzip's, at most 1.5 wanted.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "Ratio.h"
#include "SmokeRun.h"
#include "Target.h"
#include "app/actions/tasks/PerformProductTaskExtractStep.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductTask.h"
#include "fyrne/Any.h"
#include "support/GuiTestHooks.h"
#include "support/TaskStepSystem.h"
#include "support/TempFolder.h"
#include "support/TestHost.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 2000;
constexpr fyrne::bench::Target kTarget = fyrne::bench::atMost("ratio", 1.5);

// `size` bytes of noise, or of text when `text` is set (which deflates well).
std::string content(std::size_t size, unsigned seed, bool text) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    c = text ? static_cast<char>('a' + random() % 8) : static_cast<char>(random() & 0xFF);
  }
  return bytes;
}

struct Environment {
  fyrne::vfs::test::TempFolder folder;
  fs::path archive;
  std::unique_ptr<fyrne::testing::TestHost> host;
  fyrne::EntityId task{0};
  bool ready = false;

  Environment() {
    // Every 100th file is an 8 MiB sample (stored, as audio is); the rest are 1 to 40 KiB,
    // a third of them deflated text.
    for (int i = 0; i < kFiles; ++i) {
      const bool large = i % 100 == 0;
      const bool text = !large && i % 3 == 0;
      const std::size_t size = large ? 8u << 20 : 1024 + static_cast<std::size_t>(i) * 7919 % (39 * 1024);
      folder.write("src/Top/d" + std::to_string(i % 50) + "/f" + std::to_string(i) + (text ? ".txt" : ".wav"),
                   content(size, static_cast<unsigned>(i), text));
    }
    archive = folder.native("1_bench.zip");
    const std::string command = "cd '" + folder.native("src").string() + "' && zip -q -r -n .wav '" +
                                archive.string() + "' Top";
    if (std::system(command.c_str()) != 0) {
      return;
    }
    host = std::make_unique<fyrne::testing::TestHost>();
    fyrne::Result<fyrne::EntityId> started = qeth::app::testing::startTaskStepSystem(host->system());
    if (!started) {
      return;
    }
    task = *started;
    qeth::app::testing::GuiTestHooks::setAppSettingsPath(folder.path("settings"));
    qeth::app::model::ProductTask record;
    record.kind = qeth::app::ProductTaskKind::kDownload;
    qeth::app::model::LocalProductVariant local;
    local.variantId = 2;
    local.versionId = 3;
    fyrne::Storage& storage = host->system().storage();
    ready = storage.assignOrUpdate(task, std::move(record)) && storage.assignOrUpdate(task, std::move(local));
  }
};

// One run of the step into a folder that does not exist yet, without an earlier protocol.
bool stepExtraction(Environment& env, const fs::path& destination) {
  qeth::app::actions::PerformProductTaskExtractStep step;
  step.packageId = 1;
  step.archivePath = fyrne::Path(env.archive.string());
  step.archiveRootPath = fyrne::Path("/Top");
  step.destinationPath = fyrne::Path(destination.string());
  step.expectedArchiveSize = fyrne::ByteSize(static_cast<unsigned long long>(fs::file_size(env.archive)));
  step.skipExistingIfSizeMatches = true;
  step.overwriteExistingIfEmpty = true;
  step.skipUndesiredItems = true;
  fyrne::Result<fyrne::Any> result = env.host->runner().run(fyrne::Any(step), env.task);
  const auto* progress = result ? result->tryGet<qeth::app::actions::PackageExtractProgress>() : nullptr;
  return progress != nullptr && progress->extractedFileCount == kFiles;
}

bool unzipExtraction(const fs::path& archive, const fs::path& destination) {
  const std::string command = "unzip -q '" + archive.string() + "' -d '" + destination.string() + "'";
  return std::system(command.c_str()) == 0;
}

void BM_ExtractStepAgainstUnzip(benchmark::State& state) {
  // Built and torn down here, so that the files are gone when the run ends.
  Environment env;
  if (!env.ready) {
    state.SkipWithError("the archive or the system could not be set up");
    return;
  }
  fyrne::bench::RatioTimer timer(state);
  bool ok = true;
  for (auto _ : state) {
    // The trees of the last iteration go before the clocks start.
    fs::remove_all(env.folder.native("ours"));
    fs::remove_all(env.folder.native("settings"));
    fs::remove_all(env.folder.native("unzip"));
    timer.run([&] { ok = stepExtraction(env, env.folder.native("ours")) && ok; },
              [&] { ok = unzipExtraction(env.archive, env.folder.native("unzip")) && ok; });
  }
  if (!ok) {
    state.SkipWithError("an extraction failed");
  }
  fyrne::bench::checkTarget(state, kTarget, timer.ratio());
}
BENCHMARK(BM_ExtractStepAgainstUnzip)
    ->UseManualTime()
    ->Iterations(fyrne::bench::iterations(5))
    ->Unit(benchmark::kMillisecond);

}  // namespace
