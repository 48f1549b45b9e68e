// The earlier application's products cache: its integers, values and tree of nodes.
#include "app/legacy/LegacyProductsCacheFile.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>

#include "support/AppTypesFixture.h"
#include "support/LegacyFileBytes.h"

namespace qeth::app::legacy {
namespace {

namespace bytes = testing::legacy_bytes;

// The tree as text: entries in key order, values with their kind, children in brackets.
std::string describe(const LegacyNode& node);

std::string describe(const fyrne::Any& value) {
  if (const auto* v = value.tryGet<std::int32_t>()) {
    return fmt::format("i32 {}", *v);
  }
  if (const auto* v = value.tryGet<long long>()) {
    return fmt::format("i64 {}", *v);
  }
  if (const auto* v = value.tryGet<bool>()) {
    return *v ? "true" : "false";
  }
  if (const auto* v = value.tryGet<double>()) {
    return fmt::format("f {}", *v);
  }
  if (const auto* v = value.tryGet<std::string>()) {
    return fmt::format("'{}'", *v);
  }
  if (const auto* v = value.tryGet<LegacyNodeList>()) {
    std::string text = "[";
    for (const LegacyNode& child : *v) {
      text += describe(child);
    }
    return text + "]";
  }
  return "?";
}

std::string describe(const LegacyNode& node) {
  std::string text = "{";
  for (const auto& entry : node) {
    text += fmt::format("{}{}: {}", text.size() > 1 ? ", " : "", entry.key, describe(entry.value));
  }
  return text + "}";
}

class LegacyProductsCacheFileTest : public testing::AppTypesTest {};

TEST_F(LegacyProductsCacheFileTest, IntegersWrapInThirtyTwoBits) {
  struct Row {
    std::string content;
    std::int32_t value;
    bool fails;
  };
  const Row rows[] = {
      {std::string(1, '\x00'), 0, false},
      {"\x01\x05", 5, false},
      {"\x02\x2C\x01", 300, false},
      {"\x81\x01", -1, false},
      {std::string("\x04\x00\x00\x00\x80", 5), -2147483647 - 1, false},
      {std::string("\x84\x00\x00\x00\x80", 5), -2147483647 - 1, false},
      {"\x84\xFF\xFF\xFF\xFF", 1, false},
      {"\x80", 0, false},
      {"\x85\x01\x01\x01\x01\x01", 0, true},
      {"\x02\x01", 0, true},
      {"", 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(fmt::format("{:02x}", fmt::join(row.content, " ")));
    std::istringstream stream(row.content);
    EXPECT_EQ(readLegacyInt(stream), row.value);
    EXPECT_EQ(stream.fail(), row.fails);
  }
}

TEST_F(LegacyProductsCacheFileTest, ReadsTheTreeOrFailsWithItsError) {
  using namespace bytes;
  const std::string header = text("ProductManagerSavedInfo");
  struct Row {
    const char* name;
    std::string content;
    std::string expected;  // the tree, or the error
  };
  const Row rows[] = {
      {"header and two zero bytes", header + std::string(2, '\0'), "{children: []}"},
      {"every value type",
       cache(node({int32Entry("i", -7), boolEntry("t", true), boolEntry("f", false), doubleEntry("d", 1.5),
                   textEntry("s", "C:/x"), int64Entry("l", 1LL << 40)})),
       "{children: [], d: f 1.5, f: false, i: i32 -7, l: i64 1099511627776, s: 'C:/x', t: true}"},
      {"children in file order, grandchildren kept",
       cache(node({}, {node({int32Entry("n", 1)}), node({int32Entry("n", 2)}, {node({int32Entry("n", 3)})})})),
       "{children: [{children: [], n: i32 1}{children: [{children: [], n: i32 3}], n: i32 2}]}"},
      {"negative counts read as none", cache(integer(-3) + integer(-1)), "{children: []}"},
      {"a key twice keeps the second value", cache(node({int32Entry("x", 1), textEntry("x", "b")})),
       "{children: [], x: 'b'}"},
      {"a value named children gives way to the child list", cache(node({int32Entry("children", 1)})),
       "{children: []}"},
      {"bytes after the root ignored", cache(node({})) + "junk", "{children: []}"},
      {"header without its last letter", text("ProductManagerSavedInf") + node({}), "Unknown file format"},
      {"header with a lower-case first letter", text("productManagerSavedInfo") + node({}), "Unknown file format"},
      {"empty file", "", "Failed to read from stream"},
      {"header without NUL", "ProductManagerSavedInfo", "Failed to read from stream"},
      {"header only", header, "Failed to read from stream"},
      {"type 1 with L 4", cache(node({entry("x", 1, std::string(4, '\0'), 4)})), "Failed to parse value"},
      {"text whose L is not its length plus 2", cache(node({entry("x", 5, text("abc"), 4)})), "Failed to parse value"},
      {"true with L 2", cache(node({entry("x", 2, "", 2)})), "Failed to parse value"},
      {"length byte 0x85", cache(node({text("x") + "\x85\x01\x01\x01\x01\x01\x01"})), "Failed to read from stream"},
      {"type byte 0", cache(node({entry("x", 0, "", 1)})), "Unknown value type 0"},
      {"type byte 7", cache(node({entry("x", 7, "", 1)})), "Unknown value type 7"},
      {"type byte 255", cache(node({entry("x", 255, "", 1)})), "Unknown value type 255"},
      {"payload cut short", cache(node({int64Entry("x", 1)})).substr(0, 33), "Failed to read from stream"},
      {"text without NUL", cache(integer(1) + text("x") + integer(5) + '\x05' + "abc"), "Failed to read from stream"},
      {"missing child count", cache(integer(0)), "Failed to read from stream"},
      {"missing child", cache(integer(0) + integer(1)), "Failed to read from stream"},
      {"failing grandchild fails the root", cache(node({}, {node({}, {node({entry("x", 1, "", 1)})})})),
       "Failed to parse value"},
      {"64 nested levels", cache(nested(64)), ""},
      {"65 nested levels", cache(nested(65)), "Nesting depth exceeds 64 levels"},
      {"very deep nesting", cache(nested(100000)), "Nesting depth exceeds 64 levels"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::istringstream stream(row.content);
    const fyrne::Result<LegacyNode> read = LegacyProductsCacheFile::read(stream);
    if (row.expected.starts_with("{")) {
      ASSERT_TRUE(read.hasValue()) << read.error().message();
      EXPECT_EQ(describe(*read), row.expected);
    } else if (row.expected.empty()) {
      EXPECT_TRUE(read.hasValue());
    } else {
      ASSERT_FALSE(read.hasValue()) << describe(*read);
      EXPECT_EQ(read.error().message(), row.expected);
    }
  }
}

TEST_F(LegacyProductsCacheFileTest, TheChildListConvertsToAListOfValues) {
  std::istringstream stream(bytes::cache(bytes::node({}, {bytes::node({bytes::int32Entry("n", 1)})})));
  const fyrne::Result<LegacyNode> read = LegacyProductsCacheFile::read(stream);
  ASSERT_TRUE(read.hasValue());
  const fyrne::Any& children = read->find("children")->value;
  EXPECT_TRUE(children.type().isValid()) << "the child list is a registered type";
  const std::optional<fyrne::Array<fyrne::Any>> values = children.tryConvert<fyrne::Array<fyrne::Any>>();
  ASSERT_TRUE(values.has_value());
  ASSERT_EQ(values->size(), 1u);
  const std::optional<LegacyNodeList> back = fyrne::Any(*values).tryConvert<LegacyNodeList>();
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(describe(back->front()), "{children: [], n: i32 1}");
}

}  // namespace
}  // namespace qeth::app::legacy
