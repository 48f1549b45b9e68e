/*
 * Exercises a sound engine from loading files to releasing handles, with a test backend in the
 * place of the audio device. Tests call render() to have a block mixed and update() to do the
 * engine's housekeeping, so they decide when each side sees a change. Releasing a sound takes
 * both, in that order: the mixer gives up its handle in a block, then update removes the entity.
 * The registry is guarded by the engine's lock, which some tests hold on purpose. Damaged files
 * are loaded in child processes, and the last test follows playback into a storage component.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "fyrne/net/HttpFileSystem.h"
#include "fyrne/audio/SoundState.h"
#include "support/AudioTypesFixture.h"
#include "support/StorageFixture.h"
#include "support/SoundEngineFixture.h"

namespace fyrne::audio::test {
namespace {

// Turns success into text as well, so a test that expects an error shows "(success)" in its
// failure message instead of reading an error that is not there.
std::string messageOf(const auto& result) { return result ? std::string("(success)") : std::string(result.error().message()); }

bool anyNonZero(const std::vector<float>& samples) {
  for (float s : samples) {
    if (s != 0.0f) {
      return true;
    }
  }
  return false;
}

// Holds a lock on another thread until released, as a create operation on a worker would.
class LockHolder {
public:
  // Returns only once the other thread really holds `lock`; otherwise a test could get to its
  // check before the lock is taken. The lock is kept by reference and has to outlive this object.
  explicit LockHolder(CriticalSection& lock) {
    m_thread = std::thread([this, &lock] {
      std::scoped_lock guard(lock);
      std::unique_lock state(m_mutex);
      m_held = true;
      m_changed.notify_all();
      // Waiting gives up m_mutex but not `guard`: the constructor and destructor can reach the
      // flags while `lock` stays taken.
      m_changed.wait(state, [&] { return m_release; });
    });
    std::unique_lock state(m_mutex);
    // The condition also covers a worker that set the flag and notified before this wait began.
    m_changed.wait(state, [&] { return m_held; });
  }
  ~LockHolder() {
    {
      std::scoped_lock state(m_mutex);
      m_release = true;
    }
    m_changed.notify_all();
    // Once the join returns, the worker has left its scope and `lock` is free, so the line after a
    // holder's block can rely on that.
    m_thread.join();
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_held = false;
  bool m_release = false;
  std::thread m_thread;
};

TEST_F(SoundEngineTest, WithoutAFileSystemNothingLoadsAndTheLockIsNotTaken) {
  TestAudioBackend otherBackend;
  MiniAudioEngine bare(SystemContext{}, &otherBackend, nullptr);
  // The file exists and is valid, so the errors below come from the missing file system and not
  // from the path.
  files.sox("tone.wav", 48000, 2, "-b 16", 4800);
  // A worker holds the lock: a create operation that took it would not return.
  LockHolder holder(bare.pimpl().lock);
  EXPECT_EQ(messageOf(bare.createSound(path("tone.wav"))), "Audio engine not available");
  EXPECT_EQ(messageOf(bare.createSoundSource(path("tone.wav"), SoundLoadStrategy::kLoad)), "Audio engine not available");
  EXPECT_EQ(bare.pimpl().registry.alive(), 0u);
  EXPECT_FALSE(bare.isActive());
}

TEST_F(SoundEngineTest, LoadingReportsFramesOrFailsWithoutLeavingAnEntity) {
  files.sox("second.wav", 48000, 2, "-b 16", 48000);
  EXPECT_EQ(messageOf(engine->createSound(path("missing.wav"), SoundLoadStrategy::kLoad)), "Invalid file");
  EXPECT_EQ(messageOf(engine->createSoundSource(path("missing.wav"), SoundLoadStrategy::kStream)), "Invalid file");
  // Both failures above must have removed any entity they made, or it would stay in the registry
  // without a handle to release it.
  EXPECT_EQ(alive(), 0u);

  const Sound whole = load("second.wav", SoundLoadStrategy::kLoad);
  EXPECT_EQ(whole.totalFrameCount(), 48000u);
  EXPECT_EQ(whole.sampleRate(), 48000u);
  EXPECT_EQ(whole.channelCount(), 2u);
  const Sound unknown = load("second.wav", SoundLoadStrategy::kStreamUnknownSize);
  // An unknown length is reported as no value, not as 0, although the sound itself loaded.
  EXPECT_EQ(unknown.totalFrameCount(), std::nullopt);
  const SoundSource source = loadSource("second.wav", SoundLoadStrategy::kLoadDecoded);
  EXPECT_EQ(source.frameCount(), 48000u);
}

TEST_F(SoundEngineTest, LoadFlagsFollowTheStrategy) {
  // 10485760 is 10 x 1024 x 1024, the largest size that kAuto still loads whole; one byte more is
  // streamed. The content is no audio, because only the flags are worked out here.
  files.write("exact.bin", std::string(10485760, 'x'));
  files.write("over.bin", std::string(10485761, 'x'));
  files.write("small.bin", "x");
  struct Case {
    const char* trace;
    SoundLoadStrategy strategy;
    const char* name;
    // The table reads as a sum of bits: 0x08 is in every row, async adds 0x04, decoded 0x02,
    // stream 0x01 and unknown size 0x10. Decoded async is therefore 0x08 + 0x04 + 0x02 = 0x0E. A
    // missing file under kAuto is treated like a small one.
    std::uint32_t flags;
  };
  const Case cases[] = {
      {"load", SoundLoadStrategy::kLoad, "small.bin", 0x08},
      {"load async", SoundLoadStrategy::kLoadAsync, "small.bin", 0x0C},
      {"load decoded", SoundLoadStrategy::kLoadDecoded, "small.bin", 0x0A},
      {"load decoded async", SoundLoadStrategy::kLoadDecodedAsync, "small.bin", 0x0E},
      {"stream", SoundLoadStrategy::kStream, "small.bin", 0x09},
      {"stream of unknown size", SoundLoadStrategy::kStreamUnknownSize, "small.bin", 0x19},
      {"auto, 10 MiB", SoundLoadStrategy::kAuto, "exact.bin", 0x0C},
      {"auto, one byte more", SoundLoadStrategy::kAuto, "over.bin", 0x09},
      {"auto, small", SoundLoadStrategy::kAuto, "small.bin", 0x0C},
      {"auto, missing", SoundLoadStrategy::kAuto, "missing.bin", 0x0C},
      {"unknown strategy", static_cast<SoundLoadStrategy>(99), "small.bin", 0x08},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    EXPECT_EQ(engine->pimpl().loadFlags(path(c.name), c.strategy), c.flags);
  }
  // A file read over HTTP streams; its attributes need no request.
  TestAudioBackend remoteBackend;
  MiniAudioEngine remote(SystemContext{}, &remoteBackend, net::HttpFileSystem::create());
  EXPECT_EQ(remote.pimpl().loadFlags(Path("https://127.0.0.1:9/preview.wav"), SoundLoadStrategy::kAuto), 0x09u);
}

TEST_F(SoundEngineTest, SoundsLoadBeforeTheDeviceAndPlayOnceItStarts) {
  files.sox("tone.wav", 48000, 2, "-b 16", 4800);
  EXPECT_FALSE(engine->isActive());
  Sound sound = load("tone.wav");
  ASSERT_TRUE(sound.start());
  // The start was asked for while there was no device; it has to be remembered, so that the first
  // block rendered from here already has sound in it.
  backend.initialize();
  EXPECT_TRUE(engine->isActive());
  EXPECT_TRUE(anyNonZero(backend.render()));
  backend.release();
  EXPECT_FALSE(engine->isActive());
}

TEST_F(SoundEngineTest, UpdateLeavesTheRegistryAloneWhileAWorkerHoldsTheLock) {
  files.sox("tone.wav", 48000, 1, "-b 16", 480);
  {
    // Dropped at the end of this block, which leaves an entity that only waits for an update to
    // remove it.
    const SoundSource dropped = loadSource("tone.wav");
  }
  {
    // The holder lets go only at the end of this block, so an update that waited for the lock
    // would hang here.
    LockHolder holder(engine->pimpl().lock);
    engine->update();  // returns at once
    EXPECT_EQ(registry().alive(), 1u);
  }
  // The skipped work is not lost: the first update that gets the lock removes the entity.
  engine->update();
  EXPECT_EQ(alive(), 0u);
}

// Copies count up and releases down; the mixer's handle goes in the first block after the
// caller's, and the entity at the next update.
TEST_F(SoundEngineTest, HandleCountsFollowCopiesAndTheLastReleaseEndsTheSoundAtTheNextUpdate) {
  files.sox("tone.wav", 48000, 2, "-b 16", 4800);
  backend.initialize();
  std::optional<Sound> sound = load("tone.wav");
  const BlockWatch watch(*sound);
  EXPECT_EQ(watch.handles(), 2);  // the caller's and the mixer's
  {
    const Sound first = *sound;
    Sound second = first;
    // `sound`, `first`, `second` and the mixer make 4. The move below hands over the count of
    // `second` without adding one, and leaving the block takes away two.
    EXPECT_EQ(watch.handles(), 4);
    const Sound moved = std::move(second);
    EXPECT_EQ(watch.handles(), 4);
  }
  EXPECT_EQ(watch.handles(), 2);

  sound.reset();
  EXPECT_EQ(watch.handles(), 1);
  backend.render();  // the mixer lets go of the instance nobody else holds
  // No handles are left, yet the entity is still there: rendering only lets go, and removal is
  // left to update.
  EXPECT_EQ(watch.handles(), 0);
  EXPECT_EQ(alive(), 1u);
  EXPECT_FALSE(watch.gone());
  engine->update();
  EXPECT_EQ(alive(), 0u);
  EXPECT_TRUE(watch.gone());
  EXPECT_EQ(engine->pimpl().mixer->instancesInUse(), 0u);
}

TEST_F(SoundEngineTest, EmptyAndGoneHandlesAnswerFalseOrZero) {
  files.sox("tone.wav", 48000, 2, "-b 16", 4800);
  const Sound kept = load("tone.wav");
  SoundSource keptSource = loadSource("tone.wav");
  const Sound empty;
  // The engine goes first while `kept` and `keptSource` still refer to it. From here they have to
  // answer like a handle that never had a sound.
  engine.reset();
  for (const Sound* sound : {&empty, &kept}) {
    SCOPED_TRACE(sound == &empty ? "empty" : "gone");
    Sound copy = *sound;
    EXPECT_FALSE(copy.playing());
    EXPECT_FALSE(copy.loading());
    EXPECT_FALSE(copy.ready());
    EXPECT_FALSE(copy.ok());
    EXPECT_FALSE(copy.atEnd());
    EXPECT_EQ(copy.position(), 0u);
    EXPECT_EQ(copy.sampleRate(), 0u);
    EXPECT_EQ(copy.channelCount(), 0u);
    EXPECT_EQ(copy.totalFrameCount(), std::nullopt);
    EXPECT_EQ(copy.availableFrameCount(), 0u);
    copy.setGain(0.5f);
    // The gain set just before is dropped, so it reads 0 and not 0.5.
    EXPECT_EQ(copy.gain(), 0.0f);
    EXPECT_EQ(messageOf(copy.start()), "Sound not available");
    EXPECT_EQ(messageOf(copy.stop()), "Sound not available");
    EXPECT_EQ(messageOf(copy.seek(10)), "Sound not available");
  }
  float buffer[8] = {};
  const SoundSource::ReadResult read = keptSource.read({buffer, 2, 2, 4});
  EXPECT_EQ(read.status, SoundSource::ReadStatus::kUnavailable);
  EXPECT_EQ(read.framesRead, 0u);
  EXPECT_EQ(keptSource.formatDetails(), nullptr);
  // The handles are released after their engine; AddressSanitizer watches that release.
}

TEST_F(SoundEngineTest, ControlsShowBeforeTheDeviceThreadTakesThemUp) {
  files.sox("tone.wav", 48000, 2, "-b 16", 48000);
  backend.initialize();
  Sound sound = load("tone.wav");
  EXPECT_FALSE(sound.playing());
  ASSERT_TRUE(sound.start());
  EXPECT_TRUE(sound.playing());
  ASSERT_TRUE(sound.seek(12345));
  // The position already shows the seek target although no block has been rendered since.
  EXPECT_EQ(sound.position(), 12345u);
  backend.render();
  EXPECT_TRUE(sound.playing());
  // The block starts from the target and moves on, so the position is past 12345 and has not
  // fallen back to the start.
  EXPECT_GT(sound.position(), 12345u);
  EXPECT_TRUE(sound.ready());
  EXPECT_TRUE(sound.ok());
  // A stop shows at once too, and a start after it: a play and pause toggle reads what it asked.
  ASSERT_TRUE(sound.stop());
  EXPECT_FALSE(sound.playing()) << "a stop not taken up yet reads as playing";
  ASSERT_TRUE(sound.start());
  EXPECT_TRUE(sound.playing());
  ASSERT_TRUE(sound.stop());
  backend.render();
  // After the block the state comes from the mixing side too, and it has to agree with what was
  // asked.
  EXPECT_FALSE(sound.playing());
}

TEST_F(SoundEngineTest, AMonoSourceReadIntoAStereoViewFillsBothChannels) {
  files.sox("mono.wav", 48000, 1, "-b 16", 4800);
  SoundSource source = loadSource("mono.wav");
  // Filled with 7 so that a channel the read leaves alone differs from the one it writes.
  std::vector<float> stereo(2 * 256, 7.0f);
  const SoundSource::ReadResult read = source.read({stereo.data(), 2, 2, 256});
  EXPECT_EQ(read.status, SoundSource::ReadStatus::kReady);
  EXPECT_EQ(read.framesRead, 256u);
  // Two silent channels would also be equal; this makes sure that at least one sample carries
  // sound.
  bool sound = false;
  for (std::size_t f = 0; f < 256; ++f) {
    EXPECT_EQ(stereo[2 * f], stereo[2 * f + 1]) << f;
    sound = sound || stereo[2 * f] != 0.0f;
  }
  EXPECT_TRUE(sound);
}

// A streamed source of 20 one-second pages read whole in one call: while the next page is
// decoded the read sleeps until the engine's job is done, so a wait callback that never sleeps
// itself is asked about once per page, not in a busy loop, and the frames all arrive.
TEST_F(SoundEngineTest, AStreamedReadSleepsUntilTheNextPageIsDecoded) {
  constexpr std::uint32_t kFrames = 48000 * 20;
  writeConstant("long.wav", 48000, 2, kFrames, 0.25f);
  SoundSource source = loadSource("long.wav", SoundLoadStrategy::kStream);
  std::vector<float> frames(2 * static_cast<std::size_t>(kFrames));
  int asked = 0;
  // Returning true lets the read go on waiting for data; the callback itself does not sleep, so
  // the count shows how often the read wakes up.
  const SoundSource::ReadResult read = source.read({frames.data(), 2, 2, kFrames}, [&](std::uint32_t) {
    ++asked;
    return true;
  });
  EXPECT_EQ(read.framesRead, kFrames);
  // The buffer starts at zero, so the file's constant in the last sample shows that the final page
  // arrived as well.
  EXPECT_EQ(frames.back(), 0.25f);
  // Allows four calls for each of the 20 pages, 80 in all; a read that polled without sleeping
  // would ask far more often.
  EXPECT_LE(asked, 4 * 20);
}

TEST_F(SoundEngineTest, ThePoolHoldsFiveHundredTwelveSounds) {
  files.sox("click.wav", 48000, 1, "-b 16", 64);
  backend.initialize();
  std::vector<Sound> sounds;
  for (int k = 0; k < 512; ++k) {
    sounds.push_back(load("click.wav"));
  }
  // The 513th sound is refused, and the count below stays at 512, so the refused one leaves no
  // entity behind.
  EXPECT_EQ(messageOf(engine->createSound(path("click.wav"), SoundLoadStrategy::kLoad)), "Sound pool exhausted");
  EXPECT_EQ(alive(), 512u);
  EXPECT_TRUE(engine->pimpl().mixer->pool().invariantsHold());

  // Noted before the erase, because the handle that leads to this id is gone afterwards.
  const std::uint32_t freed = sounds[100].block()->sound->instanceId;
  sounds.erase(sounds.begin() + 100);
  // The slot comes back only after both steps: the mixer releases the instance, then update
  // removes the entity.
  backend.render();
  engine->update();
  EXPECT_EQ(alive(), 511u);
  Sound next = load("click.wav");
  // With 511 sounds alive only one slot is free, so the new sound must get the id that was just
  // given up.
  EXPECT_EQ(next.block()->sound->instanceId, freed);
  EXPECT_TRUE(engine->pimpl().mixer->pool().invariantsHold());
}

}  // namespace
}  // namespace fyrne::audio::test

namespace fyrne::audio::test {
namespace {

// Broken and hostile files, each loaded once per strategy in a child process whose address
// space is limited to 512 MiB above what it uses: each load fails with the engine's message
// or plays what is there, and the child exits normally.
TEST(SoundEngineHostileFileTest, BrokenFilesFailOrPlayWithinBoundedMemory) {
  testing::AudioFileMaker files;
  files.sox("good.wav", 48000, 2, "-b 16", 48000);
  const std::string good = files.read("good.wav");
  const std::size_t data = good.find("data");
  ASSERT_NE(data, std::string::npos);
  // A chunk starts with a 4-byte name and a 4-byte size, so 12 bytes end the file 4 bytes into the
  // format fields.
  std::string cutInFormat = good.substr(0, good.find("fmt ") + 12);
  std::string overlong = good;
  // The size field follows the 4-byte name, and the samples start 8 bytes after it. The file now
  // claims twice as many sample bytes as it holds.
  overlong.replace(data + 4, 4, testing::littleEndian32(static_cast<std::uint32_t>(2 * (good.size() - data - 8))));
  files.sox("byte.wav", 48000, 1, "-b 8", 48000);
  std::string huge = files.read("byte.wav");
  const std::size_t hugeData = huge.find("data");
  ASSERT_NE(hugeData, std::string::npos);
  huge.replace(hugeData + 4, 4, testing::littleEndian32(0x80000000u));  // 2^31 one-byte frames
  files.write("cut.wav", cutInFormat);
  files.write("overlong.wav", overlong);
  files.write("huge.wav", huge);
  files.write("text.wav", "This is not a sound file, only some text.\n");
  files.sox("vorbis.ogg", 48000, 2, "", 48000);
  files.sox("second.flac", 48000, 1, "-b 16", 48000);
  files.write("huge.flac", testing::flacClaimingFrames(files.read("second.flac"), 1ULL << 31));

  const char* names[] = {"cut.wav", "overlong.wav", "huge.wav", "text.wav", "vorbis.ogg", "huge.flac"};
  const SoundLoadStrategy strategies[] = {SoundLoadStrategy::kLoad, SoundLoadStrategy::kLoadDecoded, SoundLoadStrategy::kStream};
  for (const char* name : names) {
    for (const SoundLoadStrategy strategy : strategies) {
      SCOPED_TRACE(std::string(name) + " with strategy " + std::to_string(static_cast<int>(strategy)));
      // One child per load keeps the memory limit, and a crash if there is one, away from the test
      // process and the other cases.
      const pid_t child = fork();
      ASSERT_NE(child, -1);
      if (child == 0) {
        testing::limitAddressSpace(512ULL << 20);
        TestAudioBackend backend;
        int status = 0;
        {
          MiniAudioEngine engine(SystemContext{}, &backend, vfs::NativeFileSystem::instance());
          backend.initialize();
          Result<Sound> sound = engine.createSound(files.folder().path(name), strategy);
          if (!sound) {
            // A refusal counts as success only if it explains itself. The exit codes tell the
            // parent what went wrong: 3 for an error without a message, 4 for a sound that does
            // not start.
            status = sound.error().message().empty() ? 3 : 0;
          } else if (!sound->start()) {
            status = 4;
          } else {
            // Renders at least one block, then goes on while the sound plays. The cap is needed
            // because 2^31 frames at 48 kHz would last more than 12 hours.
            for (int block = 0; block < 400 && (block == 0 || sound->playing()); ++block) {
              backend.render();
            }
          }
        }
        // The inner block has already destroyed the engine, so its shutdown is tested under the
        // limit too. _Exit then skips the cleanup of everything the child inherited from the
        // parent, such as `files` and the test framework.
        std::_Exit(status);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      // False when a signal ended the child, which is how a crash shows up here.
      EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
  }
}

// A FLAC file whose stream info declares 2^31 frames over one second of data: a decoded load
// would allocate all of them up front. (miniaudio's WAV reader already bounds the "data" size by
// the file's.)
TEST(SoundEngineHostileFileTest, ADecodedLoadRefusesALengthTheFileCannotHold) {
  testing::AudioFileMaker files;
  files.sox("second.flac", 48000, 1, "-b 16", 48000);
  files.write("huge.flac", testing::flacClaimingFrames(files.read("second.flac"), 1ULL << 31));
  TestAudioBackend backend;
  MiniAudioEngine engine(SystemContext{}, &backend, vfs::NativeFileSystem::instance());
  // The async strategy has to refuse during creation as well, not later on a worker.
  for (const SoundLoadStrategy strategy : {SoundLoadStrategy::kLoadDecoded, SoundLoadStrategy::kLoadDecodedAsync}) {
    const Result<Sound> decoded = engine.createSound(files.folder().path("huge.flac"), strategy);
    ASSERT_FALSE(decoded.hasValue()) << decoded->totalFrameCount().value_or(0);
    EXPECT_EQ(decoded.error().message(), "Invalid file");
  }
  // Without decoding up front the same file is accepted, so the refusal depends on the strategy.
  // The untouched file below shows that a decoded load of FLAC works when the length is true.
  EXPECT_TRUE(engine.createSound(files.folder().path("huge.flac"), SoundLoadStrategy::kLoad).hasValue());
  const Result<Sound> whole = engine.createSound(files.folder().path("second.flac"), SoundLoadStrategy::kLoadDecoded);
  ASSERT_TRUE(whole.hasValue()) << whole.error().message();
  EXPECT_EQ(whole->totalFrameCount(), 48000u);
}

}  // namespace
}  // namespace fyrne::audio::test

namespace fyrne::audio::test {
namespace {

// The mirror writes the playing state and the position into a SoundState of the main storage
// and takes the gain from it; the engine offers no attach operation, so the test attaches.
class SoundStateMirrorTest : public testing::AudioTypesTest {};

TEST_F(SoundStateMirrorTest, UpdateMirrorsPlaybackIntoTheAttachedState) {
  EntityIdCounter counter{1};
  fyrne::testing::MainStorage storage(&counter);
  SystemContext context;
  context.storage = &storage;
  testing::AudioFileMaker files;
  files.sox("tone.wav", 48000, 2, "-b 16", 48000);
  TestAudioBackend backend;
  MiniAudioEngine engine(context, &backend, vfs::NativeFileSystem::instance());
  backend.initialize();
  Result<Sound> loaded = engine.createSound(files.folder().path("tone.wav"), SoundLoadStrategy::kLoad);
  ASSERT_TRUE(loaded.hasValue());
  Sound sound = std::move(*loaded);

  const EntityId target = storage.create();
  SoundState wanted;
  // Differs from the default state on purpose, so the gain check further down can only pass if the
  // value travelled from the storage to the sound.
  wanted.gain = 0.5f;
  ASSERT_TRUE(storage.assign(target, ComponentData<>(wanted)));
  {
    // The registry is shared with create operations on other threads, so it is changed only under
    // the engine's lock.
    std::scoped_lock guard(engine.pimpl().lock);
    engine.pimpl().registry.emplace<detail::SoundStateAttachment>(sound.entity(), detail::SoundStateAttachment{target});
  }
  ASSERT_TRUE(sound.start());
  backend.render();
  engine.update();
  // Reads the storage anew at each call, so every check sees the current component and not an
  // older copy.
  const auto state = [&] { return *storage.get<SoundState>(target).value().value(); };
  EXPECT_TRUE(state().isPlaying);
  // Nothing is rendered between the update and this check, so the mirrored position and the
  // sound's own must be equal.
  EXPECT_EQ(state().framePosition, sound.position());
  EXPECT_GT(state().framePosition, 0u);
  EXPECT_EQ(sound.gain(), 0.5f);

  // When the sound goes, the SoundState of the entity it is attached to goes too.
  const EntityId second = storage.create();
  ASSERT_TRUE(storage.assign(second, ComponentData<>(SoundState{})));
  {
    std::scoped_lock guard(engine.pimpl().lock);
    // Points the same sound at another entity, so the removal checked below concerns `second`,
    // whose state was assigned only for this.
    engine.pimpl().registry.replace<detail::SoundStateAttachment>(sound.entity(), detail::SoundStateAttachment{second});
  }
  // Assigning an empty handle gives up the caller's only one; the block and the update after it
  // then finish the release.
  sound = Sound{};
  backend.render();
  engine.update();
  EXPECT_FALSE(storage.has(second, typeInfo<SoundState>().id));
  EXPECT_EQ(engine.pimpl().registry.alive(), 0u);
}

}  // namespace
}  // namespace fyrne::audio::test
