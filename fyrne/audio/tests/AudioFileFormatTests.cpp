// Audio files as resources: the "wav", "mp3" and "flac" formats fill the requested components
// through the resource manager's load, keep what they wrote before a failure, see cancellation
// between their steps and while a file is read, and never save.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "fyrne/ActionContext.h"
#include "fyrne/ResourceManager.h"
#include "fyrne/Storage.h"
#include "fyrne/audio/AudioFileDetails.h"
#include "fyrne/audio/AudioFileFormat.h"
#include "fyrne/audio/AudioFileMetaData.h"
#include "fyrne/audio/AudioFileUCSData.h"
#include "fyrne/audio/SoundSource.h"
#include "fyrne/core/actions/ResourceActions.h"
#include "fyrne/detail/ActionState.h"
#include "fyrne/net/HttpFileSystem.h"
#include "support/AudioSystemFixture.h"
#include "support/LoopbackHttpServer.h"

namespace fyrne::audio::test {
namespace {

constexpr const char* kUcsName = "DOORWood_Creak Open_ABCD_Old House.wav";

class AudioFileFormatTest : public AudioSystemTest {
protected:
  void SetUp() override {
    AudioSystemTest::SetUp();
    files.sox("base.wav", 48000, 2, "-b 16", 4800);
    files.withChunks("base.wav", kUcsName, {testing::infoChunk({{"INAM", "Heavy Door"}, {"IGNR", "Foley"}})});
    files.withChunks("base.wav", "Door Slam 01.wav", {testing::infoChunk({{"IGNR", "Foley"}})});
    files.sox("Door Slam 02.mp3", 44100, 2, "", 4410);
    loadAudio(makeNullBackend());
    start();
  }

  Storage& storage() { return host().system().storage(); }
  ResourceManager& resources() { return *host().system().context().resources; }

  template <typename T>
  bool has(const ResourceHandle& handle) {
    return storage().has(handle.entity(), typeInfo<T>().id);
  }
  template <typename T>
  T component(const ResourceHandle& handle) {
    Result<ComponentData<T>> data = storage().get<T>(handle.entity());
    return data && data->value() != nullptr ? **data : T{};
  }
};

TEST_F(AudioFileFormatTest, LoadsTheRequestedComponents) {
  const Result<ResourceHandle> all =
      resources().load(path(kUcsName), {typeInfo<AudioFileDetails>(), typeInfo<AudioFileUCSData>(),
                                        typeInfo<AudioFileMetaData>(), typeInfo<SoundSource>()});
  ASSERT_TRUE(all.hasValue()) << all.error().message();
  EXPECT_EQ(component<AudioFileDetails>(*all).frameCount, 4800u);
  EXPECT_EQ(component<AudioFileUCSData>(*all).catId, "DOORWood");
  EXPECT_EQ(component<AudioFileMetaData>(*all).name, "Creak Open");
  EXPECT_EQ(component<AudioFileMetaData>(*all).category, "DOORS");
  const SoundSource source = component<SoundSource>(*all);
  ASSERT_FALSE(source.empty());
  EXPECT_EQ(source.frameCount(), 4800u);

  // Without the UCS fields the metadata comes from the name and the chunks.
  const Result<ResourceHandle> meta = resources().load(path("Door Slam 01.wav"), {typeInfo<AudioFileMetaData>()});
  ASSERT_TRUE(meta.hasValue()) << meta.error().message();
  EXPECT_EQ(component<AudioFileMetaData>(*meta).name, "Door Slam 01");
  EXPECT_EQ(component<AudioFileMetaData>(*meta).category, "Foley");
  EXPECT_FALSE(has<AudioFileDetails>(*meta));

  // An MP3 has details, and metadata from its name only.
  const Result<ResourceHandle> mp3 =
      resources().load(path("Door Slam 02.mp3"), {typeInfo<AudioFileDetails>(), typeInfo<AudioFileMetaData>()});
  ASSERT_TRUE(mp3.hasValue()) << mp3.error().message();
  EXPECT_EQ(component<AudioFileDetails>(*mp3).fileType, AudioFileType::kMp3);
  AudioFileMetaData nameOnly;
  nameOnly.name = "Door Slam 02";
  EXPECT_EQ(component<AudioFileMetaData>(*mp3), nameOnly);
}

// A file that is not audio at all: asking only for the source never opens the reader, so the
// engine's error is the one reported.
TEST_F(AudioFileFormatTest, OnlyTheSourceNeverOpensTheReader) {
  files.write("notes.wav", "These are notes, not audio.\n");
  const Result<ResourceHandle> details = resources().load(path("notes.wav"), {typeInfo<AudioFileDetails>()});
  ASSERT_FALSE(details.hasValue());
  EXPECT_EQ(details.error().message().substr(0, 40), "Failed to create input stream reader for");
  const Result<ResourceHandle> source = resources().load(path("notes.wav"), {typeInfo<SoundSource>()});
  ASSERT_FALSE(source.hasValue());
  EXPECT_EQ(source.error().message(), "Invalid file");
}

TEST_F(AudioFileFormatTest, AFailedStepKeepsTheComponentsWrittenBefore) {
  const Result<ResourceHandle> loaded =
      resources().load(path("Door Slam 01.wav"), {typeInfo<AudioFileDetails>(), typeInfo<AudioFileUCSData>()});
  ASSERT_FALSE(loaded.hasValue());
  EXPECT_EQ(loaded.error().message().substr(0, 20), "UCS parsing failed: ");
  const ResourceHandle handle = resources().acquire(path("Door Slam 01.wav"));
  EXPECT_TRUE(has<AudioFileDetails>(handle));
  EXPECT_FALSE(has<AudioFileUCSData>(handle));
}

// A canceled load stops after the step that ran: the details are stored, the UCS fields not.
TEST_F(AudioFileFormatTest, ACanceledLoadStopsBetweenSteps) {
  const ResourceHandle handle = resources().acquire(path(kUcsName));
  fyrne::detail::ActionState state;
  state.runner = &host().runner();
  state.running = 0;
  ActionContext context(&state, &storage(), &storage(), handle.entity(), nullptr);
  const Result<Nothing> loaded =
      AudioFileFormat::load(&context, handle, files.file(kUcsName),
                            TypeSet{typeInfo<AudioFileDetails>().id, typeInfo<AudioFileUCSData>().id});
  ASSERT_FALSE(loaded.hasValue());
  EXPECT_EQ(loaded.error().message(), "Action was canceled");
  EXPECT_TRUE(has<AudioFileDetails>(handle));
  EXPECT_FALSE(has<AudioFileUCSData>(handle));
}

// A file whose reading does not end (its server sends a byte a minute) holds its load only
// until the load is canceled: the System's stop, which the program's quit makes, returns with the
// load given up, well before libcurl's low-speed rule would end the transfer after 15 seconds.
// The read given up ends with its transfer when the server goes, and lets go of what it held.
TEST_F(AudioFileFormatTest, AFileThatCannotBeReadToItsEndDoesNotHoldTheStop) {
  std::optional<net::test::LoopbackHttpServer> server(std::in_place);
  const Path url(server->url("/trickle/4096?chunk=1&delay=60"));
  std::weak_ptr<net::HttpFileSystem> https;
  {
    const vfs::File probe = m_files->getFile(url);
    auto* fileSystem = dynamic_cast<net::HttpFileSystem*>(probe.adapter().getFileSystem());
    ASSERT_NE(fileSystem, nullptr);
    https = fileSystem->weak_from_this();
  }
  const long holders = https.use_count();
  AsyncHandle<ResourceHandle> loading = resources().loadAsync(url, {typeInfo<AudioFileDetails>()}, "wav");
  ASSERT_TRUE(host().tickUntil([&] { return !server->records().empty(); }));
  EXPECT_FALSE(loading.isFinished());
  const auto stopping = std::chrono::steady_clock::now();
  host().system().stop();
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(10));
  EXPECT_TRUE(loading.isFinished());

  server.reset();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (https.use_count() > holders && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_LE(https.use_count(), holders) << "the given-up read still holds its file";
}

TEST_F(AudioFileFormatTest, SavingFailsAndLeavesTheFileAlone) {
  const std::string before = files.read(kUcsName);
  const ResourceHandle handle = resources().acquire(path(kUcsName));
  core::actions::SaveResourceData save;
  save.sourcePath = path(kUcsName);
  save.types = TypeSet{typeInfo<AudioFileDetails>().id};
  save.resourceHandle = handle;
  save.allowOverwrite = true;
  // No audio format saves: the registry finds none, and the format's own save refuses.
  const Result<Any> saved = host().runner().run(Any(save), handle.entity());
  ASSERT_FALSE(saved.hasValue());
  const Result<Nothing> direct = AudioFileFormat::save(nullptr, handle, files.file(kUcsName), save.types, true);
  ASSERT_FALSE(direct.hasValue());
  EXPECT_EQ(direct.error().message(), "Audio file format does not support saving");
  EXPECT_EQ(files.read(kUcsName), before);
}

}  // namespace
}  // namespace fyrne::audio::test
