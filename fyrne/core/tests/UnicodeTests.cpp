#include "fyrne/Unicode.h"
#include "fyrne/Utf8Encoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

namespace fyrne::unicode {
namespace {

std::u32string codePoints(std::string_view text) { return utf8ToUtf32(text); }

std::string utf8(std::u32string_view text) { return utf32ToUtf8(text); }

// Hex code points for failure messages.
std::string hex(std::u32string_view text) {
  std::string out;
  for (char32_t cp : text) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%s%04X", out.empty() ? "" : " ", static_cast<unsigned>(cp));
    out += buffer;
  }
  return out;
}

std::string hex(std::string_view text) { return hex(codePoints(text)); }

constexpr char32_t kFffd = kReplacementCharacter;

TEST(UnicodeTests, IllFormedSequencesReadAsOneReplacementPerMaximalSubpart) {
  struct Case {
    std::string bytes;
    std::u32string expected;
  };
  const Case cases[] = {
      {"\xE0\x80", {kFffd, kFffd}},                 // 0x80 may not follow 0xE0
      {"\xE2\x82", {kFffd}},                        // truncated at the end of the text
      {"\xF4\x90\x80\x80", {kFffd, kFffd, kFffd, kFffd}},  // above U+10FFFF
      {"\xED\xA0\x80", {kFffd, kFffd, kFffd}},      // an encoded surrogate
      {"\xC0\xAF", {kFffd, kFffd}},                 // overlong
      {"a\xE2\x82" "b", {U'a', kFffd, U'b'}},       // truncated before an ASCII byte
      {"\xF0\x9F\x98", {kFffd}},                    // three bytes of four
      {"\xFF\x80", {kFffd, kFffd}},
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"\xEF\xBF\xBD", {kFffd}},                    // U+FFFD itself is well-formed
      {"\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xF4\x8F\xBF\xBF", {0x7F, 0x80, 0x7FF, 0x800, 0x10FFFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hex(c.expected));
    EXPECT_EQ(codePoints(c.bytes), c.expected);
  }

  const std::string_view truncated = "\xE2\x82" "A";
  auto decoded = decodeUtf8CodePoint(truncated.data(), truncated.data() + truncated.size());
  EXPECT_EQ(decoded.codePoint, kFffd);
  EXPECT_EQ(decoded.next, truncated.data() + 2);  // the lead byte and the byte that fitted
}

TEST(UnicodeTests, ValidationReportsTheFirstIllFormedSequence) {
  std::size_t offset = 99;
  EXPECT_TRUE(isValidUtf8(std::string_view(), &offset));
  EXPECT_TRUE(isValidUtf8("\xEF\xBF\xBD \xF0\x9F\x98\x80"));
  EXPECT_FALSE(isValidUtf8("a\xE2\x82", &offset));
  EXPECT_EQ(offset, 1u);
  EXPECT_FALSE(isValidUtf8("ab\xE0\x80", &offset));
  EXPECT_EQ(offset, 2u);
  EXPECT_FALSE(isValidUtf8("\xED\xA0\x80", &offset));
  EXPECT_EQ(offset, 0u);
  const std::string_view text = "ok\xC0";
  EXPECT_FALSE(isValidUtf8(text.data(), text.data() + text.size(), &offset));
  EXPECT_EQ(offset, 2u);
}

TEST(UnicodeTests, PrefixesEndBetweenCharacters) {
  struct Case {
    std::string_view text;
    std::size_t limit;
    std::size_t length;
  };
  const Case cases[] = {
      {"abc", 3, 3},                           // fits
      {"abcd", 3, 3},                          // cut between ASCII characters
      {"a\xC3\xA9", 2, 1},                     // inside a two-byte character: back to its start
      {"\xF0\x9F\x98\x80x", 3, 0},             // inside a four-byte character, three bytes back
      {"\xF0\x9F\x98\x80x", 4, 4},             // right after it
      {"a\x80\x80\x80\x80\x80", 5, 5},          // a run of continuation bytes: cut where it stands
      {"\x80\x80", 1, 1},                       // the same at the start
      {"abc", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8PrefixLength(c.text, c.limit), c.length) << c.text << " limit " << c.limit;
  }
}

TEST(UnicodeTests, Utf16AndUtf32ConversionsReplaceWhatCannotBeEncoded) {
  EXPECT_EQ(utf16ToUtf8(u"\xD83D\xDE00"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
  EXPECT_EQ(utf16ToUtf8(std::u16string{char16_t(0xD800), u'a'}), "\xEF\xBF\xBD" "a");
  EXPECT_EQ(utf16ToUtf8(std::u16string{u'x', char16_t(0xD800)}), "x\xEF\xBF\xBD");
  EXPECT_EQ(utf16ToUtf8(u"a\u00E9\u20AC"), "a\xC3\xA9\xE2\x82\xAC");

  EXPECT_EQ(utf32ToUtf8(std::u32string{0xD800, 0x110000, U'a'}), "\xEF\xBF\xBD\xEF\xBF\xBD" "a");
  const std::u32string all = {0x24, 0xA2, 0x20AC, 0x10348, 0x10FFFF};
  EXPECT_EQ(utf8ToUtf32(utf32ToUtf8(all)), all);
}

TEST(UnicodeTests, EncodeUtf8WritesEachLengthAndStopsAtTheErrorIndexWhenAsked) {
  struct Case {
    std::u32string codePoints;
    std::string replaced;            // without an error index
    std::string stopped;             // with one: the bytes before the offending code point
    std::optional<std::size_t> index;
  };
  const Case cases[] = {
      {{0x24, 0xA2, 0x20AC, 0x10348}, "$\xC2\xA2\xE2\x82\xAC\xF0\x90\x8D\x88", "$\xC2\xA2\xE2\x82\xAC\xF0\x90\x8D\x88", {}},
      {{0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x10FFFF},
       "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
       "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", {}},
      {{U'a', 0xD800, U'b'}, "a\xEF\xBF\xBD" "b", "a", 1},
      {{U'a', U'b', 0xDFFF}, "ab\xEF\xBF\xBD", "ab", 2},
      {{0x110000, U'a'}, "\xEF\xBF\xBD" "a", "", 0},
      {{U'x', 0xFFFFFFFF}, "x\xEF\xBF\xBD", "x", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replaced);
    std::string out(c.codePoints.size() * 4, '\0');
    EXPECT_EQ(std::string(out.data(), encodeUtf8(c.codePoints, out.data())), c.replaced);
    std::size_t index = 12345;
    EXPECT_EQ(std::string(out.data(), encodeUtf8(c.codePoints, out.data(), &index)), c.stopped);
    EXPECT_EQ(index, c.index.value_or(12345));
  }
}

// ---- Normalization Form C -------------------------------------------------------------------

std::u32string parseCodePoints(std::string_view field) {
  std::u32string out;
  std::istringstream in{std::string(field)};
  std::string item;
  while (in >> item) {
    out.push_back(static_cast<char32_t>(std::stoul(item, nullptr, 16)));
  }
  return out;
}

// Reads the conformance file of the installed Unicode data, plain or compressed; empty when
// neither is there.
std::string readNormalizationTestFile() {
  const std::filesystem::path plain = "/usr/share/unicode/NormalizationTest.txt";
  if (std::filesystem::exists(plain)) {
    std::ifstream in(plain);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  const std::filesystem::path compressed = "/usr/share/unicode/NormalizationTest.txt.bz2";
  if (!std::filesystem::exists(compressed)) {
    return {};
  }
  std::string command = "bzip2 -dc " + compressed.string() + " 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) {
    return {};
  }
  std::string content;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
    content.append(buffer, n);
  }
  return content;
}

TEST(UnicodeTests, NfcPassesTheConformanceFile) {
  const std::string content = readNormalizationTestFile();
  if (content.empty()) {
    GTEST_SKIP() << "NormalizationTest.txt of the unicode-data package is not installed";
  }
  std::istringstream lines(content);
  std::string line;
  std::string part;
  std::unordered_set<char32_t> listedInPart1;
  int checked = 0;
  int failures = 0;
  auto expectNfc = [&](const std::u32string& input, const std::u32string& expected, int lineNumber) {
    std::string actual = normalizeNfc(utf8(input));
    if (actual != utf8(expected) && ++failures <= 20) {
      ADD_FAILURE() << part << " line " << lineNumber << ": NFC(" << hex(input) << ") is " << hex(actual)
                    << ", expected " << hex(expected);
    }
  };
  for (int lineNumber = 1; std::getline(lines, line); ++lineNumber) {
    if (line.empty() || line[0] == '#') {
      continue;
    }
    if (line[0] == '@') {
      part = line.substr(1, line.find(' ') - 1);
      continue;
    }
    std::vector<std::u32string> c;
    std::istringstream fields(line);
    for (std::string field; c.size() < 5 && std::getline(fields, field, ';');) {
      c.push_back(parseCodePoints(field));
    }
    ASSERT_EQ(c.size(), 5u) << "line " << lineNumber;
    // c2 == NFC(c1) == NFC(c2) == NFC(c3) and c4 == NFC(c4) == NFC(c5).
    expectNfc(c[0], c[1], lineNumber);
    expectNfc(c[1], c[1], lineNumber);
    expectNfc(c[2], c[1], lineNumber);
    expectNfc(c[3], c[3], lineNumber);
    expectNfc(c[4], c[3], lineNumber);
    ++checked;
    if (part == "Part1") {
      listedInPart1.insert(c[0][0]);
    }
  }
  EXPECT_GT(checked, 18000);
  EXPECT_GT(listedInPart1.size(), 10000u);

  // Every code point the file does not list under @Part1 is its own NFC.
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || listedInPart1.contains(cp)) {
      continue;
    }
    expectNfc(std::u32string(1, cp), std::u32string(1, cp), 0);
  }
  EXPECT_EQ(failures, 0);
}

TEST(UnicodeTests, NfcComposesHangulAndKeepsIllFormedInputAsReplacement) {
  EXPECT_EQ(normalizeNfc("e\xCC\x81"), "\xC3\xA9");
  EXPECT_EQ(normalizeNfc("\xC3\xA9"), "\xC3\xA9");
  EXPECT_EQ(normalizeNfc(utf8(U"\u1100\u1161")), utf8(U"\uAC00"));
  EXPECT_EQ(normalizeNfc(utf8(U"\uAC00\u11A8")), utf8(U"\uAC01"));
  EXPECT_EQ(normalizeNfc(utf8(U"\u1100\u1161\u11A8x")), utf8(U"\uAC01x"));
  // A mark before any starter stays; a mark after ill-formed input attaches to U+FFFD.
  EXPECT_EQ(normalizeNfc("\xCC\x81" "e"), "\xCC\x81" "e");
  EXPECT_EQ(normalizeNfc("\xE2\x82\xCC\x81" "a"), "\xEF\xBF\xBD\xCC\x81" "a");
  // Marks are reordered by combining class before composing: a, dot below (220), acute (230).
  EXPECT_EQ(normalizeNfc(utf8(U"a\u0301\u0323")), utf8(U"\u1EA1\u0301"));
}

TEST(UnicodeTests, NfcBreaksRunsOfMoreThanThirtyNonStartersWithAGraphemeJoiner) {
  const std::u32string acute(1, 0x0301);
  std::u32string input = U"e";
  for (int i = 0; i < 40; ++i) {
    input += acute;
  }
  // The first of the thirty accents composes with e; the joiner follows the thirtieth.
  std::u32string expected = U"\u00E9";
  for (int i = 0; i < 29; ++i) {
    expected += acute;
  }
  expected += U"\u034F";
  for (int i = 0; i < 10; ++i) {
    expected += acute;
  }
  EXPECT_EQ(hex(normalizeNfc(utf8(input))), hex(expected));

  // Exactly thirty marks need no joiner, and a long run gets one after every thirty.
  std::u32string thirty = U"x";
  for (int i = 0; i < 30; ++i) {
    thirty += U"\u0300";
  }
  EXPECT_EQ(normalizeNfc(utf8(thirty)), utf8(thirty));
  std::u32string many = U"x";
  for (int i = 0; i < 95; ++i) {
    many += U"\u0300";
  }
  std::u32string result = codePoints(normalizeNfc(utf8(many)));
  EXPECT_EQ(std::count(result.begin(), result.end(), U'\u034F'), 3);
  EXPECT_EQ(std::count(result.begin(), result.end(), U'\u0300'), 95);

  // Text already in NFC still gets the joiner when the run counts the accent inside a
  // precomposed letter: e-acute and thirty overlays are thirty-one non-starters decomposed.
  std::u32string composed = U"\u00E9";
  for (int i = 0; i < 30; ++i) {
    composed += U"\u0334";
  }
  std::u32string joined = composed.substr(0, 30) + U"\u034F\u0334";
  EXPECT_EQ(hex(normalizeNfc(utf8(composed))), hex(joined));
}

// ---- Case mapping, folding, comparison and search -----------------------------------------------

TEST(UnicodeTests, LowercaseAppliesFinalSigmaAndTheDottedCapitalI) {
  struct Case {
    std::u32string input;
    std::u32string expected;
  };
  const Case cases[] = {
      {U"\u03A3\u0391\u03A3", U"\u03C3\u03B1\u03C2"},  // ΣΑΣ -> σας
      {U"\u03A3", U"\u03C3"},                          // nothing cased before it
      {U"\u0391\u03A3 \u0391\u03A3", U"\u03B1\u03C2 \u03B1\u03C2"},
      {U"\u0391\u03A3.", U"\u03B1\u03C2."},             // "." is case-ignorable, nothing follows
      {U"\u0391\u03A3.\u0391", U"\u03B1\u03C3.\u03B1"}, // a cased letter follows past the "."
      {U"\u0391.\u03A3", U"\u03B1.\u03C2"},             // a cased letter before, past the "."
      {U"1\u03A3", U"1\u03C3"},                         // a digit is not cased
      {U"\u0130", U"i\u0307"},
      {U"ABC xyz \u00C9", U"abc xyz \u00E9"},
      {U"\u1E9E", U"\u00DF"},
      {U"\u2C6F", U"\u0250"},                           // one byte longer as UTF-8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hex(c.input));
    EXPECT_EQ(hex(toLower(utf8(c.input))), hex(c.expected));
  }
  EXPECT_EQ(toLower("A\xFF" "B"), "a\xEF\xBF\xBD" "b");
}

TEST(UnicodeTests, UppercaseOfOneCodePointUsesFullMappings) {
  EXPECT_EQ(toUpper(0x00DF), U"SS");
  EXPECT_EQ(toUpper(0x0131), U"I");
  EXPECT_EQ(toUpper(0x0149), U"\u02BCN");
  EXPECT_EQ(toUpper(0x0390), U"\u0399\u0308\u0301");
  EXPECT_EQ(toUpper(U'a'), U"A");
  EXPECT_EQ(toUpper(U'1'), U"1");
  EXPECT_EQ(toUpper(0x10428), U"\U00010400");
  EXPECT_EQ(toUpper(0xD800), std::u32string(1, kFffd));
  EXPECT_EQ(toUpper(0x110000), std::u32string(1, kFffd));

  EXPECT_EQ(capitalizeFirst(""), "");
  EXPECT_EQ(capitalizeFirst("\xC3\x9F" "a"), "SSa");
  EXPECT_EQ(capitalizeFirst("hello World"), "Hello World");
  EXPECT_EQ(capitalizeFirst("a\xFF"), "A\xEF\xBF\xBD");
}

TEST(UnicodeTests, CompareNoCaseOrdersByFullCaseFolding) {
  struct Case {
    std::string a;
    std::string b;
    int expected;
  };
  const Case cases[] = {
      {"Stra\xC3\x9F" "e", "STRASSE", 0},
      {"a", "B", -1},
      {"B", "a", 1},
      {"ab", "a", 1},
      {"a", "ab", -1},
      {"", "", 0},
      {"", "a", -1},
      {"\xC4\xB0", "i\xCC\x87", 0},                 // U+0130 folds to i + U+0307
      {"xx\xC3\x84", "xx\xC3\xA4", 0},               // differ in the second byte of Ä / ä
      {"\xC3\xA9", "\xC3\xA8", 1},                  // é after è
      {"Warning", "kWarning", 1},
      {"\xCE\xA3\xCE\xB1", "\xCF\x82\xCE\x91", 0},   // Σα and ςΑ fold alike
      {"Stra\xC3\x9F" "e", "STRASSEN", -1},
      {"\xFF", "\xEF\xBF\xBD", 0},                  // ill-formed reads as U+FFFD
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " vs " + c.b);
    EXPECT_EQ(compareNoCase(c.a, c.b), c.expected);
    EXPECT_EQ(compareNoCase(c.b, c.a), -c.expected);
  }
}

TEST(UnicodeTests, SearchNoCaseReportsByteOffsetsOfWholeCodePoints) {
  struct Case {
    std::string text;
    std::string needle;
    bool found;
    std::size_t start;
    std::size_t end;
  };
  const Case cases[] = {
      {"Die Stra\xC3\x9F" "e", "SS", true, 8, 10},
      {"\xC3\x9F", "s", true, 0, 2},  // the ß counts whole though only one s was needed
      {"anything", "", true, 0, 0},
      {"", "", true, 0, 0},
      {"", "a", false, 0, 0},
      {"Hello World", "WORLD", true, 6, 11},
      {"ab ab", "B", true, 1, 2},
      {"abc", "abd", false, 0, 0},
      {"ab", "abc", false, 0, 0},
      {"Kick.WAV", "wav", true, 5, 8},
      {"12 \xE2\x84\xAA", "k", true, 3, 6},  // the Kelvin sign folds to an ASCII k
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.needle);
    std::size_t start = 77;
    std::size_t end = 77;
    EXPECT_EQ(searchNoCase(c.text, c.needle, start, end), c.found);
    if (c.found) {
      EXPECT_EQ(start, c.start);
      EXPECT_EQ(end, c.end);
    }
  }
}

// ---- Properties and replacement -----------------------------------------------------------

TEST(UnicodeTests, PropertyRecordsMatchTheCharacterDatabase) {
  const std::u32string whiteSpace = U"\t\n\v\f\r \u0085\u00A0\u1680\u2000\u2001\u2002\u2003\u2004"
                                    U"\u2005\u2006\u2007\u2008\u2009\u200A\u2028\u2029\u202F\u205F\u3000";
  ASSERT_EQ(whiteSpace.size(), 25u);
  int whiteSpaceCount = 0;
  int noncharacterCount = 0;
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    whiteSpaceCount += isWhiteSpace(cp) ? 1 : 0;
    noncharacterCount += isNoncharacter(cp) ? 1 : 0;
  }
  EXPECT_EQ(whiteSpaceCount, 25);
  EXPECT_EQ(noncharacterCount, 66);
  for (char32_t cp : whiteSpace) {
    EXPECT_TRUE(isWhiteSpace(cp)) << hex(std::u32string(1, cp));
  }
  EXPECT_FALSE(isWhiteSpace(0x200B));  // zero width space is not white space
  EXPECT_TRUE(isNoncharacter(0xFDD0));
  EXPECT_TRUE(isNoncharacter(0x10FFFF));

  EXPECT_EQ(generalCategory(U'A'), GeneralCategory::kLu);
  EXPECT_EQ(generalCategory(U'a'), GeneralCategory::kLl);
  EXPECT_EQ(generalCategory(0x01C5), GeneralCategory::kLt);
  EXPECT_EQ(generalCategory(0x0301), GeneralCategory::kMn);
  EXPECT_EQ(generalCategory(U'7'), GeneralCategory::kNd);
  EXPECT_EQ(generalCategory(0x4E00), GeneralCategory::kLo);
  EXPECT_EQ(generalCategory(0xAC01), GeneralCategory::kLo);  // inside a range of the database
  EXPECT_EQ(generalCategory(0xD800), GeneralCategory::kCs);
  EXPECT_EQ(generalCategory(0xE000), GeneralCategory::kCo);
  EXPECT_EQ(generalCategory(0x0378), GeneralCategory::kCn);
  EXPECT_EQ(generalCategory(0x2029), GeneralCategory::kZp);
  EXPECT_EQ(generalCategory(0x110000), GeneralCategory::kSo);  // read as U+FFFD
  EXPECT_TRUE(isAlphabetic(U'z'));
  EXPECT_TRUE(isAlphabetic(0x0345));  // a mark that is Alphabetic
  EXPECT_FALSE(isAlphabetic(U'1'));
  EXPECT_FALSE(isWhiteSpace(0x110000));
}

TEST(UnicodeTests, ReplaceAllNeverSearchesInsertedText) {
  EXPECT_EQ(replaceAll("a b c", " ", "%20"), "a%20b%20c");
  EXPECT_EQ(replaceAll("aa", "a", "aa"), "aaaa");
  EXPECT_EQ(replaceAll("abcabc", "abc", ""), "");
  EXPECT_EQ(replaceAll("xyz", "q", "r"), "xyz");
  EXPECT_EQ(replaceAll("xyz", "", "r"), "xyz");
}

}  // namespace
}  // namespace fyrne::unicode
