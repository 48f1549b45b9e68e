#include "fyrne/gfx/detail/TextRuns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fyrne::gfx::detail {
namespace {

// "שלום" and "אבג" (Hebrew), "طب" (Arabic).
const std::string kShalom = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
const std::string kAlefBet = "\xD7\x90\xD7\x91\xD7\x92";
const std::string kArabic = "\xD8\xB7\xD8\xA8";

// ASCII in font 0, anything else in font 1.
class AsciiOrNot final : public TextRuns::FontChooser {
public:
  std::uint32_t fontFor(char32_t codePoint, std::uint32_t) override { return codePoint < 0x80 ? 0 : 1; }
};

// A run as (text, level, font).
struct Expected {
  std::string text;
  int level;
  std::uint32_t font;
};

TEST(TextRunsTest, RunsChangeWithTheLevelTheScriptOrTheFont) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Expected> runs;
  };
  const std::vector<Case> cases = {
      {"left to right in one font", "Hello, world 42", {{"Hello, world 42", 0, 0}}},
      {"Hebrew inside Latin", "abc " + kShalom + " def", {{"abc ", 0, 0}, {kShalom, 1, 1}, {" def", 0, 0}}},
      // The first strong character makes the paragraph right to left: the Latin word and the
      // digits after it stand at level 2, and so do digits between Hebrew words.
      {"Latin inside Hebrew", kShalom + " abc 12", {{kShalom, 1, 1}, {" ", 1, 0}, {"abc 12", 2, 0}}},
      {"digits inside Hebrew", kShalom + " 12 " + kAlefBet,
       {{kShalom, 1, 1}, {" ", 1, 0}, {"12", 2, 0}, {" ", 1, 0}, {kAlefBet, 1, 1}}},
      // An isolate keeps its Hebrew apart; its controls take the levels around them.
      {"isolate", "a\xE2\x81\xA7" + kShalom + "\xE2\x81\xA9 b",
       {{"a", 0, 0}, {"\xE2\x81\xA7", 0, 1}, {kShalom, 1, 1}, {"\xE2\x81\xA9", 0, 1}, {" b", 0, 0}}},
      {"two scripts in one font and level", kShalom + kArabic, {{kShalom, 1, 1}, {kArabic, 1, 1}}},
      {"ill-formed bytes", "a\xFF\xFE" "b", {{"a", 0, 0}, {"\xFF\xFE", 0, 1}, {"b", 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AsciiOrNot fonts;
    TextRuns runs;
    runs.split(c.text, fonts);
    std::vector<Expected> found;
    for (const TextRun& run : runs.runs()) {
      found.push_back({c.text.substr(run.begin, run.end - run.begin), run.level, run.font});
    }
    ASSERT_EQ(found.size(), c.runs.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].text, c.runs[i].text) << i;
      EXPECT_EQ(found[i].level, c.runs[i].level) << i;
      EXPECT_EQ(found[i].font, c.runs[i].font) << i;
    }
  }
}

TEST(TextRunsTest, EachParagraphTakesTheDirectionOfItsFirstStrongCharacter) {
  const std::string text = "12 " + kShalom + "\n abc " + kShalom + "\n\n";
  AsciiOrNot fonts;
  TextRuns runs;
  runs.split(text, fonts);
  EXPECT_TRUE(runs.rightToLeftAt(0));
  EXPECT_FALSE(runs.uniformAt(0));  // the digits stand at level 2
  const std::size_t second = text.find('\n') + 1;
  EXPECT_FALSE(runs.rightToLeftAt(second));
  EXPECT_FALSE(runs.rightToLeftAt(text.size()));
  EXPECT_TRUE(runs.uniformAt(text.size()));
}

TEST(TextRunsTest, LinePiecesStandInVisualOrder) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t lineEnd;  // bytes of the line from the start; npos: the whole text
    // Pieces from left to right, with their directions.
    std::vector<std::pair<std::string, bool>> pieces;
  };
  const std::vector<Case> cases = {
      {"left to right with Hebrew",
       "abc " + kShalom + " def",
       std::string::npos,
       {{"abc ", false}, {kShalom, true}, {" def", false}}},
      {"right to left with Latin",
       kShalom + " abc def",
       std::string::npos,
       {{"abc def", false}, {kShalom + " ", true}}},
      {"one direction", kShalom + " " + kAlefBet, std::string::npos, {{kShalom + " " + kAlefBet, true}}},
      // The blank between the Hebrew words ends the line: it takes the paragraph's direction and
      // stands at the right end.
      {"white space at the line's end",
       "abc " + kShalom + " " + kAlefBet,
       4 + kShalom.size() + 1,
       {{"abc ", false}, {kShalom, true}, {" ", false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AsciiOrNot fonts;
    TextRuns runs;
    runs.split(c.text, fonts);
    std::vector<VisualPiece> pieces;
    runs.visualOrder(0, std::min(c.lineEnd, c.text.size()), pieces);
    ASSERT_EQ(pieces.size(), c.pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_EQ(c.text.substr(pieces[i].begin, pieces[i].end - pieces[i].begin), c.pieces[i].first) << i;
      EXPECT_EQ(pieces[i].rightToLeft, c.pieces[i].second) << i;
    }
  }
}

}  // namespace
}  // namespace fyrne::gfx::detail
