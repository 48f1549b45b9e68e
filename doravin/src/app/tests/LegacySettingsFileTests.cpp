// The earlier application's settings file: its reader and the typed getters.
#include "app/legacy/LegacySettingsFile.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <utility>

#include "support/LegacyFileBytes.h"

namespace qeth::app::legacy {
namespace {

namespace bytes = testing::legacy_bytes;
using Map = std::unordered_map<std::string, std::string>;

TEST(LegacySettingsFileTest, ReadsTheAnnouncedPairs) {
  struct Row {
    const char* name;
    std::string content;
    bool read;
    Map values;
  };
  const Row rows[] = {
      {"magic and count 0", bytes::settings({}), true, {}},
      {"empty file", "", false, {}},
      {"magic only", "PROP", false, {}},
      {"other magic", bytes::settings({{"a", "x"}}, 1, "PORP"), false, {}},
      {"count 32767 accepted", bytes::settings({{"a", "x"}}, 32767), false, {{"a", "x"}}},
      {"count 32768 rejected before any pair", bytes::settings({{"a", "x"}}, 32768), false, {}},
      {"count -1 rejected before any pair", bytes::settings({{"a", "x"}}, -1), false, {}},
      {"last value without NUL", bytes::settings({{"a", "x"}, {"b", "y"}}).substr(0, 15), false, {{"a", "x"}}},
      {"empty value skipped, later pair stored", bytes::settings({{"a", ""}, {"a", "x"}}), true, {{"a", "x"}}},
      {"empty key skipped", bytes::settings({{"", "x"}, {"b", "y"}}), true, {{"b", "y"}}},
      {"repeated key keeps the first value", bytes::settings({{"a", "x"}, {"a", "y"}}), true, {{"a", "x"}}},
      {"bytes after the last pair ignored", bytes::settings({{"a", "x"}}) + "junk", true, {{"a", "x"}}},
      {"bytes used unchanged", bytes::settings({{"K\xff", "C:\\\xe4"}}), true, {{"K\xff", "C:\\\xe4"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::istringstream stream(row.content);
    LegacySettingsFile file;
    EXPECT_EQ(file.read(stream), row.read);
    EXPECT_EQ(file.values(), row.values);
  }
}

TEST(LegacySettingsFileTest, ReadingAgainStartsFromAnEmptyMap) {
  LegacySettingsFile file;
  std::istringstream first(bytes::settings({{"a", "x"}}));
  ASSERT_TRUE(file.read(first));
  std::istringstream second("PORP");
  EXPECT_FALSE(file.read(second));
  EXPECT_TRUE(file.values().empty());

  std::istringstream failed;
  failed.setstate(std::ios::failbit);
  EXPECT_FALSE(file.read(failed)) << "a stream that is not good is refused";
}

TEST(LegacySettingsFileTest, StringsStopAtNulOrTheEndOfTheStream) {
  std::istringstream stream(std::string("ab\0cd", 5));
  EXPECT_EQ(readLegacyString(stream), "ab");
  EXPECT_TRUE(stream.good());
  EXPECT_EQ(readLegacyString(stream), "cd");
  EXPECT_TRUE(stream.fail()) << "the end came before a NUL";
}

TEST(LegacySettingsFileTest, GettersFallBackOnMissingOrMalformedValues) {
  constexpr long long kMin = std::numeric_limits<long long>::min();
  const std::pair<std::string, std::optional<long long>> ints[] = {
      {"007", 7},
      {"-0", 0},
      {"12abc", 12},
      {"abc", std::nullopt},
      {"+5", std::nullopt},
      {" 5", std::nullopt},
      {"-", std::nullopt},
      {"9223372036854775807", std::numeric_limits<long long>::max()},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775808", kMin},
      {"-9223372036854775809", std::nullopt},
  };
  const std::pair<std::string, std::optional<bool>> bools[] = {
      {"1", true}, {"0", false}, {"true", std::nullopt}, {"2", std::nullopt}, {"01", std::nullopt}};

  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& [text, expected] : ints) {
    pairs.emplace_back("int " + text, text);
  }
  for (const auto& [text, expected] : bools) {
    pairs.emplace_back("bool " + text, text);
  }
  std::istringstream stream(bytes::settings(pairs));
  LegacySettingsFile file;
  ASSERT_TRUE(file.read(stream));

  for (const auto& [text, expected] : ints) {
    SCOPED_TRACE(text);
    EXPECT_EQ(file.getInt("int " + text, -42), expected.value_or(-42));
  }
  for (const auto& [text, expected] : bools) {
    SCOPED_TRACE(text);
    EXPECT_EQ(file.getBool("bool " + text, true), expected.value_or(true));
    EXPECT_EQ(file.getBool("bool " + text, false), expected.value_or(false));
  }
  EXPECT_EQ(file.getInt("absent", 5), 5);
  EXPECT_TRUE(file.getBool("absent", true));
  EXPECT_EQ(file.getString("int 007", "d"), "007");
  EXPECT_EQ(file.getString("absent", "d"), "d");
  EXPECT_EQ(file.getString("INT 007", "d"), "d") << "keys are case-sensitive";
}

}  // namespace
}  // namespace qeth::app::legacy
