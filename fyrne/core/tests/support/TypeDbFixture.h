#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "fyrne/Assert.h"
#include "fyrne/CoreTypes.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeInfo.h"

namespace fyrne::testing {

// The names of a type's fields, in their order.
inline std::vector<std::string_view> fieldNames(const TypeInfo& type) {
  std::vector<std::string_view> names;
  for (const FieldInfo* field : type.fields) {
    names.push_back(field->name);
  }
  return names;
}

// Stands in for the core module class in tests: its binding registers the core value types.
struct CoreModuleTag {};

// Every test starts and ends with an empty type database.
class TypeDbTest : public ::testing::Test {
protected:
  void SetUp() override { TypeDb::resetForTesting(); }
  void TearDown() override { TypeDb::resetForTesting(); }

  static TypeDb& db() { return TypeDb::instance(); }

  // Binds the module "core" with the core value types.
  static void bindCore() {
    db().bindModule<CoreModuleTag>("core", [](TypeDb& typeDb) { core::registerValueTypes(typeDb); });
  }
};

// Death tests match on the assertion report, which the framework prints nowhere by itself:
// call this first inside the statement of EXPECT_EXIT.
inline void reportAssertionsToStderr() {
  static auto listener = debug::addAssertionListener([](std::string_view text) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  });
}

}  // namespace fyrne::testing
