// The action CreateAudioFilePeakData over real files: block sizes, the packing of minimum and
// maximum, channel limits, progress, a comparison with sox, a remote source that is still
// arriving, a run on a worker, and a hostile header in bounded memory.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fyrne/ActionContext.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/AsyncHandle.h"
#include "fyrne/audio/actions/CreateAudioFilePeakData.h"
#include "fyrne/audio/actions/CreateSoundSource.h"
#include "fyrne/detail/ActionState.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "fyrne/vfs/VfsModule.h"
#include "fyrne/vfs/VirtualFileSystem.h"
#include "support/AudioSystemFixture.h"
#include "support/EnvironmentGuard.h"
#include "support/NginxServer.h"
#include "support/SoundEngineFixture.h"
#include "support/TestAudioBackend.h"

namespace fyrne::audio::test {
namespace {

// A word packs a block's minimum in its low 16 bits and its maximum in the high 16. The cast to a
// signed type brings the sign back: 0x5FFFE001 reads as -8191 from 0xE001 and 24575 from 0x5FFF.
std::int16_t low(unsigned int word) { return static_cast<std::int16_t>(word & 0xFFFF); }
std::int16_t high(unsigned int word) { return static_cast<std::int16_t>(word >> 16); }

// Runs the action against a started host with a null audio backend. The tests either call
// compute(), which invokes the action directly on the test thread, or hand the action to the
// host's runner.
class PeakDataActionTest : public AudioSystemTest {
protected:
  void SetUp() override {
    AudioSystemTest::SetUp();
    loadAudio(makeNullBackend());
    start();
  }

  // Runs the body with a context of its own, so that the progress reports are seen.
  Result<AudioFilePeakData> compute(const actions::CreateAudioFilePeakData& action, std::vector<float>* progress = nullptr) {
    // The action is called without the runner, so its state is filled in by hand. It still needs
    // the runner pointer, because the action runs a nested CreateSoundSource. The state is
    // declared before the context, which keeps a pointer to it.
    fyrne::detail::ActionState state;
    state.runner = &host().runner();
    Storage& storage = host().system().storage();
    // The same storage is passed twice, so nothing the action does is split between two storages.
    ActionContext context(&state, &storage, &storage, EntityId{0}, nullptr, [progress](float fraction, const Any&) {
      if (progress != nullptr) {
        progress->push_back(fraction);
      }
    });
    return action(context);
  }
  actions::CreateAudioFilePeakData peaksOf(std::string_view name) const {
    actions::CreateAudioFilePeakData action;
    action.sourcePath = path(name);
    return action;
  }
  void writeFloats(std::string_view name, std::uint16_t channels, const std::vector<float>& samples) const {
    files.writeFloatWav(name, 48000, channels, samples);
  }
};

TEST_F(PeakDataActionTest, BlocksFollowTheFrameCount) {
  struct Case {
    unsigned long long frames;
    unsigned int framesPerValue;
    std::size_t blocks;
  };
  // The frames per value are the frame count divided by 1024, rounded up, and the last block may
  // be short. 1025 frames give 2 per value and 513 blocks, the last with one frame; 1000000 give
  // 977 per value and 1024 blocks; 100 give one block per frame.
  const Case cases[] = {{100, 1, 100}, {1025, 2, 513}, {1000000, 977, 1024}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    const std::string name = std::to_string(c.frames) + ".wav";
    files.sox(name, 48000, 1, "-b 16", c.frames);
    const Result<AudioFilePeakData> peaks = compute(peaksOf(name));
    ASSERT_TRUE(peaks.hasValue()) << peaks.error().message();
    EXPECT_EQ(peaks->channelCount, 1u);
    EXPECT_EQ(peaks->framesPerValue, c.framesPerValue);
    // The files are mono, so there is one word for each block.
    EXPECT_EQ(peaks->values.size(), c.blocks);
  }
  // A file without frames is a success, not an error, and its whole result equals a
  // default-constructed one, even with compression forced.
  files.sox("empty.wav", 48000, 2, "-b 16", 0);
  actions::CreateAudioFilePeakData empty = peaksOf("empty.wav");
  empty.forceCompression = true;
  const Result<AudioFilePeakData> none = compute(empty);
  ASSERT_TRUE(none.hasValue()) << none.error().message();
  EXPECT_EQ(*none, AudioFilePeakData{});
}

// Samples are clamped to -1..1, multiplied by 32767 and truncated toward zero. So 0.5 becomes
// 16383 (from 16383.5), -0.25 becomes -8191 (from -8191.75), and the lowest value is -32767, not
// -32768.
TEST_F(PeakDataActionTest, WordsHoldTheClampedMinimumAndMaximum) {
  struct Case {
    const char* trace;
    std::vector<float> samples;  // one block of mono frames
    std::int16_t low;
    std::int16_t high;
  };
  const Case cases[] = {
      {"above full scale", {1.5f, 1.5f}, 32767, 32767},
      {"below full scale", {-1.5f, -1.5f}, -32767, -32767},
      {"half, truncated", {0.5f}, 16383, 16383},
      {"silence", {0.0f, 0.0f}, 0, 0},
      {"a range", {0.25f, -0.25f, 0.75f, 0.5f}, -8191, 24575},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    // A new name each time: the engine still holds the previous file until its next update.
    const std::string name = "block" + std::to_string(index++) + ".wav";
    writeFloats(name, 1, c.samples);
    actions::CreateAudioFilePeakData action = peaksOf(name);
    // With a single block allowed, all the samples of a case fall into one word, whatever their
    // number.
    action.maxResolution = 1;
    const Result<AudioFilePeakData> peaks = compute(action);
    ASSERT_TRUE(peaks.hasValue()) << peaks.error().message();
    // This must stop the test on failure, since the next lines index the first word.
    ASSERT_EQ(peaks->values.size(), 1u);
    EXPECT_EQ(low(peaks->values[0]), c.low);
    EXPECT_EQ(high(peaks->values[0]), c.high);
  }
}

TEST_F(PeakDataActionTest, ChannelsAreCutToEightAndProgressEndsAtOne) {
  files.sox("six.wav", 48000, 6, "-b 16", 4800);
  files.sox("ten.wav", 48000, 10, "-b 16", 4800);
  for (const auto& [name, channels] : {std::pair{"six.wav", 6u}, std::pair{"ten.wav", 8u}}) {
    SCOPED_TRACE(name);
    actions::CreateAudioFilePeakData action = peaksOf(name);
    // 4800 frames in at most 4 blocks make 1200 frames each. The word count is blocks times kept
    // channels: 24 for six channels, and 32 for ten cut to eight.
    action.maxResolution = 4;
    std::vector<float> progress;
    const Result<AudioFilePeakData> peaks = compute(action, &progress);
    ASSERT_TRUE(peaks.hasValue()) << peaks.error().message();
    EXPECT_EQ(peaks->channelCount, channels);
    EXPECT_EQ(peaks->values.size(), 4u * channels);
    // One report comes at the start and one after each block. Quarters are exact in a float, so
    // comparing for equality is sound here.
    EXPECT_EQ(progress, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
  }
}

// The extremes over a sine agree with sox's own statistics of the file.
TEST_F(PeakDataActionTest, ExtremesAgreeWithSox) {
  files.sox("sine.wav", 48000, 1, "-b 16", 48000);
  // The stat effect of sox prints its report to stderr, hence the redirection into the captured
  // output.
  const std::optional<std::string> stat =
      testing::runCommand("sox " + testing::quoted(files.native("sine.wav")) + " -n stat 2>&1");
  ASSERT_TRUE(stat.has_value());
  // Finds the label, then parses the number after the next colon; atof skips the padding between
  // them. A missing label records a failure and yields 0.
  const auto amplitude = [&](std::string_view label) {
    const std::size_t at = stat->find(label);
    EXPECT_NE(at, std::string::npos) << label;
    return at == std::string::npos ? 0.0 : std::atof(stat->c_str() + stat->find(':', at) + 1);
  };
  const Result<AudioFilePeakData> peaks = compute(peaksOf("sine.wav"));
  ASSERT_TRUE(peaks.hasValue()) << peaks.error().message();
  // Both start at the opposite end of the 16-bit range, so the first word replaces them. The
  // extremes over all blocks are those of the file, wherever the block borders fall.
  int highest = -32768;
  int lowest = 32767;
  for (unsigned int word : peaks->values) {
    highest = std::max<int>(highest, high(word));
    lowest = std::min<int>(lowest, low(word));
  }
  // The tolerance of one step covers the truncation to an integer and the rounding of sox's
  // printed figures.
  EXPECT_NEAR(highest, amplitude("Maximum amplitude") * 32767.0, 1.0);
  EXPECT_NEAR(lowest, amplitude("Minimum amplitude") * 32767.0, 1.0);
}

// Run with runAsync, the body runs on a worker and its nested CreateSoundSource on the same one.
TEST_F(PeakDataActionTest, RunsOnAWorkerWithItsSourceOnTheSameThread) {
  files.sox("stereo.flac", 48000, 2, "-b 16", 48000);
  std::mutex lock;
  std::vector<std::thread::id> threads;
  // Both finalizers note the thread they run on. The list is shared with the test thread, so each
  // access takes the lock.
  ASSERT_TRUE(host().runner().registerActionFinalizer<actions::CreateSoundSource>(
      [&](const ActionContext*, const actions::CreateSoundSource&, const Result<Any>&) {
        std::scoped_lock guard(lock);
        threads.push_back(std::this_thread::get_id());
      }));
  ASSERT_TRUE(host().runner().registerActionFinalizer<actions::CreateAudioFilePeakData>(
      [&](const ActionContext*, const actions::CreateAudioFilePeakData&, const Result<Any>&) {
        std::scoped_lock guard(lock);
        threads.push_back(std::this_thread::get_id());
      }));
  Result<AsyncHandle<Any>> handle = host().runner().runAsync(Any(peaksOf("stereo.flac")), EntityId{0});
  ASSERT_TRUE(handle.hasValue());
  ASSERT_TRUE(host().tickUntil([&] { return handle->isFinished(); }));
  const std::optional<Result<Any>> result = handle->result();
  ASSERT_TRUE(result.has_value() && result->hasValue());
  // The pointer refers into the result held above, which has to outlive it.
  const AudioFilePeakData* peaks = (*result)->tryGet<AudioFilePeakData>();
  ASSERT_NE(peaks, nullptr);
  EXPECT_EQ(peaks->channelCount, 2u);
  std::scoped_lock guard(lock);
  // Exactly two entries mean that the nested action ran once and the outer one once. Their order
  // does not matter to the checks that follow.
  ASSERT_EQ(threads.size(), 2u);
  EXPECT_EQ(threads[0], threads[1]);
  EXPECT_NE(threads[0], std::this_thread::get_id());
}

// A remote file served slowly: the action waits for its data, and a cancel meanwhile ends it.
TEST_F(PeakDataActionTest, WaitsForARemoteSourceAndStopsWhenCanceled) {
  net::test::NginxServer nginx;
  vfs::test::EnvironmentGuard environment;
  // Set before the action opens its connection, so that the TLS client accepts the certificate of
  // the local server.
  environment.set("SSL_CERT_FILE", nginx.caFile().string());
  files.sox("long.wav", 48000, 2, "-b 16", 48000 * 20);  // 3.7 MiB, about 2 s at the slow path's rate
  std::filesystem::copy_file(files.native("long.wav"), nginx.servedFile("long.wav"));
  actions::CreateAudioFilePeakData action;
  action.sourcePath = Path(nginx.url("/slow/long.wav"));
  struct Watcher {
    std::optional<Result<Any>> finished;
    void onFinished(const Any&, const ActionContext&, const Result<Any>& result) { finished = result; }
  } watcher;
  ActionRunner::FinishedSink sink = host().runner().onActionFinished(typeInfo<actions::CreateAudioFilePeakData>().id);
  sink.connect<&Watcher::onFinished>(watcher);
  Result<AsyncHandle<Any>> handle = host().runner().runAsync(Any(action), EntityId{0});
  ASSERT_TRUE(handle.hasValue());
  // Progress above zero shows that the action has begun to work through the data, so the cancel
  // below lands in the middle of a run and not before it.
  ASSERT_TRUE(host().tickUntil([&] { return handle->progress() > 0.0f; }));
  EXPECT_LT(handle->progress(), 0.9f) << "the data arrives over about two seconds";
  handle->cancel(true);
  // The outcome is kept and asserted only after the disconnect; a timeout here would otherwise
  // return while the sink still refers to the local watcher.
  const bool ended = host().tickUntil([&] { return watcher.finished.has_value(); });
  sink.disconnect<&Watcher::onFinished>(watcher);
  ASSERT_TRUE(ended);
  ASSERT_FALSE(watcher.finished->hasValue());
  EXPECT_EQ(watcher.finished->error().message(), "Action was canceled");
}

// Read statuses format as their names, with the text options; an unknown value as empty text.
TEST(ReadStatusFormatTest, StatusesFormatAsTheirNames) {
  using Status = SoundSource::ReadStatus;
  EXPECT_EQ(fmt::format("{} {} {} {} {}", Status::kUnavailable, Status::kLoading, Status::kReady, Status::kAtEnd,
                        Status::kError),
            "kUnavailable kLoading kReady kAtEnd kError");
  // Width, alignment and fill apply to the name as to a string: kReady has six characters and gets
  // two spaces on its left, kAtEnd gets one star on its right.
  EXPECT_EQ(fmt::format("[{:>8}|{:*<7}]", Status::kReady, Status::kAtEnd), "[  kReady|kAtEnd*]");
  EXPECT_EQ(fmt::format("[{}]", static_cast<Status>(9)), "[]");
}

// A FLAC file that claims 2^36 - 1 frames over one second of data: in a child whose address
// space is limited to 256 MiB above what it uses, the action runs to its end or to the reader's
// error, and the child exits normally.
TEST(PeakDataHostileFileTest, AHugeDeclaredLengthStaysInBoundedMemory) {
  testing::AudioFileMaker files;
  files.sox("second.flac", 48000, 2, "-b 16", 48000);
  // The claimed length, 68719476735, is the largest that FLAC's 36-bit sample count can hold. As
  // stereo floats it would take about 512 GiB, so any buffer sized from the header fails under the
  // limit.
  files.write("huge.flac", testing::flacClaimingFrames(files.read("second.flac"), (1ULL << 36) - 1));
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The child's checks reach the parent only through its exit code: 2 and 3 for a module that
    // did not load, 4 for a result of the wrong shape, 5 for an error without a message, 0 for
    // success.
    int status = 0;
    {
      fyrne::testing::TestHost host;
      Result<vfs::VfsModule*> vfsModule = host.system().loadModule<vfs::VfsModule>();
      if (!vfsModule) {
        std::_Exit(2);
      }
      (*vfsModule)->getVirtualFileSystem()->mount(vfs::NativeFileSystem::instance());
      if (!host.system().loadModule<AudioModule>(std::make_unique<TestAudioBackend>())) {
        std::_Exit(3);
      }
      // The limit comes after the modules are loaded, so that it measures the action and the
      // teardown rather than the startup.
      testing::limitAddressSpace(256ULL << 20);
      actions::CreateAudioFilePeakData action;
      action.sourcePath = files.folder().path("huge.flac");
      const Result<AudioFilePeakData> peaks = host.runner().run(action);
      if (peaks) {
        // The bound is two channels times 1025 blocks, 2050 words, however many frames the header
        // claims.
        status = peaks->channelCount == 2 && peaks->values.size() <= 2 * 1025 ? 0 : 4;
      } else {
        status = peaks.error().message().empty() ? 5 : 0;
      }
      host.reset();
    }
    // _Exit skips destructors and exit handlers, so the child neither destroys its copy of the
    // parent's file maker nor goes on with the remaining tests.
    std::_Exit(status);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child ended by a signal fails here; the exit code below has a meaning only after a normal
  // exit.
  EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace fyrne::audio::test
