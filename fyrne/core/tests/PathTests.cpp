#include "fyrne/Path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fyrne/Result.h"

namespace fyrne {
namespace {

std::string joined(const std::vector<std::string_view>& segments) {
  std::string out;
  for (std::string_view s : segments) {
    out += out.empty() ? "" : "|";
    out += s;
  }
  return out;
}

struct ParseCase {
  std::string input;
  bool valid;
  std::string text;
  std::string device;
  std::string root;
  std::string segments;  // joined with "|"
};

class PathParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(PathParseTest, NormalisesDeviceRootAndSegments) {
  const ParseCase& c = GetParam();
  const Path path(c.input);
  EXPECT_EQ(path.valid(), c.valid);
  EXPECT_EQ(path.text(), c.text);
  EXPECT_EQ(path.device(), c.device);
  EXPECT_EQ(path.root(), c.root);
  EXPECT_EQ(joined(path.segments()), c.segments);
  EXPECT_EQ(path.segmentCount(), path.segments().size());
  EXPECT_EQ(path.hasDevice(), !c.device.empty());
  if (c.valid) {
    // Normalised text parses to itself.
    EXPECT_EQ(Path(path.text()), path);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Examples, PathParseTest,
    ::testing::Values(
        ParseCase{"C:\\Users\\Me\\", true, "C:/Users/Me", "C", "/", "Users|Me"},
        ParseCase{"C://x", true, "C:/x", "C", "/", "x"},
        ParseCase{"res:fonts/inter.ttf", true, "res:fonts/inter.ttf", "res", "", "fonts|inter.ttf"},
        ParseCase{"res://x", true, "res://x", "res", "//", "x"},
        ParseCase{"\\\\server\\share", true, "//server/share", "", "//", "server|share"},
        ParseCase{"///", true, "//", "", "//", ""},
        ParseCase{"x//y///z/", true, "x/y/z", "", "", "x|y|z"},
        ParseCase{"a/./b/../c", true, "a/c", "", "", "a|c"},
        ParseCase{"a/..", true, "", "", "", ""},
        ParseCase{".", true, "", "", "", ""},
        ParseCase{"", true, "", "", "", ""},
        ParseCase{"C:", true, "C:", "C", "", ""},
        ParseCase{"a:b:c", true, "a:b:c", "a", "", "b:c"},
        ParseCase{"a b:c", true, "a b:c", "", "", "a b:c"},
        ParseCase{":x", true, ":x", "", "", ":x"},
        ParseCase{"a.b:c", true, "a.b:c", "", "", "a.b:c"},  // a period is no device character
        ParseCase{"res:/app.fgui", true, "res:/app.fgui", "res", "/", "app.fgui"},
        ParseCase{"/a/b/..", true, "/a", "", "/", "a"},
        ParseCase{"C:/a/../b", true, "C:/b", "C", "/", "b"},
        ParseCase{"..", false, "", "", "", ""},
        ParseCase{"../a", false, "", "", "", ""},
        ParseCase{"/..", false, "", "", "", ""},
        ParseCase{"a/../..", false, "", "", "", ""},
        ParseCase{"C:..", false, "", "", "", ""},
        ParseCase{"a\tb", false, "", "", "", ""},
        ParseCase{"a/b\x7F", false, "", "", "", ""},
        ParseCase{"a/\xC3", false, "", "", "", ""},  // ill-formed UTF-8
        // Rooted paths that are their own normal form, and their near neighbours that are not.
        ParseCase{"/", true, "/", "", "/", ""},
        ParseCase{"/content/Brand 5/P:1 v.2", true, "/content/Brand 5/P:1 v.2", "", "/", "content|Brand 5|P:1 v.2"},
        ParseCase{"/a/b/", true, "/a/b", "", "/", "a|b"},
        ParseCase{"/a//b", true, "/a/b", "", "/", "a|b"},
        ParseCase{"/a/./b", true, "/a/b", "", "/", "a|b"},
        ParseCase{"/a\\b", true, "/a/b", "", "/", "a|b"},
        ParseCase{"/.", true, "/", "", "/", ""},
        ParseCase{"/a\x7F", false, "", "", "", ""},
        ParseCase{"/a\x1F", false, "", "", "", ""},
        ParseCase{"/A\xCC\x8A", true, "/\xC3\x85", "", "/", "\xC3\x85"},  // A + ring above: NFC
        // An address folds its path, never above its host; its query and fragment stay as written.
        ParseCase{"https://h/a/./b/../c//d?s=x//y/./z/../w#f//g", true, "https://h/a/c/d?s=x//y/./z/../w#f//g", "https",
                  "//", "h|a|c|d"},
        ParseCase{"https://h/bytes/10?sig=x/../../bytes/20", true, "https://h/bytes/10?sig=x/../../bytes/20", "https", "//",
                  "h|bytes|10"},
        ParseCase{"https://h/a#p?q=//r", true, "https://h/a#p?q=//r", "https", "//", "h|a"},
        ParseCase{"https://h?q=a\\b", true, "https://h?q=a\\b", "https", "//", "h"},
        ParseCase{"https://h/./?q", true, "https://h?q", "https", "//", "h"},
        ParseCase{"https://h/Cafe\xCC\x81?e\xCC\x81", true, "https://h/Caf\xC3\xA9?e\xCC\x81", "https", "//", "h|Caf\xC3\xA9"},
        ParseCase{"https://h/a/../..", false, "", "", "", ""},
        ParseCase{"https://h/../x?q", false, "", "", "", ""},
        ParseCase{"https://h/a?q=\x7F", false, "", "", "", ""},
        ParseCase{"https://h/a#\t", false, "", "", "", ""},
        // Not addresses: "?" is a character of a name, and every name is folded.
        ParseCase{"/tmp/a?b//c/./d", true, "/tmp/a?b/c/d", "", "/", "tmp|a?b|c|d"},
        ParseCase{"C://x?a//b", true, "C:/x?a/b", "C", "/", "x?a|b"},
        ParseCase{"//server/a?b//c", true, "//server/a?b/c", "", "//", "server|a?b|c"}));

TEST(PathTests, InvalidAndEmptyPaths) {
  const Path invalid;
  EXPECT_FALSE(invalid.valid());
  EXPECT_TRUE(invalid.empty());
  EXPECT_FALSE(invalid.isAbsolute());
  EXPECT_FALSE(invalid.isRelative());
  EXPECT_EQ(invalid, Path(".."));
  EXPECT_EQ(fmt::format("{}", invalid), "INVALID");
  EXPECT_EQ(invalid.hash(), 0x811c9dc5u);

  const Path empty("");
  EXPECT_TRUE(empty.valid());
  EXPECT_TRUE(empty.empty());
  EXPECT_TRUE(empty.isRelative());
  EXPECT_NE(empty, invalid);
  EXPECT_EQ(fmt::format("{}", empty), "");
  EXPECT_EQ(fmt::format("<{}>", Path("C:\\x")), "<C:/x>");

  for (const auto& [text, absolute] : std::vector<std::pair<std::string, bool>>{
           {"/", true}, {"//server", true}, {"C:/Users", true}, {"res:/app.fgui", true},
           {"C:", false}, {"res:", false}, {"res:fonts/inter.ttf", false}, {"a/b", false}}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Path(text).isAbsolute(), absolute);
    EXPECT_EQ(Path(text).isRelative(), !absolute);
  }
}

TEST(PathTests, InputLengthLimit) {
  const std::string longest = "a/" + std::string(65534, 'b');
  EXPECT_TRUE(Path(longest).valid());
  EXPECT_FALSE(Path(longest + "b").valid());
}

TEST(PathTests, NamesAreStoredInNormalizationFormC) {
  const Path decomposed("Cafe\xCC\x81/x");
  const Path precomposed("Caf\xC3\xA9/x");
  EXPECT_EQ(decomposed, precomposed);
  EXPECT_EQ(decomposed.text(), "Caf\xC3\xA9/x");
  EXPECT_EQ(decomposed.hash(), precomposed.hash());
  EXPECT_NE(Path("C:/a"), Path("c:/a"));  // comparison is case-sensitive
}

TEST(PathTests, HashIsTheSignExtendedNameHashOfTheText) {
  // Bytes from 0x80 up enter with their upper bits set.
  std::uint32_t expected = 0x811c9dc5u;
  for (unsigned char byte : std::string("\xC3\xA9")) {
    expected = (expected ^ static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(byte)))) *
               16777619u;
  }
  EXPECT_EQ(Path("\xC3\xA9").hash(), expected);
  EXPECT_EQ(Hash<Path>{}(Path("a/b")), Path("a\\b").hash());
}

TEST(PathTests, FileNameParts) {
  struct Case {
    std::string path;
    std::string name;
    std::string stem;
    std::string extension;
  };
  const Case cases[] = {
      {"dir/archive.tar.gz", "archive.tar.gz", "archive.tar", "gz"},
      {".profile", ".profile", "", "profile"},
      {"name.", "name.", "name", ""},
      {"C:/noext", "noext", "noext", ""},
      {"C:/", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Path path(c.path);
    EXPECT_EQ(path.fileName(), c.name);
    EXPECT_EQ(path.fileNameWithoutExtension(), c.stem);
    EXPECT_EQ(path.fileExtension(), c.extension);
    EXPECT_EQ(path.filename(), c.name);
    EXPECT_EQ(path.stem(), c.stem);
    EXPECT_EQ(path.extension(), c.extension);
  }
}

// Derivations compared by their formatted text, so an invalid result shows as INVALID.
std::string str(const Path& path) { return fmt::format("{}", path); }

// The file name of an address is the last name of its path: what follows "?" or "#" is neither
// part of it nor a segment of its own, even where it holds "/" and "."; the host is no name.
TEST(PathTests, AnAddressIsNamedByItsPathWithoutQueryOrFragment) {
  const struct {
    const char* path;
    std::string_view name;
    std::string_view stem;
    std::string_view extension;
  } cases[] = {
      {"https://cdn.test/covers/cover.png?Expires=1&Signature=a/b.c", "cover.png", "cover", "png"},
      {"https://cdn.test/previews/kick.opus?v=3", "kick.opus", "kick", "opus"},
      {"http://cdn.test/p/package.zip#part.2", "package.zip", "package", "zip"},
      {"https://cdn.test/p/package.zip?a=1#x/y.z", "package.zip", "package", "zip"},
      {"https://cdn.test/covers/cover?name=c.png", "cover", "cover", ""},
      {"https://cdn.test/covers/?file=c.png", "covers", "covers", ""},
      {"https://cdn.test?c.png", "", "", ""},
      {"https://cdn.test", "", "", ""},
      {"https://cdn.test/covers/cover.png", "cover.png", "cover", "png"},
      {"https://cdn.test/a.b/cover", "cover", "cover", ""},
      // Not addresses: a "?" is part of the name.
      {"/tmp/cover.png?v=3", "cover.png?v=3", "cover", "png?v=3"},
      {"res:/cover.png?v=3", "cover.png?v=3", "cover", "png?v=3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Path path(c.path);
    EXPECT_EQ(path.fileName(), c.name);
    EXPECT_EQ(path.stem(), c.stem);
    EXPECT_EQ(path.extension(), c.extension);
  }
  // The parent and a sibling are made of the path's names; a part appended joins the query, so
  // that what is derived from two addresses stays apart.
  const Path address("https://cdn.test/p/a.png?s=x/y.z#f");
  EXPECT_EQ(str(address.getParent()), "https://cdn.test/p");
  EXPECT_EQ(str(address.getSibling("c.png")), "https://cdn.test/p/c.png");
  EXPECT_EQ(str(address.getRelative("@2x")), "https://cdn.test/p/a.png?s=x/y.z#f/@2x");
  EXPECT_EQ(str(address.withPrefix("http")), "http://cdn.test/p/a.png?s=x/y.z#f");
  EXPECT_TRUE(address.isChildOf(Path("https://cdn.test")));
  EXPECT_TRUE(address.isAddress());
  EXPECT_FALSE(Path("//server/a").isAddress());
  EXPECT_FALSE(Path("C://a").isAddress());
}

TEST(PathTests, ParentRelativeAndSibling) {
  EXPECT_EQ(str(Path("/").getParent()), "INVALID");
  EXPECT_EQ(str(Path("C:").getParent()), "INVALID");
  EXPECT_EQ(str(Path("C:/a").getParent()), "C:/");
  EXPECT_EQ(str(Path("res:fonts").getParent()), "res:");
  EXPECT_EQ(str(Path("a").getParent()), "");
  EXPECT_EQ(str(Path("a/b/c").getParent()), "a/b");
  EXPECT_EQ(str(Path("a/b").parent()), "a");

  EXPECT_EQ(str(Path("/a").getRelative("/x")), "/a/x");
  EXPECT_EQ(joined(Path("C:/a").getRelative("D:/x").segments()), "a|D:|x");
  EXPECT_EQ(str(Path("/").getRelative("part")), "/part");
  EXPECT_EQ(str(Path("C:").getRelative("part")), "C:part");
  EXPECT_EQ(str(Path("").getRelative("part")), "part");
  EXPECT_EQ(str(Path("a/b").getRelative("")), "a/b");
  EXPECT_EQ(str(Path("a/b").getRelative("..\\c/./d")), "a/c/d");
  EXPECT_EQ(str(Path("a").getRelative("../..")), "INVALID");
  EXPECT_EQ(str(Path().getRelative("x")), "INVALID");
  EXPECT_EQ(str(Path("a").getRelative(std::string("b"))), "a/b");
  EXPECT_EQ(str(Path("logs").append("x.jsonl")), "logs/x.jsonl");

  EXPECT_EQ(str(Path("C:/a/b").getSibling("c")), "C:/a/c");
  EXPECT_EQ(str(Path("C:/a/b").getSibling("")), "INVALID");
  EXPECT_EQ(str(Path("C:/").getSibling("c")), "INVALID");
  EXPECT_EQ(str(Path("a/b").getSibling("..")), "");

  EXPECT_EQ(str(Path("d/a.wav").replaceExtension("ogg")), "d/a.ogg");
  EXPECT_EQ(str(Path("d/a.tar.gz").addExtension("part")), "d/a.tar.gz.part");
  EXPECT_EQ(str(Path("d/a").replaceExtension("")), "d/a.");
  EXPECT_EQ(str(Path("C:/").replaceExtension("txt")), "INVALID");
  EXPECT_EQ(str(Path("C:/").addExtension("txt")), "INVALID");
}

TEST(PathTests, PrefixResolveAndMakeAbsolute) {
  EXPECT_EQ(str(Path("/a/b").withPrefix("res")), "res:/a/b");
  EXPECT_EQ(str(Path("C:/a").withPrefix("D")), "D:/a");
  EXPECT_EQ(str(Path("C:/a").withPrefix("")), "/a");
  EXPECT_EQ(str(Path("res:x").withPrefix("embedded")), "embedded:x");
  EXPECT_EQ(str(Path().withPrefix("res")), "INVALID");

  EXPECT_EQ(str(Path("C:/base").resolve(Path("a/b"))), "C:/base/a/b");
  EXPECT_EQ(str(Path("C:/base").resolve(Path("C:a"))), "C:/base/a");
  EXPECT_EQ(str(Path("C:/base").resolve(Path("D:a"))), "INVALID");
  EXPECT_EQ(str(Path("C:/base").resolve(Path("/x"))), "/x");
  EXPECT_EQ(str(Path("C:/base").resolve(Path("C:/x"))), "C:/x");
  EXPECT_EQ(str(Path("C:/base").resolve(Path(""))), "C:/base");
  EXPECT_EQ(str(Path("C:/base").resolve(Path())), "INVALID");
  EXPECT_EQ(str(Path().resolve(Path("a"))), "INVALID");

  const Path relative("Product/a.wav");
  EXPECT_EQ(str(relative.makeAbsolute(Path("C:/Content"))), "C:/Content/Product/a.wav");
  EXPECT_EQ(str(relative.makeAbsolute(Path("res:"))), "res:/Product/a.wav");
  EXPECT_EQ(str(relative.makeAbsolute(Path("res:ignored/part"))), "res:/Product/a.wav");
  EXPECT_EQ(str(relative.makeAbsolute(Path())), "/Product/a.wav");
  EXPECT_EQ(str(Path("D:/x/y").makeAbsolute(Path("embedded:/"))), "embedded:/x/y");
  EXPECT_EQ(str(Path("D:/").makeAbsolute(Path("C:/Content"))), "C:/Content");
  EXPECT_EQ(str(Path("D:x").makeAbsolute(Path("C:/Content"))), "C:/Content/x");
  EXPECT_EQ(str(Path().makeAbsolute(Path("C:/"))), "INVALID");

  EXPECT_EQ(str(Path::makeRoot("")), "/");
  EXPECT_EQ(str(Path::makeRoot("res")), "res:/");
  EXPECT_EQ(str(Path::makeRoot("C")), "C:/");
  EXPECT_EQ(str(Path::makeRoot("a.b")), "INVALID");
  EXPECT_EQ(str(Path::makeRoot("a b")), "INVALID");
}

TEST(PathTests, RelativeToAndChildOf) {
  const Path path("C:/a/b/c");
  EXPECT_EQ(str(path.relativeTo(Path("C:/a"))), "b/c");
  EXPECT_EQ(str(path.relativeTo(Path("C:/x"))), "INVALID");
  EXPECT_EQ(str(path.relativeTo(Path("D:/a"))), "INVALID");
  EXPECT_EQ(str(path.relativeTo(Path("C:a"))), "INVALID");  // a base without root
  EXPECT_TRUE(path.relativeTo(Path("C:/a/b/c")).valid());
  EXPECT_EQ(str(path.relativeTo(Path("C:/a/b/c"))), "");
  EXPECT_EQ(str(path.relativeTo(Path("C:/a/b/c/d"))), "INVALID");
  EXPECT_EQ(str(path.relativeTo(Path("C:/"))), "a/b/c");
  EXPECT_EQ(str(Path("/a/b").relativeTo(Path())), "a/b");  // no device, no segments
  EXPECT_EQ(str(Path("x/y/z").relativeTo(Path("res:/x"))), "y/z");  // relative: devices ignored
  EXPECT_EQ(str(Path().relativeTo(Path("/"))), "INVALID");
  // A name with a colon below the base stays a name, not a device with a name, nor a device
  // with a step above it ("Take:..").
  for (const std::string_view name : {"Kick:Snare.wav", "Take:..", "v)O:..", "Take:../x.wav"}) {
    SCOPED_TRACE(name);
    const Path colon = Path(std::string("/Lib/").append(name)).relativeTo(Path("/Lib"));
    EXPECT_EQ(str(colon), name);
    EXPECT_FALSE(colon.hasDevice());
    EXPECT_EQ(str(Path("/Content").resolve(colon)), std::string("/Content/").append(name));
  }

  const Path child("C:/a/b");
  EXPECT_TRUE(child.isChildOf(Path("C:/a")));
  EXPECT_TRUE(child.isChildOf(Path("C:/")));
  EXPECT_FALSE(child.isChildOf(child));
  EXPECT_FALSE(child.isChildOf(Path("c:/a")));
  EXPECT_FALSE(child.isChildOf(Path()));
  EXPECT_TRUE(Path("a").isChildOf(Path("")));
  EXPECT_FALSE(Path("C:/ab").isChildOf(Path("C:/a")));
}

TEST(PathTests, CheckPortableReportsTheFirstBrokenRule) {
  const std::string twoByteLetter = "\xC3\xA9";
  std::string letters127;  // 254 bytes
  for (int i = 0; i < 127; ++i) {
    letters127 += twoByteLetter;
  }
  struct Case {
    Path path;
    std::string message;  // empty: portable
  };
  const Case cases[] = {
      {Path("C:/Users/Me/file.txt"), ""},
      {Path(), "Path is not valid"},
      {Path("C:/a:b"), "Path segment contains non-portable character"},
      {Path("C:/a?b"), "Path segment contains non-portable character"},
      // Segments are measured in bytes, as file systems measure names.
      {Path(std::string(255, 'a')), ""},
      {Path(letters127 + "a"), ""},
      {Path(letters127 + twoByteLetter), "Path segment exceeds maximum length of 255 bytes"},
      {Path(std::string(254, 'a') + twoByteLetter), "Path segment exceeds maximum length of 255 bytes"},
      {Path("a/b."), "Path segment ends with period"},
      {Path("a/b ."), "Path segment ends with period"},
      {Path("a/b "), "Path segment ends with space"},
      {Path("~$lock.docx"), "Path segment represents hidden temporary file"},
      {Path("~"), ""},
      {Path("con/CON.txt"), ""},
      {Path("x/CON"), "Path segment has reserved name: CON"},
      {Path("COM0"), "Path segment has reserved name: COM0"},
      {Path("LPT9/x"), "Path segment has reserved name: LPT9"},
      {Path("a:"), ""},  // a device alone has no segment
      // The first broken rule in segment order wins over the overall length.
      {Path(std::string(1500, 'a') + "/" + std::string(600, 'b') + "/c."), "Path segment exceeds maximum length of 255 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{}", c.path).substr(0, 60));
    Result<Nothing> result = c.path.checkPortable();
    EXPECT_EQ(result.hasValue(), c.message.empty());
    if (!c.message.empty()) {
      EXPECT_EQ(result.error().message(), c.message);
    }
  }

  // Overall length: 2048 bytes pass, 2049 fail, but only once every segment passed.
  std::string text;
  for (int i = 0; i < 10; ++i) {
    text += std::string(200, 'x') + "/";
  }
  text += std::string(38, 'x');
  ASSERT_EQ(Path(text).text().size(), 2048u);
  EXPECT_TRUE(Path(text).checkPortable().hasValue());
  EXPECT_EQ(Path(text + "x").checkPortable().error().message(), "Path exceeds length limit of 2048");
  EXPECT_EQ(Path(text + "x/CON").checkPortable().error().message(), "Path segment has reserved name: CON");
}

TEST(PathTests, MakePortableName) {
  const std::string e = "\xC3\xA9";  // two bytes
  const auto repeat = [](const std::string& text, int count) {
    std::string result;
    for (int i = 0; i < count; ++i) {
      result += text;
    }
    return result;
  };
  struct Case {
    std::string input;
    std::string expected;
    // Set for a name that had to be shortened: the kept beginning, which "~" and eight
    // hexadecimal digits follow.
    std::optional<std::string> shortenedTo = std::nullopt;
  };
  const Case cases[] = {
      {"  Name  ", "Name"},
      {"Name...", "Name"},
      {"Sound: Pack", "SoundPack"},  // the space after a dropped colon goes too
      {"Big  Bass", "Big  Bass"},    // white space between kept characters stays
      {"a\tb", "ab"},                // a TAB is a control character
      {"a\x01" "b\x1B[31m\x7F", "ab[31m"},
      {"\xE3\x80\x80" "Lead\xC2\xA0", "Lead"},  // ideographic and no-break space
      {"A/B\\C", "ABC"},
      {"AUX", ""},
      {"AUX.", ""},
      {"name .", ""},                // ends with a space once the periods are gone
      {"~$temp", ""},
      {"/:*?", ""},
      {"x\xFFy", "x\xEF\xBF\xBDy"},  // ill-formed input is kept as U+FFFD
      {"\xC2\x85" "a\xC2\x9F" "b", "ab"},  // C1 controls are dropped
      {"Cafe\xCC\x81", "Cafe\xCC\x81"},  // returned as written, not normalised
      {"", ""},
      // Leading periods and separators would hide the folder or climb out of it.
      {"../../x", "x"},
      {".hidden", "hidden"},
      {" . .profile", "profile"},
      {"...", ""},
      {"v1.0", "v1.0"},
      // Bidirectional embeddings, overrides and isolates are removed; the text stays in order.
      {"Invoice\xE2\x80\xAEtxt.exe", "Invoicetxt.exe"},
      {"\xE2\x80\xAA" "a\xE2\x80\xAC \xE2\x81\xA6" "b\xE2\x81\xA9", "a b"},
      // Lengths in bytes: 255 pass, more are shortened at a character boundary.
      {std::string(255, 'a'), std::string(255, 'a')},
      {std::string(253, 'a') + e, std::string(253, 'a') + e},
      {std::string(254, 'a') + e, "", std::string(246, 'a')},
      {repeat(e, 200), "", repeat(e, 123)},
      {"a" + repeat(e, 200), "", "a" + repeat(e, 122)},
      {std::string(256, 'n'), "", std::string(246, 'n')},
      {std::string(244, 'n') + " . " + std::string(20, 'n'), "", std::string(244, 'n')},
      // The NFC form, which paths hold, is measured: 100 decomposed letters take 300 bytes as
      // written and 200 composed; 130 take 260 composed.
      {repeat("e\xCC\x81", 100), repeat("e\xCC\x81", 100)},
      {repeat("e\xCC\x81", 130), "", repeat(e, 123)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 40) + " (" + std::to_string(c.input.size()) + " bytes)");
    const std::string name = Path::makePortableName(c.input);
    if (!c.shortenedTo) {
      EXPECT_EQ(name, c.expected);
      continue;
    }
    EXPECT_LE(name.size(), 255u);
    ASSERT_EQ(name.size(), c.shortenedTo->size() + 9);
    EXPECT_EQ(name.substr(0, c.shortenedTo->size()), *c.shortenedTo);
    EXPECT_EQ(name[c.shortenedTo->size()], '~');
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef", c.shortenedTo->size() + 1), std::string::npos) << name;
    EXPECT_TRUE(Path(name).checkPortable().hasValue());
    EXPECT_EQ(Path::makePortableName(name), name) << "a shortened name is portable as it stands";
  }

  // Names that differ only after the kept beginning stay apart, and each keeps its own name.
  const std::string common = repeat(e, 150);
  const std::string first = Path::makePortableName(common + " Drums");
  const std::string second = Path::makePortableName(common + " Keys");
  EXPECT_NE(first, second);
  EXPECT_EQ(first.substr(0, 246), second.substr(0, 246));
  EXPECT_EQ(first, Path::makePortableName(common + " Drums"));
}

}  // namespace
}  // namespace fyrne
