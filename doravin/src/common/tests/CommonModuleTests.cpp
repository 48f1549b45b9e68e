/*
 * Checks what CommonModule puts into the type database and how it behaves as a module. The first
 * test compares ids, names, field order and function tables with literal values, so a change to
 * the registration has to be repeated here on purpose. The other two load the module alone and
 * through two different modules, to show that binding types is separate from loading a module and
 * that a second load registers nothing again.
 */
#include "common/CommonModule.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/model/AuthError.h"
#include "common/model/BackendError.h"
#include "common/model/InternalError.h"
#include "common/model/NetworkError.h"
#include "common/model/SortPosition.h"
#include "common/model/VersionMismatchError.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/Module.h"
#include "fyrne/ModuleInfo.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeFlags.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/net/NetModule.h"
#include "support/TestHost.h"
#include "support/TypeDbFixture.h"

namespace qeth::common {
namespace {

using namespace model;
using fyrne::typeInfo;

using ::fyrne::testing::fieldNames;

// Keeps the order of the list, so a comparison with the result also checks the order of
// registration. The names are views into the type records, not copies.
std::vector<std::string_view> typeNames(const std::vector<const fyrne::TypeInfo*>& types) {
  std::vector<std::string_view> names;
  for (const fyrne::TypeInfo* type : types) {
    names.push_back(type->name);
  }
  return names;
}

// Finds the module by the hash of its name, without needing an instance of CommonModule.
const fyrne::ModuleInfo* commonInfo() {
  return fyrne::TypeDb::instance().getModule(fyrne::ModuleId{fyrne::hashStringId("common")});
}

// Two modules that both load "common", as the application and the cloud module do.
template <fyrne::StringId Name>
class LoadsCommon : public fyrne::Module<Name> {
public:
  fyrne::Result<fyrne::Nothing> prepare() override {
    // The base class depends on Name, so the compiler finds loadModule only through `this->`, and
    // needs `template` to read the angle bracket as a template argument list.
    auto loaded = this->template loadModule<CommonModule>();
    if (!loaded) {
      // Passes a failed load on, so that the test's own hasValue() check sees it.
      return loaded.error();
    }
    return fyrne::Nothing{};
  }
};

class CommonModuleTest : public fyrne::testing::RuntimeTest {};

TEST_F(CommonModuleTest, RegistersSixModelTypesWithFixedIdsNamesAndFields) {
  ASSERT_TRUE(host().system().loadModule<CommonModule>().hasValue());
  const fyrne::ModuleInfo* module = commonInfo();
  ASSERT_NE(module, nullptr);
  // The lookup used the computed hash; the literal pins its value, so a changed hash function is
  // noticed too.
  EXPECT_EQ(static_cast<std::uint32_t>(module->id), 0x4D5B0474U);
  EXPECT_EQ(module->name, "common");
  EXPECT_EQ(typeNames(module->models), (std::vector<std::string_view>{"InternalError", "VersionMismatchError",
                                                                      "AuthError", "BackendError", "NetworkError",
                                                                      "SortPosition"}));

  struct Row {
    // A reference, because the lookup by name below is compared by address and a copy would never
    // match.
    const fyrne::TypeInfo& type;
    std::uint32_t id;
    std::string_view fullName;
    std::vector<std::string_view> fields;
  };
  // Field names stand in the order of the bindField calls. NetworkError therefore has statusCode
  // before timestampUnix, unlike its struct.
  const Row rows[] = {
      {typeInfo<InternalError>(), 0xB524CF2A, "common.model.InternalError",
       {"severity", "timestampUnix", "details", "entity"}},
      {typeInfo<VersionMismatchError>(), 0x7E8F16C7, "common.model.VersionMismatchError",
       {"severity", "timestampUnix", "requiredVersion"}},
      {typeInfo<AuthError>(), 0x54E580BB, "common.model.AuthError",
       {"severity", "statusCode", "timestampUnix", "details"}},
      {typeInfo<BackendError>(), 0x61CC0A5B, "common.model.BackendError",
       {"severity", "timestampUnix", "httpStatusCode", "apiStatusCode", "details", "errors"}},
      {typeInfo<NetworkError>(), 0x8131415D, "common.model.NetworkError",
       {"severity", "statusCode", "timestampUnix", "details"}},
      {typeInfo<SortPosition>(), 0x22FAC93A, "common.model.SortPosition", {"index"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fullName);
    EXPECT_EQ(static_cast<std::uint32_t>(row.type.id), row.id);
    EXPECT_EQ(row.type.fullName, row.fullName);
    // The same address means that the lookup by name and typeInfo lead to one record, not to two
    // equal ones.
    EXPECT_EQ(&fyrne::TypeDb::instance().findType(row.fullName), &row.type);
    EXPECT_EQ(row.type.categoryName(), "model");
    EXPECT_EQ(row.type.flags, fyrne::TypeFlags::kStruct) << "the structure flag alone";
    // A mismatch ends the whole test here, so the remaining rows are not checked in that run.
    ASSERT_EQ(fieldNames(row.type), row.fields);

    // Two operations: a default value and the type test.
    const fyrne::TypeFunctions& functions = *row.type.functions;
    EXPECT_NE(functions.factory, nullptr);
    EXPECT_NE(functions.hasValue, nullptr);
    // The records declare no equality, order or hash, and these entries stay null to match.
    EXPECT_EQ(functions.callAsAction, nullptr);
    EXPECT_EQ(functions.equals, nullptr);
    EXPECT_EQ(functions.less, nullptr);
    EXPECT_EQ(functions.hash, nullptr);

    for (const fyrne::FieldInfo* field : row.type.fields) {
      SCOPED_TRACE(field->name);
      // For example "common.model.AuthError.details": the type's full name, a dot and the field's
      // name.
      const std::string key = fmt::format("{}.{}", row.fullName, field->name);
      EXPECT_EQ(field->fullName, key);
      EXPECT_EQ(&fyrne::TypeDb::instance().getField(key), field);
      EXPECT_FALSE(field->isTransient);
      // Expects true for BackendError's `errors` and false for every other field in the table.
      EXPECT_EQ(field->isOptional, field->name == "errors");
      EXPECT_NE(field->functions->setter, nullptr);
      EXPECT_NE(field->functions->getter, nullptr);
    }
  }
  EXPECT_EQ(typeInfo<AuthError>().fields[0]->fullName, "common.model.AuthError.severity");
  // Position 1 is statusCode and position 3 below is entity, so reordering the bindings breaks
  // these lines as well.
  EXPECT_EQ(typeInfo<NetworkError>().fields[1]->type, &typeInfo<fyrne::net::HttpStatusCode>());
  EXPECT_EQ(typeInfo<InternalError>().fields[3]->type, &typeInfo<fyrne::EntityId>());
}

// Binding makes types known to the type database; loading puts a module into the system.
// CommonModule does the first for the net module and not the second, so getModule finds nothing
// while HttpStatusCode is still valid.
TEST_F(CommonModuleTest, LoadsAloneWithoutLoadingTheNetModule) {
  ASSERT_TRUE(host().system().loadModule<CommonModule>().hasValue());
  EXPECT_FALSE(host().system().getModule<fyrne::net::NetModule>().hasValue());
  // Its types name the status codes, so the net module is bound all the same.
  EXPECT_TRUE(typeInfo<fyrne::net::HttpStatusCode>().isValid());
  // Starting and ticking must work with this module as the only one the test loads.
  EXPECT_TRUE(host().system().start().hasValue());
  host().tick();
}

TEST_F(CommonModuleTest, LoadingFromTwoModulesRegistersEachTypeOnce) {
  // Different name arguments make two distinct module types, so this is not one module loaded
  // twice.
  ASSERT_TRUE(host().system().loadModule<LoadsCommon<fyrne::StringId{"first"}>>().hasValue());
  ASSERT_TRUE(host().system().loadModule<LoadsCommon<fyrne::StringId{"second"}>>().hasValue());
  const fyrne::ModuleInfo* module = commonInfo();
  ASSERT_NE(module, nullptr);
  // Still 6 types, not 12, after the second load.
  EXPECT_EQ(module->models.size(), 6U);
  EXPECT_EQ(typeInfo<BackendError>().fields.size(), 6U);
  // False means the module was already bound; the count after it shows that the repeated call
  // added nothing.
  EXPECT_FALSE(fyrne::TypeDb::instance().bindModule<CommonModule>("common", &CommonModule::bindTypes));
  EXPECT_EQ(module->models.size(), 6U);
}

}  // namespace
}  // namespace qeth::common
