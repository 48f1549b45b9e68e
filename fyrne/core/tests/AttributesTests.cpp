#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fyrne/Attributes.h"
#include "fyrne/Dictionary.h"
#include "fyrne/TypeDb.h"
#include "support/TypeDbFixture.h"

namespace fyrne {
namespace {

using testing::reportAssertionsToStderr;
using AttributesTests = testing::TypeDbTest;
using AttributesDeathTest = testing::TypeDbTest;

std::vector<std::string> keys(const Dictionary<Any>& dictionary) {
  std::vector<std::string> result;
  for (const auto& entry : dictionary) {
    result.push_back(entry.key);
  }
  return result;
}

TEST_F(AttributesTests, DictionaryKeepsItsKeysSorted) {
  Dictionary<Any> dictionary;
  dictionary["d"] = Any(4);
  dictionary["b"] = Any(2);
  EXPECT_TRUE(dictionary["c"].empty()) << "a missing key is inserted with the empty Any";
  EXPECT_EQ(keys(dictionary), (std::vector<std::string>{"b", "c", "d"}));

  Dictionary<Any> prefixes;
  prefixes["ab"];
  prefixes["a"];
  prefixes["\xC3\xA9"];
  prefixes["z"];
  EXPECT_EQ(keys(prefixes), (std::vector<std::string>{"a", "ab", "z", "\xC3\xA9"}));

  EXPECT_EQ(dictionary.find("x"), dictionary.end());
  EXPECT_EQ(dictionary.size(), 3u) << "find never inserts";
  EXPECT_TRUE(dictionary.erase("c"));
  EXPECT_FALSE(dictionary.erase("c"));
  EXPECT_EQ(keys(dictionary), (std::vector<std::string>{"b", "d"}));
}

TEST_F(AttributesTests, DictionaryEqualityAndMoves) {
  bindCore();
  Dictionary<Any> a;
  a["n"] = Any(1);
  Dictionary<Any> b = a;
  EXPECT_EQ(a, b);
  b["n"] = Any(1LL);
  EXPECT_NE(a, b) << "an Int64 value is not equal to an Int32 value";

  Dictionary<Any> moved = std::move(a);
  EXPECT_EQ(moved.size(), 1u);
  EXPECT_TRUE(a.empty());  // NOLINT(bugprone-use-after-move)
}

TEST_F(AttributesTests, ValuesAndChildGroups) {
  bindCore();
  Attributes group;
  group.set(20, Any(2)).set(10, Any(1));
  group.set(20, Any(3));
  ASSERT_EQ(group.values().size(), 2u);
  EXPECT_EQ(group.values()[0].key, 10u);
  EXPECT_EQ(group.get(20)->tryConvert<int>(), 3) << "set replaces without adding";
  EXPECT_FALSE(group.get(30).has_value());

  Any moved(std::string("moved"));
  group.set(40, std::move(moved));
  EXPECT_TRUE(moved.empty());  // NOLINT(bugprone-use-after-move)

  group.setString(50, nullptr);
  EXPECT_EQ(group.get(50)->tryConvert<std::string>(), "");
  EXPECT_EQ(&group.get(50)->type(), &typeInfo<std::string>());

  const Attributes& missing = group.findChild(7);
  EXPECT_EQ(&missing, &Attributes::emptyGroup());
  EXPECT_FALSE(missing.get(10).has_value());
  EXPECT_TRUE(group.children().empty()) << "findChild never inserts";
  group.child(9).setString(StringId{"value_label"}, "Nine");
  group.child(3);
  group.child(9);
  ASSERT_EQ(group.children().size(), 2u);
  EXPECT_EQ(group.children()[0].key, 3u);
  EXPECT_EQ(group.findChild(9).get(StringId{"value_label"})->tryConvert<std::string>(), "Nine");
}

TEST_F(AttributesDeathTest, MetadataIsWritableOnlyBeforeTheFreeze) {
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        bindCore();
        db().setFrozen(true);
        (void)db().mutableMetaData(typeInfo<int>());
      },
      ::testing::ExitedWithCode(1), "Assertion \"!isFrozen\\(\\)\" failed in TypeDb.cpp");
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        (void)db().mutableMetaData(typeInfo<int>());
      },
      ::testing::ExitedWithCode(1), "Assertion \"type\" failed in TypeDb.cpp");
}

}  // namespace
}  // namespace fyrne
