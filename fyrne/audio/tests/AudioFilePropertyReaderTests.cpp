#include "fyrne/audio/detail/AudioFilePropertyReader.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fyrne/audio/AudioChannelLayouts.h"
#include "fyrne/vfs/ZipFileSystem.h"
#include "support/AudioFileMaker.h"

namespace fyrne::audio {
namespace {

using detail::AudioFilePropertyReader;
using testing::AudioFileMaker;

// The details soxi reports for the file's sample format: its bit depth and encoding.
AudioSampleType sampleTypeOfEncoding(const std::string& encoding) {
  if (encoding == "Signed Integer PCM" || encoding == "FLAC") {
    return AudioSampleType::kInt;
  }
  return encoding == "Floating Point PCM" ? AudioSampleType::kFloat : AudioSampleType::kUnknown;
}

// MP3 decoders disagree about the encoder's delay and padding by up to two frames of 1152.
constexpr unsigned long long kMp3FrameTolerance = 2304;

// Each file is made by sox (with a channel mask written where a case needs one) and read through
// the virtual file system; what the reader reports is checked against the expected values and
// against soxi on the same file.
TEST(AudioFilePropertyReaderTest, DetailsOfToolMadeFiles) {
  struct Case {
    std::string name;
    unsigned int rate;
    unsigned int channels;
    std::string options;
    unsigned long long frames;
    std::optional<std::uint32_t> mask;
    AudioFileType fileType;
    AudioSampleType sampleType;
    unsigned int bitDepth;
    AudioChannelLayout layout;
  };
  using enum AudioChannelLayout;
  const AudioSampleType kInt = AudioSampleType::kInt;
  const AudioSampleType kNoSampleType = AudioSampleType::kUnknown;
  const Case cases[] = {
      {"stereo16.wav", 48000, 2, "-b 16", 96000, std::nullopt, AudioFileType::kWav, kInt, 16, kStereo},
      {"stereo24.wav", 44100, 2, "-b 24", 4410, std::nullopt, AudioFileType::kWav, kInt, 24, kStereo},
      {"stereo32.wav", 44100, 2, "-b 32", 4410, std::nullopt, AudioFileType::kWav, kInt, 32, kStereo},
      {"float32.wav", 48000, 2, "-e floating-point -b 32", 4800, std::nullopt, AudioFileType::kWav,
       AudioSampleType::kFloat, 32, kStereo},
      {"stereo16.flac", 44100, 2, "-b 16", 4410, std::nullopt, AudioFileType::kFlac, kInt, 16, kStereo},
      {"stereo24.flac", 96000, 2, "-b 24", 9600, std::nullopt, AudioFileType::kFlac, kInt, 24, kStereo},
      {"vorbis.ogg", 44100, 2, "", 22050, std::nullopt, AudioFileType::kOgg, kNoSampleType, 0, kStereo},
      {"mpeg.mp3", 44100, 2, "", 22050, std::nullopt, AudioFileType::kMp3, kNoSampleType, 0, kStereo},
      {"fl-fr-lfe.wav", 48000, 3, "-b 16", 480, 0x0B, AudioFileType::kWav, kInt, 16, k2_1},
      {"fl-fr-fc.wav", 48000, 3, "-b 16", 480, 0x07, AudioFileType::kWav, kInt, 16, k3_0},
      {"back-5.0.wav", 48000, 5, "-b 16", 480, 0x37, AudioFileType::kWav, kInt, 16, k5_0},
      {"back-5.1.wav", 48000, 6, "-b 16", 480, 0x3F, AudioFileType::kWav, kInt, 16, k5_1},
      {"back-centre-7.wav", 48000, 7, "-b 16", 480, 0x13F, AudioFileType::kWav, kInt, 16, kUnknown},
      {"nine.wav", 48000, 9, "-b 16", 480, 0x73F, AudioFileType::kWav, kInt, 16, kUnknown},
      {"six-no-mask.wav", 48000, 6, "-b 16", 480, 0, AudioFileType::kWav, kInt, 16, kUnknown},
  };
  AudioFileMaker maker;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    maker.sox(c.name, c.rate, c.channels, c.options, c.frames);
    if (c.mask) {
      maker.setChannelMask(c.name, *c.mask);
    }
    AudioFilePropertyReader reader;
    ASSERT_TRUE(reader.open(maker.file(c.name))) << reader.open(maker.file(c.name)).error().message();
    const Result<AudioFileDetails> details = reader.readDetails();
    ASSERT_TRUE(details) << details.error().message();

    EXPECT_EQ(details->fileType, c.fileType);
    EXPECT_EQ(details->sampleRate, c.rate);
    EXPECT_EQ(details->sampleType, c.sampleType);
    EXPECT_EQ(details->bitDepth, c.bitDepth);
    EXPECT_EQ(details->channelCount, c.channels);
    EXPECT_EQ(details->channelLayout, c.layout);
    EXPECT_EQ(details->durationSeconds, static_cast<double>(details->frameCount) / c.rate);

    EXPECT_EQ(std::to_string(details->sampleRate), maker.soxi(c.name, "-r"));
    EXPECT_EQ(std::to_string(details->channelCount), maker.soxi(c.name, "-c"));
    EXPECT_EQ(std::to_string(details->bitDepth), maker.soxi(c.name, "-b"));
    EXPECT_EQ(details->sampleType, sampleTypeOfEncoding(maker.soxi(c.name, "-e")));
    const unsigned long long soxFrames = std::strtoull(maker.soxi(c.name, "-s").c_str(), nullptr, 10);
    if (c.fileType == AudioFileType::kMp3) {
      EXPECT_LE(details->frameCount, soxFrames + kMp3FrameTolerance);
      EXPECT_GE(details->frameCount + kMp3FrameTolerance, soxFrames);
    } else {
      EXPECT_EQ(details->frameCount, c.frames);
      EXPECT_EQ(details->frameCount, soxFrames);
    }
  }
}

// The first case of the table in full, also read as a member of an archive made by zip.
TEST(AudioFilePropertyReaderTest, DetailsOfAStereoFileAlsoFromAnArchive) {
  AudioFileMaker maker;
  maker.sox("stereo16.wav", 48000, 2, "-b 16", 96000);
  ASSERT_TRUE(testing::runCommand("cd " + testing::quoted(maker.native("")) + " && zip -q -0 a.zip stereo16.wav"));
  const auto archive = vfs::ZipFileSystem::create("arc", maker.file("a.zip"));
  ASSERT_TRUE(archive->isAvailable());

  AudioFileDetails expected;
  expected.fileType = AudioFileType::kWav;
  expected.sampleRate = 48000;
  expected.sampleType = AudioSampleType::kInt;
  expected.bitDepth = 16;
  expected.channelCount = 2;
  expected.channelLayout = AudioChannelLayout::kStereo;
  expected.frameCount = 96000;
  expected.durationSeconds = 2.0;
  for (const vfs::File& file : {maker.file("stereo16.wav"), archive->getFile(Path("arc:/stereo16.wav"))}) {
    SCOPED_TRACE(file.path().text());
    AudioFilePropertyReader reader;
    ASSERT_TRUE(reader.open(file));
    const Result<AudioFileDetails> details = reader.readDetails();
    ASSERT_TRUE(details) << details.error().message();
    EXPECT_EQ(*details, expected);
  }
}

// Files the reader cannot take and calls out of turn, each with its message.
TEST(AudioFilePropertyReaderTest, Refusals) {
  AudioFileMaker maker;
  maker.sox("tone.aiff", 48000, 1, "-b 16", 480);
  maker.sox("source.wav", 48000, 2, "-b 16", 4800);
  maker.opus("source.wav", "speech.opus");
  maker.write("notes.wav", "These are notes, not audio.\n");
  maker.sox("empty.wav", 48000, 2, "-b 16", 0);

  struct OpenCase {
    vfs::File file;
    std::string message;
  };
  const auto streamReaderFailure = [&](std::string_view name) {
    return fmt::format("Failed to create input stream reader for {}", maker.folder().path(name));
  };
  const OpenCase openCases[] = {
      {maker.file("tone.aiff"), streamReaderFailure("tone.aiff")},
      {maker.file("speech.opus"), streamReaderFailure("speech.opus")},
      {maker.file("notes.wav"), streamReaderFailure("notes.wav")},
      {maker.file("missing.wav"), "Could not open input stream"},
      {vfs::File::invalid(), "Could not open file for reading"},
  };
  for (const OpenCase& c : openCases) {
    SCOPED_TRACE(c.message);
    AudioFilePropertyReader reader;
    const Result<Nothing> opened = reader.open(c.file);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().message(), c.message);
    EXPECT_FALSE(reader.isOpen());
    EXPECT_EQ(reader.readDetails().error().message(), "File is not open");
    EXPECT_EQ(reader.readMetaData("notes.wav").error().message(), "File is not open");
  }

  AudioFilePropertyReader reader;
  ASSERT_TRUE(reader.open(maker.file("empty.wav")));
  EXPECT_EQ(reader.readDetails().error().message(), "Invalid frame count");
  ASSERT_TRUE(reader.open(maker.file("source.wav")));
  EXPECT_TRUE(reader.readDetails());
  reader.close();
  EXPECT_EQ(reader.readDetails().error().message(), "File is not open");
}

// The UCS fields are parsed once: later calls return the first result whatever name they pass,
// and the cache outlives closing the file; a failure leaves nothing cached.
TEST(AudioFilePropertyReaderTest, UcsFieldsAreParsedOnce) {
  AudioFilePropertyReader reader;
  EXPECT_EQ(reader.readUCSData("no fields here.wav").error().message(), "FXName not found");
  const Result<AudioFileUCSData> first = reader.readUCSData("DOORWood_Creak Open_ABCD_Old House.wav");
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_EQ(first->fxName, "Creak Open");
  reader.close();
  const Result<AudioFileUCSData> second = reader.readUCSData("AIRBlow_Gust_EFGH_Storm.wav");
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, *first);
}

// Every layout's channel list is recognised as that layout; lists of no layout are not.
TEST(AudioFilePropertyReaderTest, ChannelLayoutsOfChannelLists) {
  using enum AudioChannelType;
  for (std::uint32_t value = 1; value <= 9; ++value) {
    const auto layout = static_cast<AudioChannelLayout>(value);
    SCOPED_TRACE(value);
    const Array<AudioChannelType>* channels = channelsOfLayout(layout);
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(channelLayoutOf(*channels), layout);
  }
  EXPECT_EQ(channelsOfLayout(AudioChannelLayout::kUnknown), nullptr);
  EXPECT_EQ(channelsOfLayout(static_cast<AudioChannelLayout>(10)), nullptr);
  EXPECT_EQ(channelLayoutOf({}), AudioChannelLayout::kUnknown);
  EXPECT_EQ(channelLayoutOf({kFrontRight, kFrontLeft}), AudioChannelLayout::kUnknown);
  EXPECT_EQ(channelLayoutOf({kFrontLeft, kFrontRight, kFrontCenter, kLFE, kBackLeft, kBackRight, kSideLeft,
                             kSideRight, kBackCenter}),
            AudioChannelLayout::kUnknown);
}

}  // namespace
}  // namespace fyrne::audio
