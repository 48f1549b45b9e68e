/*
 * Checks how an audio file's name, its UCS fields and its metadata chunks combine into one
 * AudioFileMetaData, and what the reader reports for damaged input. Tables of cases describe the
 * files, AudioFileMaker writes them, and AudioFilePropertyReader opens and reads them. The order
 * is write, open, optionally read the UCS fields, then read the metadata, because the metadata
 * depends on what was read before it. For the crafted files a child process prints a summary to
 * stderr, which the parent matches against the expected text.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fyrne/audio/detail/AudioFilePropertyReader.h"
#include "support/AllocationLimit.h"
#include "support/AudioFileMaker.h"
#include "support/NamedMetaData.h"

namespace fyrne::audio {
namespace {

using detail::AudioFilePropertyReader;
using testing::AudioFileMaker;
using testing::bextChunk;
using testing::infoChunk;
using testing::ixmlChunk;
using testing::RiffChunk;
using testing::namedMetaData;

// The elements go in unescaped, so callers must pass well-formed XML.
std::string aswg(const std::string& elements) {
  return "<?xml version=\"1.0\"?><BWFXML><IXML_VERSION>2.0</IXML_VERSION><ASWG>" + elements + "</ASWG></BWFXML>";
}

// WAV files made by sox with metadata chunks appended; the metadata is read with or without the
// file name's UCS fields read first.
TEST(AudioFileMetaDataTest, ChunksAndUcsFields) {
  struct Case {
    std::string trace;
    // Serves both as the name of the file on disk and as the name given to the reader.
    std::string name;
    std::vector<RiffChunk> chunks;
    bool readUcs;
    AudioFileMetaData expected;
  };
  // Takes the data by value, so a table entry can start from namedMetaData and state only the
  // fields that differ.
  const auto with = [](AudioFileMetaData data, auto change) {
    change(data);
    return data;
  };
  const Case cases[] = {
      {"INAM equal to the file name", "Door Slam 01.wav", {infoChunk({{"INAM", "Door Slam 01.wav"}})}, false,
       namedMetaData("Door Slam 01")},
      {"INAM ending .wav", "Door Slam 01.wav", {infoChunk({{"INAM", "Other.wav"}})}, false, namedMetaData("Door Slam 01")},
      {"INAM ending .WAV is a title", "Door Slam 01.wav", {infoChunk({{"INAM", "Other.WAV"}})}, false,
       namedMetaData("Other.WAV")},
      {"INAM replaces the stem", "Door Slam 01.wav", {infoChunk({{"INAM", "Heavy Door"}})}, false,
       namedMetaData("Heavy Door")},
      {"IKEY then ISBJ", "a.wav", {infoChunk({{"IKEY", "door, slam"}, {"ISBJ", "Slam of a wooden door"}})}, false,
       with(namedMetaData("a"), [](auto& d) { d.description = "Slam of a wooden door"; })},
      {"ISBJ then IKEY", "a.wav", {infoChunk({{"ISBJ", "Slam of a wooden door"}, {"IKEY", "door, slam"}})}, false,
       with(namedMetaData("a"), [](auto& d) { d.description = "Slam of a wooden door"; })},
      {"empty bext description changes nothing", "a.wav", {infoChunk({{"ISBJ", "Subject"}}), bextChunk("")}, false,
       with(namedMetaData("a"), [](auto& d) { d.description = "Subject"; })},
      {"later bext description wins", "a.wav", {infoChunk({{"ISBJ", "Subject"}}), bextChunk("From bext")}, false,
       with(namedMetaData("a"), [](auto& d) { d.description = "From bext"; })},
      {"empty entries are skipped, IPRD and IGNR fill", "a.wav",
       {infoChunk({{"INAM", ""}, {"IPRD", "Doors Vol 1"}, {"IGNR", "Foley"}, {"ICMT", "ignored"}})}, false,
       with(namedMetaData("a"), [](auto& d) {
         // The empty INAM leaves the stem "a" as the name, and ICMT sets no comment.
         d.library = "Doors Vol 1";
         d.category = "Foley";
       })},
      {"empty ASWG category, then IGNR fills it", "a.wav",
       {ixmlChunk(aswg("<category></category><library>Lib</library><comment>Note</comment>")),
        infoChunk({{"IGNR", "Foley"}, {"IPRD", "Ignored"}})},
       false,
       with(namedMetaData("a"), [](auto& d) {
         // An empty ASWG category leaves the field open for the later IGNR, while the library is
         // already "Lib", so IPRD's "Ignored" does not replace it.
         d.category = "Foley";
         d.library = "Lib";
         d.comment = "Note";
       })},
      {"ASWG sets over INFO", "a.wav",
       {infoChunk({{"IGNR", "Foley"}}), ixmlChunk(aswg("<category>Doors</category><subCategory>Wood</subCategory>"))},
       false,
       with(namedMetaData("a"), [](auto& d) {
         // Here the iXML chunk comes second and still replaces "Foley": ASWG overwrites, whereas
         // IGNR only fills a field that has no value.
         d.category = "Doors";
         d.subCategory = "Wood";
       })},
      {"only the first BWFXML counts", "a.wav",
       {ixmlChunk("<BWFXML/><BWFXML><ASWG><category>Doors</category></ASWG></BWFXML>")}, false, namedMetaData("a")},
      {"UCS fields", "DOORWood_Creak Open_ABCD_Old House.wav",
       {infoChunk({{"INAM", "Heavy Door"}, {"IGNR", "Foley"}}), ixmlChunk(aswg("<category>Doors</category>"))}, true,
       with(namedMetaData("Creak Open"), [](auto& d) {
         // The UCS fields win over both chunks: "Creak Open" over INAM's "Heavy Door", and "DOORS"
         // over "Foley" and "Doors".
         d.category = "DOORS";
         d.subCategory = "WOOD";
         d.vendor = "ABCD";
       })},
      {"UCS fields not read", "DOORWood_Creak Open_ABCD_Old House.wav", {infoChunk({{"IGNR", "Foley"}})}, false,
       with(namedMetaData("DOORWood_Creak Open_ABCD_Old House"), [](auto& d) { d.category = "Foley"; })},
      {"no extension", "Door Slam 02", {}, false, namedMetaData("Door Slam 02")},
  };
  AudioFileMaker maker;
  maker.sox("base.wav", 48000, 2, "-b 16", 480);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    // Several cases share the name "a.wav", so the file must be written anew before each open.
    maker.withChunks("base.wav", c.name, c.chunks);
    // A new reader for each case keeps UCS fields read in one from reaching the next.
    AudioFilePropertyReader reader;
    ASSERT_TRUE(reader.open(maker.file(c.name)));
    // Must come before readMetaData, which uses the UCS fields only once they are read. Without
    // this call the same kind of name stays whole, as in "DOORWood_Creak Open_ABCD_Old House".
    if (c.readUcs) {
      ASSERT_TRUE(reader.readUCSData(c.name));
    }
    const Result<AudioFileMetaData> data = reader.readMetaData(c.name);
    ASSERT_TRUE(data) << data.error().message();
    EXPECT_EQ(*data, c.expected);
  }
}

// A FLAC file's metadata comes from its name alone; an iXML chunk that is no XML document fails
// the whole read.
TEST(AudioFileMetaDataTest, FlacNamesAndBrokenIxml) {
  AudioFileMaker maker;
  maker.sox("Door Slam 01.flac", 44100, 2, "-b 16", 441);
  // This one reader is opened again for the broken files below, without a new object in between.
  AudioFilePropertyReader reader;
  ASSERT_TRUE(reader.open(maker.file("Door Slam 01.flac")));
  const Result<AudioFileMetaData> flac = reader.readMetaData("Door Slam 01.flac");
  ASSERT_TRUE(flac);
  EXPECT_EQ(*flac, namedMetaData("Door Slam 01"));

  maker.sox("base.wav", 48000, 2, "-b 16", 480);
  struct Case {
    std::string document;
    std::string errorName;
  };
  const Case cases[] = {
      {"this is not XML <", "XML_ERROR_PARSING"},
      {"", "XML_ERROR_EMPTY_DOCUMENT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errorName);
    // The bext chunk is valid and comes first, yet its description does not save the read: the
    // broken iXML after it fails the whole result.
    maker.withChunks("base.wav", "broken.wav", {bextChunk("Fine"), ixmlChunk(c.document)});
    // Opening succeeds even with a broken document, as the iXML error only shows up in
    // readMetaData.
    ASSERT_TRUE(reader.open(maker.file("broken.wav")));
    const Result<AudioFileMetaData> data = reader.readMetaData("broken.wav");
    ASSERT_FALSE(data);
    const std::string message(data.error().message());
    EXPECT_TRUE(message.starts_with("Failed to parse iXML data: ")) << message;
    EXPECT_NE(message.find(c.errorName), std::string::npos) << message;
  }
}

// What the reader makes of a file, in one line.
std::string summaryOf(const vfs::File& file, std::string_view name) {
  // A failed open ends the summary at once. After that, details and metadata each add their values
  // or their own error, so a failure in one does not hide the other.
  AudioFilePropertyReader reader;
  if (Result<Nothing> opened = reader.open(file); !opened) {
    return fmt::format("open: {}", opened.error().message());
  }
  std::string summary;
  if (Result<AudioFileDetails> details = reader.readDetails()) {
    summary = fmt::format("details: {} Hz {} ch {} frames", details->sampleRate, details->channelCount,
                          details->frameCount);
  } else {
    summary = fmt::format("details: {}", details.error().message());
  }
  if (Result<AudioFileMetaData> data = reader.readMetaData(name)) {
    // An absent field prints as "-", which keeps it apart from an empty one.
    summary += fmt::format("; name {}, description {}, category {}", data->name, data->description.value_or("-"),
                           data->category.value_or("-"));
  } else {
    summary += fmt::format("; metadata: {}", data.error().message());
  }
  return summary;
}

// The death test searches stderr for a regular expression. The anchors make it match the whole
// output, and the escapes make dots and other special characters literal: "a.wav" becomes
// "^a\.wav$".
std::string escapedForRegex(const std::string& text) {
  std::string escaped = "^";
  for (char c : text) {
    if (std::string_view(".[]{}()\\*+?|^$").find(c) != std::string_view::npos) {
      escaped += '\\';
    }
    escaped += c;
  }
  return escaped + "$";
}

// Crafted files, each read in a child process whose address space is limited: the reader must
// come back with an error or the fields it could read, without reading past the end of the file
// and without holding memory the file's sizes ask for. A chunk that runs past its parent makes
// the file damaged.
TEST(AudioFileHostileDeathTest, CraftedChunkSizes) {
  AudioFileMaker maker;
  maker.sox("base.wav", 8000, 1, "-b 16", 480);
  std::string dataOf4GiB = maker.read("base.wav");
  // The size field is the four bytes after the "data" ID. Taken at its word, 0xFFFFFFF0 would mean
  // 2147483640 frames of 16-bit mono, but the case expects the 480 frames really present.
  dataOf4GiB.replace(dataOf4GiB.find("data") + 4, 4, testing::littleEndian32(0xFFFFFFF0u));
  maker.write("data-4gib.wav", dataOf4GiB);

  // 2 MiB of spaces follow the closing tag. The case expects no category instead of "Big", and no
  // error either.
  const std::string bigIxml = aswg("<category>Big</category>") + std::string(2 << 20, ' ');
  std::string overrun = "INFO";
  overrun += "IKEY" + testing::littleEndian32(6) + std::string("first\0", 6);
  // INAM declares 100 bytes but only 6 follow, so it runs past its list, while the IKEY entry
  // before it is well formed. The explicit length of 6 keeps the terminating zero in the string.
  overrun += "INAM" + testing::littleEndian32(100) + std::string("Heavy\0", 6);

  struct Case {
    std::string name;
    std::vector<RiffChunk> chunks;
    std::string expected;
  };
  const Case cases[] = {
      {"past-end.wav",
       {infoChunk({{"ISBJ", "Kept"}}), {"iXML", aswg("<category>Lost</category>"), 4096}},
       "open: Damaged audio file {path}: the chunk \"iXML\" at byte {iXML} runs past the end of the file"},
      {"size-ffffffff.wav",
       {bextChunk("Kept"), {"LIST", "INFO", 0xFFFFFFFFu}},
       "open: Damaged audio file {path}: the chunk \"LIST\" at byte {LIST} runs past the end of the file"},
      {"data-4gib.wav", {}, "details: 8000 Hz 1 ch 480 frames; name data-4gib, description -, category -"},
      {"short-bext.wav",
       {{"bext", "Short", std::nullopt}},
       "details: 8000 Hz 1 ch 480 frames; name short-bext, description Short, category -"},
      {"ixml-2mib.wav",
       {ixmlChunk(bigIxml)},
       "details: 8000 Hz 1 ch 480 frames; name ixml-2mib, description -, category -"},
      {"list-overrun.wav",
       {{"LIST", overrun, std::nullopt}},
       "open: Damaged audio file {path}: the chunk \"INAM\" at byte {INAM} runs past the end of its list"},
  };
  // 256 MiB is far below the sizes near 4 GiB that some files declare, so a buffer of such a size
  // could not be allocated. The limit is applied inside the child, leaving the test process itself
  // unrestricted.
  const fyrne::testing::AllocationLimit limit(256ULL << 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This file was written above; building it from base.wav here would lose the altered data
    // size.
    if (c.name != "data-4gib.wav") {
      maker.withChunks("base.wav", c.name, c.chunks);
    }
    const vfs::File file = maker.file(c.name);
    // "{path}" stands for the file's path, "{ID}" for the offset of the file's last chunk ID.
    std::string expected = c.expected;
    const std::string bytes = maker.read(c.name);
    for (std::size_t open = expected.find('{'); open != std::string::npos; open = expected.find('{', open)) {
      const std::size_t close = expected.find('}', open);
      // For "{iXML}" the key is the 4 characters between the braces, and the replacement below
      // covers all 6.
      const std::string key = expected.substr(open + 1, close - open - 1);
      const std::string value =
          key == "path" ? std::string(maker.folder().path(c.name).text()) : std::to_string(bytes.rfind(key));
      expected.replace(open, close - open + 1, value);
      // Continues after the inserted value, so a brace within the path is not taken for another
      // placeholder.
      open += value.size();
    }
    // The child must reach std::exit(0) and print exactly the expected text; a crash or another
    // exit code fails the case.
    EXPECT_EXIT(
        {
          limit.apply();
          std::fputs(summaryOf(file, c.name).c_str(), stderr);
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), escapedForRegex(expected));
  }
}

}  // namespace
}  // namespace fyrne::audio
