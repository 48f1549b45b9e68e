/*
 * Checks the ZIP file system end to end: an archive is produced, indexed through create, and then
 * queried through File, its adapter and raw streams. Archives come from three sources: the zip
 * program, Python's zipfile, and byte strings built in memory for damage that such tools do not
 * write. In-memory archives sit in an embedded file system whose bytes the fixture owns, so they
 * must live as long as the test. Indexing errors surface once, through isAvailable and getError
 * after create, while damaged entry data surfaces later, when the entry is read. The tests that
 * run the zip program or python3 go through a POSIX shell and fail if the tool is absent.
 */
#include "fyrne/vfs/ZipFileSystem.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <list>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fyrne/vfs/ContentCrc32.h"
#include "fyrne/vfs/EmbeddedFileSystem.h"
#include "fyrne/vfs/File.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "fyrne/vfs/detail/ZipEntryStream.h"
#include "support/EnvironmentGuard.h"
#include "support/TempFolder.h"
#include "support/ZipBuilder.h"

namespace fyrne::vfs {
namespace {

namespace fs = std::filesystem;
using test::craftZip;
using test::entry;
using Children = std::vector<std::pair<std::string, bool>>;

// File times are compared in nanoseconds since the Unix epoch, while ZIP timestamp fields hold
// whole seconds, so expected values are seconds times this factor.
constexpr long long kSecond = 1000000000LL;

// Folds both outcomes into one string, so a single EXPECT_EQ checks that a call failed and why; an
// unexpected success shows up as the text "success" in the failure output.
std::string messageOf(const Result<Nothing>& result) {
  return result ? std::string("success") : std::string(result.error().message());
}

// Unlike messageOf, a success yields the content itself, so a failed read prints its error message
// beside the content that was expected.
std::string messageOrContent(const Result<std::string>& result) {
  return result ? *result : std::string(result.error().message());
}

// Keeps the order in which the adapter reports the children and does not sort, so comparisons
// against a literal list also check the listing order.
Children childrenOf(const File& directory) {
  Children children;
  directory.adapter().forEachChild(
      [&children](std::string_view name, bool isDirectory) { children.emplace_back(name, isDirectory); });
  return children;
}

// Reads a whole entry through the forward-only stream of readContent, in chunks of `chunk`.
std::string readInChunks(const File& file, std::size_t chunk) {
  std::string content;
  auto read = file.readContent(
      [&content](std::span<const std::uint8_t> bytes) {
        content.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // Returning true asks for the next chunk; false would end the read early without an error,
        // and the content would be silently short.
        return true;
      },
      chunk);
  // A non-fatal check, so the caller still gets whatever arrived before the failure and can
  // compare it.
  EXPECT_TRUE(read) << (read ? "" : read.error().message());
  return content;
}

class ZipFileSystemTests : public ::testing::Test {
protected:
  // A ZIP file system over `bytes`, read from memory through an embedded file system.
  std::shared_ptr<ZipFileSystem> fromBytes(std::string bytes, std::string_view prefix = "arc") {
    return ZipFileSystem::create(prefix, memoryFile(std::move(bytes)));
  }

  // The local pointer to the embedded file system ends with this function, so the returned File
  // has to keep that file system alive by itself.
  File memoryFile(std::string bytes) {
    // The embedded file is registered by raw pointer and size, so the bytes need a stable home
    // before their address is taken. Taking data() from the parameter instead would leave the
    // pointer dangling on return.
    const std::string& kept = m_blocks.emplace_back(std::move(bytes));
    auto memory = EmbeddedFileSystem::makeShared(std::make_unique<EmbeddedFileSystem>("mem"));
    memory->addFile(Path("archive.zip"), reinterpret_cast<const std::uint8_t*>(kept.data()), kept.size());
    return memory->getFile(Path("archive.zip"));
  }

  test::TempFolder folder;

private:
  // A list, because its nodes stay put when more archives are added. A vector would move its
  // strings on growth, and short strings, whose characters usually sit inside the object, would
  // change address under the embedded file systems.
  std::list<std::string> m_blocks;
};

// --- archives written by the zip program

struct ZipToolCase {
  // Becomes the suffix of the generated test name, where GoogleTest accepts only letters, digits
  // and underscores.
  const char* name;
  // Pasted unquoted into the shell command, so it may hold one or more command line switches.
  const char* options;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ZipToolCase. Without it the parameter would print as raw bytes, here pointer values that can
// differ from run to run.
void PrintTo(const ZipToolCase& value, std::ostream* out) { *out << value.name; }

class ZipToolArchiveTests : public ZipFileSystemTests, public ::testing::WithParamInterface<ZipToolCase> {
protected:
  void SetUp() override {
    // A fixed seed makes the noise the same in each run, since the C++ standard fixes the output
    // sequence of mt19937.
    std::mt19937 random(42);
    big.resize(300000);
    // Blocks of 1000 bytes alternate: indexes 0 to 999 repeat the letters a to g, 1000 to 1999 are
    // random, 2000 to 2999 are letters again. The 300000 bytes thus hold 150 blocks of each kind.
    for (std::size_t i = 0; i < big.size(); ++i) {
      // Compressible runs mixed with noise, so deflate has work on both.
      big[i] = (i / 1000) % 2 == 0 ? static_cast<char>('a' + i % 7) : static_cast<char>(random() & 0xFF);
    }
    folder.write("src/top.txt", "top level");
    folder.write("src/docs/readme.txt", "read me\n");
    folder.write("src/data/big.bin", big);
    // A folder without files appears in an archive only through an entry of its own, so this
    // covers folders that no file path implies.
    fs::create_directories(folder.native("src/docs/empty"));
    // The times must be set after the files are written and before zip runs, because writing would
    // reset them and zip records what it finds at that moment.
    for (const char* file : {"top.txt", "docs/readme.txt", "data/big.bin"}) {
      NativeFileSystem::instance()->getFile(folder.path(std::string("src/") + file)).setLastWriteTime(kModified);
    }
    // Changing into src makes the entry names relative to it. The archive goes one level up,
    // outside the tree being packed, so it cannot end up inside itself.
    const std::string command = "cd '" + folder.native("src").string() + "' && zip -q -r " + GetParam().options +
                                " ../archive.zip top.txt docs data";
    ASSERT_EQ(std::system(command.c_str()), 0) << "the zip program is needed: " << command;
    zip = ZipFileSystem::create("arc", NativeFileSystem::instance()->getFile(folder.path("archive.zip")));
  }

  // Whole seconds, since the extended timestamp field cannot hold fractions; a finer value would
  // not compare equal after the round trip.
  static constexpr long long kModified = 1500000000LL * kSecond;
  std::string big;
  std::shared_ptr<ZipFileSystem> zip;
};

TEST_P(ZipToolArchiveTests, IndexesTheTree) {
  ASSERT_TRUE(zip->isAvailable());
  EXPECT_FALSE(zip->getError());
  EXPECT_EQ(zip->getEntryCount(), 7u) << "/, /data, /data/big.bin, /docs, /docs/empty, /docs/readme.txt, /top.txt";
  // Only file contents count: 300000 bytes of big.bin, 9 of "top level" and 8 of "read me\n" make
  // 300017, and the folders add nothing.
  EXPECT_EQ(zip->getTotalSize(), big.size() + 9 + 8);

  // The parentheses around the expected list are needed because the preprocessor would otherwise
  // split the macro argument at the commas inside the braces.
  EXPECT_EQ(childrenOf(zip->getFile(Path("arc:/"))), (Children{{"data", true}, {"docs", true}, {"top.txt", false}}));
  EXPECT_EQ(childrenOf(zip->getFile(Path("arc:/docs"))), (Children{{"empty", true}, {"readme.txt", false}}));
  EXPECT_EQ(zip->getFile(Path("arc:/docs/empty")).attributes(), 0x8Du);
  File readme = zip->getFile(Path("arc:/docs/readme.txt"));
  EXPECT_EQ(readme.attributes(), 0x49u);
  EXPECT_EQ(readme.size(), 8u);
  EXPECT_EQ(readme.lastWriteTime(), kModified) << "from the extended timestamp field";
  EXPECT_FALSE(zip->getFile(Path("arc:/docs/missing")).exists());
}

// The CRC-32 the archive records for an entry is the one of the file's bytes on disk; a changed
// byte of a file of the same size gives another.
TEST_P(ZipToolArchiveTests, RecordedCrc32MatchesTheFilesOwn) {
  NativeFileSystem& native = *NativeFileSystem::instance();
  for (const char* file : {"top.txt", "docs/readme.txt", "data/big.bin"}) {
    SCOPED_TRACE(file);
    // Compared as an optional further down, so a checksum that could not be computed from disk
    // also fails the comparison instead of being read as a number.
    const std::optional<std::uint32_t> recorded = zip->getCrc32(Path(std::string("arc:/") + file));
    ASSERT_TRUE(recorded.has_value());
    EXPECT_EQ(contentCrc32(native.getFile(folder.path(std::string("src/") + file)), {}), recorded);
  }
  std::string changed = big;
  // Flips one bit at index 150000 and leaves the size alone, so only the checksum can tell the
  // files apart. CRC-32 detects every single-bit change.
  changed[changed.size() / 2] ^= 1;
  folder.write("changed.bin", changed);
  EXPECT_NE(contentCrc32(native.getFile(folder.path("changed.bin")), {}), zip->getCrc32(Path("arc:/data/big.bin")));
  EXPECT_FALSE(zip->getCrc32(Path("arc:/docs")).has_value()) << "a folder";
  EXPECT_FALSE(zip->getCrc32(Path("arc:/docs/missing")).has_value());
  EXPECT_FALSE(contentCrc32(native.getFile(folder.path("missing.bin")), {}).has_value());
  // Here the callback returns false to stop, the reverse of the check passed to
  // ZipFileSystem::create, where true cancels.
  EXPECT_FALSE(contentCrc32(native.getFile(folder.path("changed.bin")), [] { return false; }).has_value())
      << "stopped before the first chunk";
}

TEST_P(ZipToolArchiveTests, ContentReadsBackThroughTheForwardStream) {
  // Covers single bytes, both neighbours of 512, and 4194304 bytes, which is more than the whole
  // entry, so the last case needs a chunk cut down to the data that exists.
  for (std::size_t chunk : {std::size_t{1}, std::size_t{511}, std::size_t{512}, std::size_t{513},
                            std::size_t{65536}, std::size_t{1} << 22}) {
    SCOPED_TRACE(chunk);
    // The comparison sits inside EXPECT_TRUE so that a mismatch does not print two strings of
    // 300000 bytes, as EXPECT_EQ would.
    EXPECT_TRUE(readInChunks(zip->getFile(Path("arc:/data/big.bin")), chunk) == big);
  }
  EXPECT_EQ(zip->getFile(Path("arc:/top.txt")).readContentAsString().value(), "top level");
  EXPECT_EQ(zip->getFile(Path("arc:/docs/readme.txt")).readContentAsString().value(), "read me\n");
}

TEST_P(ZipToolArchiveTests, ContentReadsBackThroughTheSeekableStream) {
  auto stream = zip->getFile(Path("arc:/data/big.bin")).adapter().openInputStream();
  ASSERT_NE(stream, nullptr);
  // The inflation counter is reachable only through the concrete stream type; the cast also checks
  // that the adapter hands out the seekable kind.
  auto* seekable = dynamic_cast<detail::SeekableZipEntryInputStream*>(stream.get());
  ASSERT_NE(seekable, nullptr);

  stream->seekg(0, std::ios::end);
  EXPECT_EQ(stream->tellg(), static_cast<std::streamoff>(big.size()));
  // The counter is a running total of the bytes produced, not a position. Reaching the end costs
  // one full pass, 300000, and the read after seeking back to 0 costs another, giving 600000
  // below.
  EXPECT_EQ(seekable->buffer().inflated(), big.size());
  stream->seekg(0);
  std::string all(big.size(), '\0');
  stream->read(all.data(), static_cast<std::streamsize>(all.size()));
  EXPECT_EQ(stream->gcount(), static_cast<std::streamsize>(big.size()));
  EXPECT_TRUE(all == big);
  EXPECT_EQ(seekable->buffer().inflated(), 2 * big.size()) << "a seek back before the window inflates again";

  std::mt19937 random(7);
  for (int i = 0; i < 50; ++i) {
    const auto position = static_cast<std::streamoff>(random() % big.size());
    // The previous read may have run into the end and set failbit, and seekg does nothing on a
    // failed stream, so the state is cleared before each seek.
    stream->clear();
    stream->seekg(position);
    std::string piece(100, '\0');
    stream->read(piece.data(), 100);
    // Near the end fewer than 100 bytes arrive: from position 299950, gcount is 50. Both sides are
    // cut to gcount, so such short reads compare correctly.
    ASSERT_EQ(piece.substr(0, static_cast<std::size_t>(stream->gcount())),
              big.substr(static_cast<std::size_t>(position), static_cast<std::size_t>(stream->gcount())));
  }
  stream->clear();
  stream->seekg(10);
  // One past the end, 300001, is refused, while the end itself was accepted above. The refused
  // seek must leave the stream at 10.
  stream->seekg(static_cast<std::streamoff>(big.size()) + 1);
  EXPECT_TRUE(stream->fail()) << "beyond the end";
  // tellg returns -1 while failbit is set, so the state is cleared before the old position can be
  // checked.
  stream->clear();
  EXPECT_EQ(stream->tellg(), 10);
  // From position 10 this would land on -1, the nearest position before the start.
  stream->seekg(-11, std::ios::cur);
  EXPECT_TRUE(stream->fail()) << "before the start";
}

TEST_P(ZipToolArchiveTests, SeekableStreamsInflateOnlyWhatTheyNeed) {
  auto stream = zip->getFile(Path("arc:/data/big.bin")).adapter().openInputStream();
  auto* seekable = dynamic_cast<detail::SeekableZipEntryInputStream*>(stream.get());
  ASSERT_NE(seekable, nullptr);
  // Opening a stream must not inflate anything yet, so that a caller can open an entry without
  // paying for its content.
  EXPECT_EQ(seekable->buffer().inflated(), 0u);
  char first = 0;
  stream->get(first);
  EXPECT_EQ(first, big[0]);
  // Says only that one byte does not cost the whole entry; how much is inflated ahead is left
  // open, so the buffer size may change without touching this test.
  EXPECT_LT(seekable->buffer().inflated(), big.size());
}

// Runs each ZipToolArchiveTests case three times: -0 stores without compression, -9 deflates at
// the highest level, and -fz forces ZIP64 structures that an archive this small would not need.
INSTANTIATE_TEST_SUITE_P(ZipTool, ZipToolArchiveTests,
                         ::testing::Values(ZipToolCase{"stored", "-0"}, ZipToolCase{"deflated", "-9"},
                                         ZipToolCase{"zip64", "-fz"}),
                         [](const ::testing::TestParamInfo<ZipToolCase>& test) { return std::string(test.param.name); });

// Archives of many small files read in time linear in their size; a return of a cost per entry
// that grows with the archive shows as a slow run here.
TEST_F(ZipFileSystemTests, ReadsEveryEntryOfAnArchiveOfThousandsOfFiles) {
  constexpr int kFiles = 5000;
  for (int i = 0; i < kFiles; ++i) {
    // The remainder spreads the files over d0 to d9, 500 in each: file 4237 becomes d7/f4237.txt.
    folder.write("src/d" + std::to_string(i % 10) + "/f" + std::to_string(i) + ".txt", "content " + std::to_string(i));
  }
  const std::string command = "cd '" + folder.native("src").string() + "' && zip -q -r ../many.zip .";
  ASSERT_EQ(std::system(command.c_str()), 0) << "the zip program is needed: " << command;
  auto zip = ZipFileSystem::create("arc", NativeFileSystem::instance()->getFile(folder.path("many.zip")));
  ASSERT_TRUE(zip->isAvailable());
  EXPECT_EQ(zip->getEntryCount(), kFiles + 11u) << "the files, ten directories and the root";
  int good = 0;
  for (int i = 0; i < kFiles; ++i) {
    const std::string path = "arc:/d" + std::to_string(i % 10) + "/f" + std::to_string(i) + ".txt";
    auto content = zip->getFile(Path(path)).readContentAsString();
    // Adds 1 for a successful read with the right text and 0 otherwise, so one final comparison
    // covers the 5000 reads without a flood of failure messages.
    good += content && *content == "content " + std::to_string(i);
  }
  EXPECT_EQ(good, kFiles);
}

TEST_F(ZipFileSystemTests, AbsoluteNamesLoseTheirRootAndDrive) {
  // The zip program strips such names, so Python's zipfile writes them as given.
  const auto write = [this](const std::string& archive, const std::string& names) {
    const std::string script = "import sys, zipfile\n"
                               "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                               "    for name in sys.argv[2:]:\n"
                               "        z.writestr(zipfile.ZipInfo(name), 'in ' + name)\n";
    folder.write("make.py", script);
    const std::string command = "python3 '" + folder.native("make.py").string() + "' '" +
                                folder.native(archive).string() + "' " + names;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  };
  // The single quotes keep the shell from eating the backslashes, so Python receives \e\z.txt. The
  // four names cover a rooted path, a drive with a root, a backslash root, and a drive without a
  // root.
  write("absolute.zip", "/abs/x.txt C:/d/y.txt '\\e\\z.txt' C:w.txt");
  auto zip = ZipFileSystem::create("arc", NativeFileSystem::instance()->getFile(folder.path("absolute.zip")));
  ASSERT_TRUE(zip->isAvailable()) << zip->getError()->message();
  // Each content holds the name as it was given, which proves that the shortened path leads to the
  // right entry: C:w.txt must be found as /w.txt and still read "in C:w.txt".
  const std::pair<const char*, const char*> expected[] = {{"arc:/abs/x.txt", "in /abs/x.txt"},
                                                          {"arc:/d/y.txt", "in C:/d/y.txt"},
                                                          {"arc:/e/z.txt", "in \\e\\z.txt"},
                                                          {"arc:/w.txt", "in C:w.txt"}};
  for (const auto& [path, content] : expected) {
    SCOPED_TRACE(path);
    EXPECT_EQ(messageOrContent(zip->getFile(Path(path)).readContentAsString()), content);
  }
  EXPECT_EQ(childrenOf(zip->getFile(Path("arc:/"))),
            (Children{{"abs", true}, {"d", true}, {"e", true}, {"w.txt", false}}));

  // The valid a.txt comes first and does not save the archive: one name that climbs out of the
  // root refuses all of it.
  write("parent.zip", "a.txt ../x");
  auto refused = ZipFileSystem::create("arc", NativeFileSystem::instance()->getFile(folder.path("parent.zip")));
  EXPECT_FALSE(refused->isAvailable());
  ASSERT_TRUE(refused->getError());
  EXPECT_EQ(refused->getError()->message(), "At least one filename does not form a valid path: \"../x\"");
}

// --- crafted archives

TEST_F(ZipFileSystemTests, BadEntriesStopIndexingWithTheirMessage) {
  test::CraftedEntry badSignature = entry("a.txt", "a");
  badSignature.corruptLocalSignature = true;
  test::CraftedEntry lengthMismatch = entry("name.txt", "a");
  // One character shorter than the central name, 7 against 8, so the two headers disagree on the
  // length.
  lengthMismatch.localName = "name.tx";
  test::CraftedEntry unicodeEscape = entry("safe.txt");
  // The plain name is harmless and only the Unicode path field leaves the root, so the path check
  // must run on the name that finally applies.
  unicodeEscape.localExtra = test::unicodePathField("../escape.txt", "safe.txt");

  struct Case {
    const char* description;
    test::CraftedEntry bad;
    const char* message;
  };
  const Case cases[] = {
      {"bad local signature", badSignature, "Zip file entry has invalid local header"},
      {"name length mismatch", lengthMismatch, "Invalid filename length in zip file, local header might be damaged"},
      {"invalid UTF-8 after ab", entry("ab\xFF.txt"),
       "At least one filename contains invalid unicode. Filename up to the invalid codepoint is \"ab\""},
      {"invalid UTF-8 at once", entry("\xC3(x.txt"), "At least one filename contains invalid unicode"},
      {"parent segment", entry("../evil.txt"), "At least one filename does not form a valid path: \"../evil.txt\""},
      {"deep parent segment", entry("a/../../evil.txt"),
       "At least one filename does not form a valid path: \"a/../../evil.txt\""},
      {"folded parent segment", entry("a/../b.txt"), "At least one filename does not form a valid path: \"a/../b.txt\""},
      {"backslash parent", entry("a\\..\\..\\evil.txt"),
       "At least one filename does not form a valid path: \"a\\..\\..\\evil.txt\""},
      {"Unicode name leaving the root", unicodeEscape,
       "At least one filename does not form a valid path: \"../escape.txt\""},
      {"a file named as a folder before it", entry("good", "file"),
       "At least one filename names both a file and a folder: \"good\""},
      {"a file below a file", entry("good/first.txt/inner.txt"),
       "At least one filename names both a file and a folder: \"good/first.txt/inner.txt\""},
      {"a folder entry named as a file after it", entry("last.txt/"),
       "At least one filename names both a file and a folder: \"last.txt\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    // The bad entry sits between two good ones on purpose. The first has already created the
    // folder good and the file good/first.txt, which the name clashes rely on, and last.txt comes
    // later to clash with the folder entry "last.txt/".
    auto zip = fromBytes(craftZip({entry("good/first.txt", "1"), c.bad, entry("last.txt", "2")}));
    EXPECT_FALSE(zip->isAvailable());
    ASSERT_TRUE(zip->getError());
    EXPECT_EQ(zip->getError()->message(), c.message);
    // Entries indexed before the bad one must vanish too, so no caller sees half an archive.
    EXPECT_EQ(zip->getEntryCount(), 0u) << "the index is emptied";
    EXPECT_FALSE(zip->getFile(Path("arc:/")).exists());
    EXPECT_FALSE(zip->getFile(Path("arc:/good/first.txt")).exists());
    EXPECT_FALSE(zip->owns(Path("arc:/x"), false));
  }
}

TEST_F(ZipFileSystemTests, LocalExtraFieldsGiveUnicodeNamesAndUtcTimes) {
  test::CraftedEntry both = entry("caf\x82.txt", "1");  // a code page name, no UTF-8
  both.localExtra = test::timestampField(1, 1600000000) + test::unicodePathField("caf\xC3\xA9.txt", "caf\x82.txt");
  test::CraftedEntry twoTimes = entry("times.txt", "2");
  // The flags 3 announce both a modification and an access time; the modification time 1234 must
  // win over 5678.
  twoTimes.localExtra = test::timestampField(3, 1234, 5678);
  test::CraftedEntry truncated = entry("kept.txt", "3");
  truncated.localExtra = test::unicodePathField("other.txt").substr(0, 10);  // its data runs past the end
  test::CraftedEntry wrongVersion = entry("version.txt", "4");
  wrongVersion.localExtra = test::unicodePathField("other.txt");
  // An extra field starts with two bytes of id and two of size, so index 4 is the first data byte,
  // the version. With a version other than 1 the field is ignored and the header name stays.
  wrongVersion.localExtra[4] = '\2';
  test::CraftedEntry noModification = entry("access.txt", "5");
  noModification.localExtra = test::timestampField(2, 0, 99);  // access time only

  auto zip = fromBytes(craftZip({both, twoTimes, truncated, wrongVersion, noModification}));
  ASSERT_TRUE(zip->isAvailable()) << zip->getError()->message();
  File cafe = zip->getFile(Path("arc:/caf\xC3\xA9.txt"));
  EXPECT_TRUE(cafe.exists());
  EXPECT_EQ(cafe.lastWriteTime(), 1600000000LL * kSecond);
  EXPECT_EQ(cafe.readContentAsString().value(), "1");
  EXPECT_EQ(zip->getFile(Path("arc:/times.txt")).lastWriteTime(), 1234LL * kSecond);
  EXPECT_TRUE(zip->getFile(Path("arc:/kept.txt")).exists());
  EXPECT_TRUE(zip->getFile(Path("arc:/version.txt")).exists());
  EXPECT_FALSE(zip->getFile(Path("arc:/other.txt")).exists());
  EXPECT_NE(zip->getFile(Path("arc:/access.txt")).lastWriteTime(), 0) << "the DOS time stays";
}

TEST_F(ZipFileSystemTests, DosTimesReadAsLocalTime) {
  test::EnvironmentGuard environment;
  const long long utcNoon = 1592222400LL * kSecond;  // 2020-06-15 12:00:00 UTC
  // The archive bytes are the same for both zones. Indexing is what turns the DOS time into a UTC
  // time, so a new file system is made after each zone change.
  const std::string archive = craftZip({entry("a.txt")});
  // POSIX writes the offset with the sign reversed: "<+05>-5" lies five hours ahead of UTC. Noon
  // there is 07:00 UTC, so the expected time is 1592222400 - 18000 = 1592204400 seconds.
  for (const auto& [zone, offsetHours] : {std::pair{"UTC0", 0}, std::pair{"<+05>-5", 5}}) {
    SCOPED_TRACE(zone);
    environment.set("TZ", zone);
    tzset();
    EXPECT_EQ(fromBytes(archive)->getFile(Path("arc:/a.txt")).lastWriteTime(), utcNoon - offsetHours * 3600 * kSecond);
  }
  // The C library keeps the zone it parsed last, so tzset must run again after the variable is
  // removed, or later tests in this process could still see the +05 zone.
  environment.set("TZ", std::nullopt);
  tzset();
}

TEST_F(ZipFileSystemTests, ImpliedDirectoriesKeepTheirZeroRecord) {
  test::CraftedEntry directory = entry("a/");
  // A DOS date packs the years since 1980 above bit 9, the month above bit 5 and the day below:
  // 30, 1, 1 is 1 January 2010. Being a real date, it would show if it replaced the zero.
  directory.dosDate = (30 << 9) | (1 << 5) | 1;
  auto zip = fromBytes(craftZip({entry("a/b.txt", "b"), directory}));
  ASSERT_TRUE(zip->isAvailable());
  // The root, a and a/b.txt: the later entry "a/" adds no second record for the folder.
  EXPECT_EQ(zip->getEntryCount(), 3u);
  File a = zip->getFile(Path("arc:/a"));
  EXPECT_TRUE(a.isDirectory());
  EXPECT_EQ(a.lastWriteTime(), 0) << "the entry listed later does not replace the implied directory";

  test::CraftedEntry dosDirectory = entry("flagged");
  // The DOS directory bit alone makes a folder of a name that has no trailing slash.
  dosDirectory.externalAttributes = 0x10;
  EXPECT_TRUE(fromBytes(craftZip({dosDirectory}))->getFile(Path("arc:/flagged")).isDirectory());
}

TEST_F(ZipFileSystemTests, ArchivesWithoutEntriesOrWithoutArchive) {
  auto empty = fromBytes(craftZip({}));
  EXPECT_TRUE(empty->isAvailable());
  // Not even the root is counted here, although it counts as an entry once the archive holds
  // something; this is why the root does not exist below.
  EXPECT_EQ(empty->getEntryCount(), 0u);
  EXPECT_FALSE(empty->getFile(Path("arc:/")).exists());

  for (const char* bytes : {"", "this is no zip archive at all, just text"}) {
    SCOPED_TRACE(bytes);
    auto broken = fromBytes(bytes);
    EXPECT_FALSE(broken->isAvailable());
    // getError can therefore be empty for an unavailable archive, so callers must test it before
    // they read a message.
    EXPECT_FALSE(broken->getError()) << "a reader failure has no message of its own";
  }
  EXPECT_FALSE(ZipFileSystem::create("arc", NativeFileSystem::instance()->getFile(folder.path("missing.zip")))
                   ->isAvailable());

  auto streamless = ZipFileSystem::create("arc", File::invalid());
  EXPECT_TRUE(streamless->isAvailable()) << "an archive without input stream gives an empty index";
  EXPECT_EQ(streamless->getEntryCount(), 0u);
}

TEST_F(ZipFileSystemTests, CancelCheckStopsIndexing) {
  const std::string archive = craftZip({entry("a.txt"), entry("b.txt"), entry("c.txt")});
  for (int allowed : {0, 2}) {
    SCOPED_TRACE(allowed);
    int asked = 0;
    // The check returns true to cancel. With allowed 2 it answers false, false, true, so asked
    // ends at 3, which also shows that it is not asked again after cancelling.
    auto zip = ZipFileSystem::create(memoryFile(archive), [&] { return asked++ >= allowed; });
    EXPECT_FALSE(zip->isAvailable());
    ASSERT_TRUE(zip->getError());
    EXPECT_EQ(zip->getError()->message(), "Indexing cancelled");
    EXPECT_EQ(zip->getEntryCount(), 0u);
    EXPECT_EQ(asked, allowed + 1);
  }
  auto zip = ZipFileSystem::create(memoryFile(archive), [] { return false; });
  EXPECT_TRUE(zip->isAvailable());
  // This form of create takes no prefix, so its paths start directly at the slash.
  EXPECT_EQ(zip->getPrefix(), "");
  EXPECT_TRUE(zip->getFile(Path("/b.txt")).exists());
}

TEST_F(ZipFileSystemTests, DamagedOrUndecodableDataFailsTheRead) {
  test::CraftedEntry badCrc = entry("crc.txt", "some content");
  badCrc.corruptCrc = true;
  test::CraftedEntry unknownMethod = entry("method.txt", "some content");
  unknownMethod.method = 77;
  test::CraftedEntry encrypted = entry("encrypted.txt", "some content");
  encrypted.flags = 1;
  test::CraftedEntry lyingSize = entry("huge.txt", "tiny");
  lyingSize.declaredSize = 0x7FFFFFFF;  // far more than the data holds
  auto zip = fromBytes(craftZip({badCrc, unknownMethod, encrypted, lyingSize}));
  // None of these faults stops indexing, since they lie in the data or how it is coded; they
  // appear only when the entry is read.
  ASSERT_TRUE(zip->isAvailable());
  struct Case {
    const char* path;
    bool lastByteReachable;  // the checksum is only checked at the end
  };
  for (const Case& c : {Case{"arc:/crc.txt", true}, Case{"arc:/method.txt", false},
                        Case{"arc:/encrypted.txt", false}, Case{"arc:/huge.txt", false}}) {
    SCOPED_TRACE(c.path);
    File file = zip->getFile(Path(c.path));
    // The three causes and the wrong size share one message, so callers cannot tell them apart by
    // its text.
    EXPECT_EQ(messageOf(file.readContentAsString()), "Failed to read from input stream");
    auto stream = file.adapter().openInputStream();
    ASSERT_NE(stream, nullptr);
    std::string content(100, '\0');
    stream->read(content.data(), 100);
    // Asking for 100 bytes runs past the 12 of "some content" and so reaches the checksum. A
    // merely short read would set eofbit and failbit; badbit is what marks the data as damaged.
    EXPECT_TRUE(stream->bad());

    auto seeking = file.adapter().openInputStream();
    // For crc.txt this moves to offset 11, which is reachable because the checksum has not been
    // compared yet. For huge.txt it asks for offset 2147483646, but the data ends after 4 bytes,
    // so the seek fails.
    seeking->seekg(-1, std::ios::end);
    EXPECT_EQ(seeking->fail(), !c.lastByteReachable) << "the declared size is never allocated or inflated";
  }
}

TEST_F(ZipFileSystemTests, ReadContentStopsQuietlyAndReadsDirectoriesAsEmpty) {
  auto zip = fromBytes(craftZip({entry("dir/abc.txt", "abc")}));
  File file = zip->getFile(Path("arc:/dir/abc.txt"));
  int calls = 0;
  // The first call returns false because 1 > 1 does not hold, so two of the three one-byte chunks
  // are never delivered.
  EXPECT_TRUE(file.readContent([&calls](auto) { return ++calls > 1; }, 1)) << "a sink that stops is no failure";
  EXPECT_EQ(calls, 1);
  std::string smallest;
  EXPECT_TRUE(file.adapter().readContent(
      [&smallest](std::span<const std::uint8_t> chunk) {
        EXPECT_LE(chunk.size(), 1u);
        smallest.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
        return true;
      },
      0))
      << "a chunk size of 0 reads in the smallest chunks";
  EXPECT_EQ(smallest, "abc");

  std::vector<std::size_t> sizes;
  EXPECT_TRUE(zip->getFile(Path("arc:/dir")).readContent(
      [&sizes](std::span<const std::uint8_t> chunk) {
        sizes.push_back(chunk.size());
        return true;
      },
      16));
  EXPECT_EQ(sizes, std::vector<std::size_t>{0}) << "an implied directory reads as one empty chunk";
  // Goes to the adapter directly to see its own error. A missing path fails, in contrast to the
  // folder above, which succeeds with an empty chunk.
  EXPECT_EQ(messageOf(zip->getFile(Path("arc:/none")).adapter().readContent([](auto) { return true; }, 4)),
            "Failed to create input stream");
  EXPECT_EQ(zip->getFile(Path("arc:/none")).adapter().openInputStream(), nullptr);
}

TEST_F(ZipFileSystemTests, PathsWithTheRootsPrefix) {
  auto zip = fromBytes(craftZip({entry("app.fgui", "<GuiDocument/>"), entry("fonts/inter.ttf", "font")}), "res");
  EXPECT_EQ(zip->getPrefix(), "res");
  EXPECT_EQ(zip->getRoots(), std::vector<Path>{Path("res:/")});
  EXPECT_EQ(zip->getSystemPath(SystemPathKind::kCurrentDirectory), Path("res:/"));
  EXPECT_FALSE(zip->getSystemPath(SystemPathKind::kTempDirectory).valid());
  EXPECT_TRUE(zip->owns(Path("res:/app.fgui"), true));
  // With true as second argument the path must also exist in the index, while a path without the
  // prefix is refused below even with false.
  EXPECT_FALSE(zip->owns(Path("res:/nothing"), true));
  EXPECT_FALSE(zip->owns(Path("/app.fgui"), false));

  // getFile is more lenient than owns: it accepts a path without a prefix and adds its own, but
  // another system's prefix gives an invalid file.
  File unprefixed = zip->getFile(Path("/app.fgui"));
  EXPECT_EQ(unprefixed.path(), Path("res:/app.fgui"));
  EXPECT_TRUE(unprefixed.exists());
  File relative = zip->getFile(Path("res:fonts/inter.ttf"));
  // The path keeps its relative form, yet the lookup resolves it from the root.
  EXPECT_EQ(relative.path(), Path("res:fonts/inter.ttf"));
  EXPECT_EQ(relative.readContentAsString().value(), "font");
  File foreign = zip->getFile(Path("other:/app.fgui"));
  EXPECT_FALSE(foreign.path().valid());
  EXPECT_FALSE(foreign.exists());
}

TEST_F(ZipFileSystemTests, IsReadOnly) {
  auto zip = fromBytes(craftZip({entry("a.txt", "a")}));
  File file = zip->getFile(Path("arc:/a.txt"));
  EXPECT_EQ(zip->getTempFile(Path("arc:/")).error().message(), "Read-only file system");
  // File::write goes through a temporary file, so the refusal of getTempFile comes back wrapped in
  // a longer message.
  EXPECT_EQ(messageOf(file.write({})), "Temp file not available: Read-only file system");
  // File refuses before it reaches the adapter; the same call made on the adapter below gives the
  // adapter's own message.
  EXPECT_EQ(messageOf(file.remove()), "File doesn't exist or isn't writable");
  EXPECT_EQ(messageOf(file.adapter().remove()), "Not supported");
  EXPECT_EQ(messageOf(zip->getFile(Path("arc:/new")).createDirectory()), "Not supported");
  EXPECT_EQ(file.adapter().openOutputStream(false), nullptr);
  EXPECT_FALSE(file.setLastWriteTime(0));
  EXPECT_FALSE(file.isWritable());
}

TEST_F(ZipFileSystemTests, CopiesOntoWritableFileSystemsOnly) {
  auto zip = fromBytes(craftZip({entry("a.txt", "content")}));
  File file = zip->getFile(Path("arc:/a.txt"));
  EXPECT_TRUE(file.copyTo(NativeFileSystem::instance()->getFile(folder.path("a.txt"))));
  EXPECT_EQ(folder.read("a.txt"), "content");
  auto other = fromBytes(craftZip({}), "other");
  EXPECT_EQ(messageOf(file.adapter().copyFile(other->getFile(Path("other:/a.txt")))), "Failed to create output stream");
  // Both source and target are unusable here; the message names the input, so the source is opened
  // first.
  EXPECT_EQ(messageOf(zip->getFile(Path("arc:/none")).adapter().copyFile(File::invalid())),
            "Failed to create input stream");
}

TEST_F(ZipFileSystemTests, ListsChildrenFromTheIndex) {
  test::CraftedEntry dated = entry("n/x", "x");
  dated.localExtra = test::timestampField(1, 1000);
  // The entries are out of order on purpose, so the listing can be sorted only if the index sorts
  // it. The folder n has no entry of its own and comes from n/x.
  auto zip = fromBytes(craftZip({entry("z.txt"), entry("m"), dated, entry("a.txt")}));
  EXPECT_EQ(childrenOf(zip->getFile(Path("arc:/"))),
            (Children{{"a.txt", false}, {"m", false}, {"n", true}, {"z.txt", false}}));
  EXPECT_EQ(childrenOf(zip->getFile(Path("arc:/z.txt"))), Children{});
  EXPECT_EQ(childrenOf(zip->getFile(Path("arc:/n"))), (Children{{"x", false}}));

  auto iterator = zip->getFile(Path("arc:/m")).adapter().getChildIterator();
  EXPECT_EQ(iterator, nullptr) << "m is a file";
  iterator = zip->getFile(Path("arc:/")).adapter().getChildIterator();
  ASSERT_NE(iterator, nullptr);
  EXPECT_EQ(iterator->getName(), "a.txt");
  auto clone = iterator->clone();
  clone->advance();
  EXPECT_EQ(iterator->getName(), "a.txt") << "clones move on their own";
  EXPECT_EQ(clone->getName(), "m");
  EXPECT_FALSE(clone->isDirectory());

  std::vector<std::string> names;
  for (const File& child : zip->getFile(Path("arc:/")).iterate("*.txt")) {
    names.emplace_back(child.path().text());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"arc:/a.txt", "arc:/z.txt"}));

  test::CraftedEntry timed = entry("d/t.txt");
  timed.localExtra = test::timestampField(1, 77);
  auto dir = fromBytes(craftZip({timed}));
  auto listing = dir->getFile(Path("arc:/d")).adapter().getChildIterator();
  ASSERT_NE(listing, nullptr);
  EXPECT_EQ(listing->getLastWriteTime(), 77 * kSecond);
  // The folder has a single child, so one step passes the end. Reading the iterator there must
  // give 0 and an empty name.
  listing->advance();
  EXPECT_FALSE(listing->isValid());
  EXPECT_EQ(listing->getLastWriteTime(), 0);
  EXPECT_EQ(listing->getName(), "");
}

TEST_F(ZipFileSystemTests, FilesAndStreamsKeepTheFileSystemAlive) {
  auto zip = fromBytes(craftZip({entry("a.txt", "alive")}));
  File file = zip->getFile(Path("arc:/a.txt"));
  auto stream = file.adapter().openInputStream();
  // Drops the test's own reference; from here the file and the stream opened before it must hold
  // what they need. The archive bytes stay, as the fixture owns them.
  zip.reset();
  EXPECT_EQ(file.readContentAsString().value(), "alive");
  std::string content(5, '\0');
  stream->read(content.data(), 5);
  EXPECT_EQ(content, "alive");
}

TEST_F(ZipFileSystemTests, ReadsAnArchiveThatIsGoneFailAtOnce) {
  folder.write("a.zip", craftZip({entry("a.txt", "a")}));
  auto zip = ZipFileSystem::create("arc", NativeFileSystem::instance()->getFile(folder.path("a.zip")));
  ASSERT_TRUE(zip->isAvailable());
  // The index stays in memory and the archive still counts as available. Reads fail because the
  // archive is opened anew for them; on POSIX systems a handle kept open since indexing would
  // still read the removed file.
  fs::remove(folder.native("a.zip"));
  File file = zip->getFile(Path("arc:/a.txt"));
  EXPECT_EQ(messageOf(file.readContentAsString()), "Failed to create input stream");
  EXPECT_EQ(file.adapter().openInputStream(), nullptr);
}

TEST_F(ZipFileSystemTests, EntriesReadOnSeveralThreadsAtOnce) {
  std::vector<test::CraftedEntry> entries;
  for (int i = 0; i < 8; ++i) {
    // Both length and letter depend on the index, so bytes mixed up between threads cannot pass as
    // the right content.
    entries.push_back(entry("f" + std::to_string(i), std::string(50000 + i, static_cast<char>('a' + i))));
  }
  auto zip = fromBytes(craftZip(entries));
  std::vector<std::thread> threads;
  // Each thread writes only its own element, which needs no lock. A vector of bool would not allow
  // this, as its elements share bytes.
  std::vector<int> good(8, 0);
  for (int t = 0; t < 8; ++t) {
    // The index is captured by value because the loop changes it while the threads are already
    // running.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 10; ++round) {
        // In the same round the eight threads aim at eight different entries, and over ten rounds
        // each thread visits all of them: thread 6 reads 6, 7, 0 up to 5, then 6 and 7 again.
        const int i = (t + round) % 8;
        auto content = zip->getFile(Path("arc:/f" + std::to_string(i))).readContentAsString();
        good[t] += content && *content == std::string(50000 + i, static_cast<char>('a' + i));
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(good, std::vector<int>(8, 10));
}

}  // namespace
}  // namespace fyrne::vfs
