/*
 * Checks AudioFilePropertyReader against files made on the spot: audio encoded by command-line
 * tools, and RIFF-family files assembled byte by byte. AudioFileMaker creates them and hands them
 * back as vfs::File objects, which the reader must open before it can read details. The results
 * are compared with expected values and, in the table of encoded files, with soxi as well. The
 * byte builders nest, bodies into chunk and chunks into wave, and what they produce is opened in
 * child processes. Parsing UCS fields and matching channel lists to layouts need no file.
 */
#include "fyrne/audio/detail/AudioFilePropertyReader.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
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
  // The match is exact, so any extra character in soxi's text would give kUnknown. FLAC counts as
  // an encoding of its own but holds integer samples; Vorbis and MPEG fall through to kUnknown, as
  // the table below expects.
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
    // nullopt leaves the header as sox wrote it, while 0 is a value that gets written, so
    // six-no-mask.wav names no speakers and must read as kUnknown. The other masks set one bit per
    // channel: 0x0B is front left, front right and LFE, hence k2_1. 0x13F and 0x73F name seven and
    // nine speakers, which match no layout.
    std::optional<std::uint32_t> mask;
    AudioFileType fileType;
    AudioSampleType sampleType;
    unsigned int bitDepth;
    AudioChannelLayout layout;
  };
  using enum AudioChannelLayout;
  const AudioSampleType kInt = AudioSampleType::kInt;
  // The using-enum above makes a bare kUnknown mean the channel layout, as in the table's last
  // column, so the unknown sample type needs its own name.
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
    // The check keeps only success or failure, so the message comes from opening the file again,
    // which happens only when the check fails.
    ASSERT_TRUE(reader.open(maker.file(c.name))) << reader.open(maker.file(c.name)).error().message();
    const Result<AudioFileDetails> details = reader.readDetails();
    ASSERT_TRUE(details) << details.error().message();

    EXPECT_EQ(details->fileType, c.fileType);
    EXPECT_EQ(details->sampleRate, c.rate);
    EXPECT_EQ(details->sampleType, c.sampleType);
    EXPECT_EQ(details->bitDepth, c.bitDepth);
    EXPECT_EQ(details->channelCount, c.channels);
    EXPECT_EQ(details->channelLayout, c.layout);
    // Exact equality of doubles holds only if the reader does this same single division. It uses
    // the reported frame count, so it covers MP3 too; 4410 frames at 44100 Hz give 0.1.
    EXPECT_EQ(details->durationSeconds, static_cast<double>(details->frameCount) / c.rate);

    EXPECT_EQ(std::to_string(details->sampleRate), maker.soxi(c.name, "-r"));
    EXPECT_EQ(std::to_string(details->channelCount), maker.soxi(c.name, "-c"));
    EXPECT_EQ(std::to_string(details->bitDepth), maker.soxi(c.name, "-b"));
    EXPECT_EQ(details->sampleType, sampleTypeOfEncoding(maker.soxi(c.name, "-e")));
    const unsigned long long soxFrames = std::strtoull(maker.soxi(c.name, "-s").c_str(), nullptr, 10);
    if (c.fileType == AudioFileType::kMp3) {
      // Both bounds add the tolerance, since subtracting it from an unsigned count below 2304
      // would wrap. If soxi says 22050, counts from 19746 to 24354 pass.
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
  // Changing into the folder first makes zip store the bare name stereo16.wav, the path asked for
  // under arc:/ below. The option -0 stores the bytes uncompressed.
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
  // The messages tell three stages apart: an invalid File cannot be opened for reading, a file
  // that does not exist gives no input stream, and content the reader does not take gives no
  // stream reader.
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
    // A failed open leaves the reader closed, and both read methods report that first, so the name
    // passed to readMetaData makes no difference here.
    EXPECT_FALSE(reader.isOpen());
    EXPECT_EQ(reader.readDetails().error().message(), "File is not open");
    EXPECT_EQ(reader.readMetaData("notes.wav").error().message(), "File is not open");
  }

  AudioFilePropertyReader reader;
  // One reader takes both files without a close in between: open replaces the file held before,
  // and the failed readDetails does not hinder the next open.
  ASSERT_TRUE(reader.open(maker.file("empty.wav")));
  EXPECT_EQ(reader.readDetails().error().message(), "Invalid frame count");
  ASSERT_TRUE(reader.open(maker.file("source.wav")));
  EXPECT_TRUE(reader.readDetails());
  reader.close();
  EXPECT_EQ(reader.readDetails().error().message(), "File is not open");
}

std::string bigEndian32(std::uint32_t value) {
  std::string bytes = testing::littleEndian32(value);
  return {bytes.rbegin(), bytes.rend()};
}

// One chunk: id, size (the body's unless `declared`), body and, for an odd size, its pad byte.
std::string chunk(std::string_view id, std::string_view body, std::optional<std::uint32_t> declared = std::nullopt,
                  bool bigEndian = false) {
  const auto size = declared.value_or(static_cast<std::uint32_t>(body.size()));
  std::string bytes = std::string(id) + (bigEndian ? bigEndian32(size) : testing::littleEndian32(size)) + std::string(body);
  // A declared size suppresses the pad, so the caller controls each byte after the body. Otherwise
  // a three-byte body has size 3 and takes twelve bytes: eight of header, three of body, one of
  // pad.
  if (!declared && body.size() % 2 != 0) {
    bytes.push_back('\0');
  }
  return bytes;
}

// The size covers "WAVE" and the chunks but not the eight bytes before them, and the first chunk
// starts at byte 12. bigEndian turns only this size field round, so the chunks passed in must
// already be built in the same byte order.
std::string wave(std::string_view form, std::string_view chunks, std::optional<std::uint32_t> riffSize = std::nullopt,
                 bool bigEndian = false) {
  const auto size = riffSize.value_or(static_cast<std::uint32_t>(4 + chunks.size()));
  return std::string(form) + (bigEndian ? bigEndian32(size) : testing::littleEndian32(size)) + "WAVE" + std::string(chunks);
}

// An RF64 "ds64" chunk giving the data chunk's size.
std::string ds64(unsigned long long dataSize) {
  // The data size is a 64-bit little-endian number at offset 8 of the body; the other fields stay
  // zero. For 960, or 0x3C0, the loop writes C0 at offset 8 and 03 at offset 9.
  std::string body(28, '\0');
  for (int k = 0; k < 8; ++k) {
    body[static_cast<std::size_t>(8 + k)] = static_cast<char>((dataSize >> (8 * k)) & 0xFF);
  }
  return chunk("ds64", body);
}

// RIFF files whose chunks overrun their parents, several of which libsndfile's parser never
// finishes with, and the irregular files it reads: each is opened in a child process that an
// alarm ends, so a parse that does not return fails the case instead of holding the tests.
TEST(AudioFilePropertyReaderDeathTest, ChunksOutsideTheirParentsAreRefusedBeforeTheLibraryReadsThem) {
  AudioFileMaker maker;
  maker.sox("base.wav", 8000, 1, "-b 16", 480);
  const std::string base = maker.read("base.wav");
  // The byte offsets in the table rest on this: a 16-byte body makes the fmt chunk fill bytes 12
  // to 35, so the next chunk starts at 36. A longer fmt chunk from sox would shift them, and the
  // test stops here.
  ASSERT_EQ(base.substr(12, 8), "fmt " + testing::littleEndian32(16));
  const std::string fmt = base.substr(12, 24);
  const std::string samples = base.substr(base.find("data") + 8);
  const std::string data = chunk("data", samples);
  // The list of a fuzzing find: list type "5\0\0\xFF", then entries whose sizes run past it.
  const std::string found =
      std::string("RIFF\xDC\x01\x00\x00WAVELIST\x10\x5E\x5C\xC0\x35\x00\x00", 23) + std::string(17, '\xFF') +
      '\xF7' + std::string(74, '\xFF') + ']' + std::string(8, '\xFF') + std::string("\x00\x00\x01\x00\x75", 5);
  ASSERT_EQ(found.size(), 129u);
  // The entry's size is odd, so with its pad and eight-byte header it spans 0x100000000 bytes,
  // which is zero in 32-bit arithmetic: a parser stepping by that sum would never move on.
  const std::string overrunEntry = "INFO" + chunk("ABCD", "", 0xFFFFFFF7U) + std::string(24, 'x');
  const std::string bigEndianFmt = std::string("fmt ") + bigEndian32(16) + std::string("\x00\x01\x00\x01", 4) +
                                   bigEndian32(8000) + bigEndian32(16000) + std::string("\x00\x02\x00\x10", 4);

  // Two of the accepted files need their numbers traced. In stale-riff-size.wav the RIFF size,
  // 996, ends with the samples and leaves out the LIST. In pads-missing-between-entries.wav the
  // five-byte INAM body fills bytes 56 to 60 and ISBJ follows at 61; skipping to the even byte 62
  // would land inside that id.
  struct Case {
    std::string name;
    std::string bytes;
    std::string expected;  // the open's error after the file's path, or the frames of the details
  };
  // A LIST at byte 36 has its type at 44 and its first entry at 48; the top-level INFO chunk has
  // no type, so its entries start at 44. In entry-after-ds64-data.rf64, ds64 ends at 48, fmt at 72
  // and the data at 72 + 8 + 960 = 1040, which puts the first entry of the LIST at 1052.
  const Case cases[] = {
      {"found.wav", found, "the chunk \"LIST\" at byte 12 runs past the end of the file"},
      {"entry-past-list.wav", wave("RIFF", fmt + chunk("LIST", overrunEntry) + data),
       "the chunk \"ABCD\" at byte 48 runs past the end of its list"},
      {"entry-without-id.wav",
       wave("RIFF", fmt + chunk("LIST", "wavl" + chunk(std::string("\xF8\xFF\xFF\xFF", 4), "") + "abcdabcd") + data),
       "the chunk at byte 48 has no chunk id"},
      {"top-level-info.wav", wave("RIFF", fmt + chunk("INFO", found.substr(20)) + data),
       "the chunk at byte 44 has no chunk id"},
      {"no-list-type.wav", wave("RIFF", fmt + chunk("LIST", "IN") + data), "the chunk \"LIST\" at byte 36 has no list type"},
      {"list-past-end.rf64", wave("RF64", ds64(samples.size()) + found.substr(12), 0xFFFFFFFFU),
       "the chunk \"LIST\" at byte 48 runs past the end of the file"},
      // Found only when the data chunk's size is taken from "ds64".
      {"entry-after-ds64-data.rf64",
       wave("RF64", ds64(samples.size()) + fmt + chunk("data", samples, 0xFFFFFFFFU) + chunk("LIST", overrunEntry),
            0xFFFFFFFFU),
       "the chunk \"ABCD\" at byte 1052 runs past the end of its list"},
      {"list-past-end.rifx", wave("RIFX", bigEndianFmt + chunk("LIST", "INFO", 0x1000, true), std::nullopt, true),
       "the chunk \"LIST\" at byte 36 runs past the end of the file"},
      {"unfinished-data.wav", wave("RIFF", fmt + chunk("data", samples, 0xFFFFFFFFU), 0xFFFFFFFFU), "480 frames"},
      {"stale-riff-size.wav", wave("RIFF", fmt + data + chunk("LIST", "INFO" + chunk("INAM", "Kept")), 4 + 24 + 8 + 960),
       "480 frames"},
      {"zero-padded-list.wav", wave("RIFF", fmt + chunk("LIST", "INFO" + chunk("INAM", "Kept") + std::string(12, '\0')) + data),
       "480 frames"},
      // Entries of odd size whose writer left out the pad bytes, as libsndfile reads them.
      {"pads-missing-between-entries.wav",
       wave("RIFF", fmt + chunk("LIST", "INFO" + std::string("INAM") + testing::littleEndian32(5) + "Kept" + '\0' +
                                            "ISBJ" + testing::littleEndian32(3) + "ab" + '\0') + data),
       "480 frames"},
      {"last-pad-missing.wav", wave("RIFF", fmt + data + "junk" + testing::littleEndian32(3) + "abc"), "480 frames"},
      {"big-endian.rifx", wave("RIFX", bigEndianFmt + chunk("data", samples, std::nullopt, true), std::nullopt, true),
       "480 frames"},
      // libsndfile reads RF64 files, which the reader does not take.
      {"whole.rf64", wave("RF64", ds64(samples.size()) + fmt + chunk("data", samples, 0xFFFFFFFFU), 0xFFFFFFFFU),
       "Failed to create input stream reader"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    maker.write(c.name, c.bytes);
    const std::string path(maker.folder().path(c.name).text());
    std::string expected;
    if (c.expected.ends_with("frames")) {
      expected = c.expected;
    } else if (c.expected.starts_with("Failed")) {
      expected = c.expected + " for " + path;
    } else {
      expected = "Damaged audio file " + path + ": " + c.expected;
    }
    const vfs::File file = maker.file(c.name);
    // The child exits with 0 whatever the reader says, so only the text on stderr tells the
    // outcomes apart. The brackets make the substring match cover the whole outcome, so 1480
    // frames could not pass for 480. A parse still running after 30 seconds dies of SIGALRM, which
    // is not an exit with code 0.
    EXPECT_EXIT(
        {
          alarm(30);
          AudioFilePropertyReader reader;
          std::string outcome;
          if (Result<Nothing> opened = reader.open(file); !opened) {
            outcome = std::string(opened.error().message());
          } else if (Result<AudioFileDetails> details = reader.readDetails()) {
            outcome = fmt::format("{} frames", details->frameCount);
          } else {
            outcome = std::string(details.error().message());
          }
          std::fputs(("[" + outcome + "]").c_str(), stderr);
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), ::testing::HasSubstr("[" + expected + "]"));
  }
}

// The UCS fields are parsed once: later calls return the first result whatever name they pass,
// and the cache outlives closing the file; a failure leaves nothing cached.
TEST(AudioFilePropertyReaderTest, UcsFieldsAreParsedOnce) {
  AudioFilePropertyReader reader;
  // No file is open in this test: the fields come from the name alone. The failure goes first, so
  // the success after it shows that nothing was kept.
  EXPECT_EQ(reader.readUCSData("no fields here.wav").error().message(), "FXName not found");
  const Result<AudioFileUCSData> first = reader.readUCSData("DOORWood_Creak Open_ABCD_Old House.wav");
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_EQ(first->fxName, "Creak Open");
  reader.close();
  // Parsed afresh, this valid name would give the FX name "Gust" and the comparison below would
  // fail.
  const Result<AudioFileUCSData> second = reader.readUCSData("AIRBlow_Gust_EFGH_Storm.wav");
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, *first);
}

// Every layout's channel list is recognised as that layout; lists of no layout are not.
TEST(AudioFilePropertyReaderTest, ChannelLayoutsOfChannelLists) {
  using enum AudioChannelType;
  // The known layouts are numbered 1 to 9 without gaps; a new one means raising this bound and the
  // out-of-range value 10 below.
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
  // Order counts: the two stereo channels swapped are no layout.
  EXPECT_EQ(channelLayoutOf({kFrontRight, kFrontLeft}), AudioChannelLayout::kUnknown);
  EXPECT_EQ(channelLayoutOf({kFrontLeft, kFrontRight, kFrontCenter, kLFE, kBackLeft, kBackRight, kSideLeft,
                             kSideRight, kBackCenter}),
            AudioChannelLayout::kUnknown);
}

}  // namespace
}  // namespace fyrne::audio
