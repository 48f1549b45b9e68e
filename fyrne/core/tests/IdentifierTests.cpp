/*
 * Pins the exact results of the identifier layer: 32-bit name hashes, type ids made from a module
 * and a name, the 64-bit FNV-1a hash, and the set of type ids. The hash tests compare with literal
 * constants, some already at compile time through static_assert, so a different start value, byte
 * widening or mixing order shows up as a wrong number. The set tests read the public types vector
 * directly, because its ascending order is what the inclusion test relies on. The death test runs
 * its failing calls in a child process and matches the assertion text there.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "fyrne/Hash.h"
#include "fyrne/Identifiers.h"
#include "fyrne/StringId.h"
#include "fyrne/TypeSet.h"
#include "support/TypeDbFixture.h"

namespace fyrne {
namespace {

// A name can be a template argument, as module classes are.
template <StringId Name>
struct NameCarrier {
  // Both members are constant expressions, so the static_asserts below show that hash and text
  // survive being passed as a template argument.
  static constexpr std::uint32_t id = Name.value;
  static constexpr std::string_view name = Name.view();
};

TEST(IdentifierTests, StringIdHashesSignWidenedBytes) {
  struct Case {
    std::string text;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"", 0x811c9dc5u},
      {"core", 0xdd5e607eu},
      {"app", 0x1f6a832cu},
      {"scrollbox.trackStyle", 0x3c3525fdu},
      {"\xC3\xA9", 0x3cfa68c1u},  // "é"; unsigned bytes would give 0x1e9de8c1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(hashStringId(c.text), c.expected);
  }
  static_assert(StringId{"core"}.value == 0xdd5e607eu);
  static_assert(NameCarrier<"app">::id == 0x1f6a832cu);
  static_assert(NameCarrier<"app">::name == "app");
  // A module id takes over the name's hash unchanged, here 0xdd5e607e on both sides.
  static_assert(toModuleId(StringId{"core"}) == ModuleId{0xdd5e607eu});
}

TEST(IdentifierTests, StringIdRefusesOnlyTheBlank) {
  try {
    (void)hashStringId("two words");
    // Reached only when nothing was thrown; an exception of another type passes the catch and
    // fails the test by itself.
    FAIL() << "a blank must be refused";
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(), "Forbidden character in StringId!");
  }
  EXPECT_NO_THROW((void)hashStringId("two\twords"));
  EXPECT_NO_THROW((void)hashStringId("a/b.c"));
}

TEST(IdentifierTests, TypeIdStepsFromZeroOverModuleThenName) {
  static_assert(makeTypeId("core", "Int32") == TypeId{0x34e3faa1u});
  static_assert(makeTypeId("", "Array") == TypeId{0xf903da9du});
  // Both pairs run together to "coreInt32", so names that are split differently but join to the
  // same text share one id.
  EXPECT_EQ(makeTypeId("co", "reInt32"), makeTypeId("core", "Int32")) << "no separator";
  // A run-time type name hashes from the offset basis, blanks and all.
  EXPECT_EQ(makeAnonymousTypeId("a b"), TypeId{0x10a3f9f2u});
  EXPECT_EQ(makeAnonymousTypeId(""), TypeId{0x811c9dc5u});
}

TEST(IdentifierTests, Fnv1a64) {
  EXPECT_EQ(fnv1a64(std::string_view{}), 0xcbf29ce484222325ULL);
  EXPECT_EQ(fnv1a64(std::string_view{"a"}), 0xaf63dc4c8601ec8cULL);
  // Values hash over their bytes, lowest first.
  EXPECT_EQ(fnv1a64Value(std::uint32_t{0x61}), fnv1a64(std::string_view("a\0\0\0", 4)));
}

TEST(IdentifierTests, TypeSetKeepsAscendingOrderWithDuplicates) {
  auto ids = [](std::initializer_list<std::uint32_t> values) {
    std::vector<TypeId> result;
    for (auto v : values) {
      result.push_back(TypeId{v});
    }
    return result;
  };
  // The constructor sorts but does not merge: 9, 3, 3 becomes 3, 3, 9.
  EXPECT_EQ(TypeSet({TypeId{9}, TypeId{3}, TypeId{3}}).types, ids({3, 3, 9}));

  TypeSet set{TypeId{3}, TypeId{9}};
  set.add(TypeId{5});
  EXPECT_EQ(set.types, ids({3, 5, 9}));
  set.add(TypeId{0xF0000000u});  // ordered as unsigned
  // Adding a single id that is already present stores it a second time.
  set.add(TypeId{9});
  EXPECT_EQ(set.types, ids({3, 5, 9, 9, 0xF0000000u}));

  TypeSet merged{TypeId{3}, TypeId{5}, TypeId{9}};
  // Merging a whole set keeps one 9 although both sides hold it, unlike the single add above.
  merged.add(TypeSet{TypeId{9}, TypeId{12}});
  EXPECT_EQ(merged.types, ids({3, 5, 9, 12}));
}

TEST(IdentifierTests, TypeSetHasAllIsAnInclusionTest) {
  const TypeSet set{TypeId{3}, TypeId{5}, TypeId{9}};
  struct Case {
    std::vector<TypeId> other;
    bool expected;
  };
  const Case cases[] = {
      {{}, true},
      {{TypeId{5}, TypeId{9}}, true},
      {{TypeId{3}, TypeId{5}, TypeId{9}}, true},
      {{TypeId{5}, TypeId{7}}, false},
      {{TypeId{9}, TypeId{10}}, false},
      {{TypeId{1}}, false},
  };
  // Sharing some ids is not enough: {5, 7} has 5 in common with {3, 5, 9} but lacks 7.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.other.size());
    TypeSet other;
    // Assigned past the sorting constructor, so the lists above have to be written in ascending
    // order, which hasAll asserts.
    other.types = c.other;
    EXPECT_EQ(set.hasAll(other), c.expected);
  }
  EXPECT_TRUE(set.has(TypeId{5}));
  EXPECT_FALSE(set.has(TypeId{4}));
}

using IdentifierDeathTest = ::testing::Test;

TEST_F(IdentifierDeathTest, TypeSetRefusesBrokenInput) {
  TypeSet set{TypeId{3}, TypeId{5}, TypeId{9}};
  TypeSet unsorted;
  // Writing to the member directly leaves 9 before 5, which the constructor would have put in
  // order.
  unsorted.types = {TypeId{9}, TypeId{5}};
  EXPECT_EXIT(
      {
        testing::reportAssertionsToStderr();
        (void)set.hasAll(unsorted);
      },
      ::testing::ExitedWithCode(1), "Assertion \"std::ranges::is_sorted\\(other.types\\)\" failed in TypeSet.cpp");
  // The report names the condition "false", as listeners see it.
  EXPECT_EXIT(
      {
        testing::reportAssertionsToStderr();
        set.add(TypeId{0});
      },
      ::testing::ExitedWithCode(1), "Assertion \"false\" failed in TypeSet.cpp line [0-9]+!");
}

}  // namespace
}  // namespace fyrne
