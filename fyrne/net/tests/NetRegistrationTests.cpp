/*
 * Checks what the net module puts into the type database: names, ids, flags, field order,
 * defaults, and the functions that make objects, set fields and run actions. The expected values
 * are written out in full, so a changed name, id or field order shows up here. The later tests use
 * the registered functions through TypeInfo, the way code that does not know the C++ type would.
 * Only the test of the action entries needs a server.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/FieldFunctions.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/ModuleInfo.h"
#include "fyrne/Nothing.h"
#include "fyrne/Storage.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/net/CacheConfiguration.h"
#include "fyrne/net/CacheFileState.h"
#include "fyrne/net/HttpRequestProgress.h"
#include "fyrne/net/HttpResponse.h"
#include "fyrne/net/HttpStatusCode.h"
#include "fyrne/net/NetModule.h"
#include "fyrne/net/actions/CacheActions.h"
#include "fyrne/net/actions/HttpGet.h"
#include "fyrne/net/actions/HttpPost.h"
#include "support/LoopbackHttpServer.h"
#include "support/NetTestHost.h"
#include "support/TypeDbFixture.h"

namespace fyrne::net {
namespace {

using namespace actions;

using ::fyrne::testing::fieldNames;

class NetRegistrationTest : public test::NetActionTest {};

TEST_F(NetRegistrationTest, TheNineTypesInOrder) {
  // Holds a reference to the type information, so the address comparison in the loop is made on
  // the registered object itself and not on a copy.
  struct Row {
    const TypeInfo& type;
    std::string_view name;
    std::uint32_t id;
    std::string_view fullName;
    std::uint32_t flags;
    std::vector<std::string_view> fields;
  };
  // The field lists are compared in order, not as sets, so moving a binding fails the test just as
  // removing one does. The checks by position after the loop rely on this order.
  const Row rows[] = {
      {typeInfo<HttpStatusCode>(), "HttpStatusCode", 0x3704e05c, "net.primitives.HttpStatusCode", 0x8, {}},
      {typeInfo<CacheConfiguration>(), "CacheConfiguration", 0x1904c0df, "net.model.CacheConfiguration", 0x2,
       {"cacheDirectory", "maxCacheSize", "maxAgeSeconds"}},
      {typeInfo<CacheFileState>(), "CacheFileState", 0xe93bfca2, "net.model.CacheFileState", 0x2,
       {"path", "fsPath", "created", "lastAccessed", "complete", "size", "downloading"}},
      {typeInfo<HttpResponse>(), "HttpResponse", 0x2cdb49d8, "net.model.HttpResponse", 0x2,
       {"statusCode", "headers", "body", "downloadedSize", "connectTimeSeconds", "totalTimeSeconds"}},
      {typeInfo<HttpRequestProgress>(), "HttpRequestProgress", 0x9023a7df, "net.model.HttpRequestProgress", 0x2,
       {"statusCode", "receivedHeaderSize", "downloadedSize", "uploadedSize", "totalDownloadSize",
        "totalUploadSize"}},
      {typeInfo<HttpGet>(), "HttpGet", 0xc6521005, "net.actions.HttpGet", 0xd2,
       {"url", "headers", "params", "loadHeaders", "loadBody", "timeoutMs", "followRedirects", "destFilePath",
        "allowOverwrite", "appendToFile", "abortOnLowSpeed", "suppressLogging", "maxBodyBytes", "maxFileBytes"}},
      {typeInfo<HttpPost>(), "HttpPost", 0x37a3599d, "net.actions.HttpPost", 0xd2,
       {"url", "headers", "params", "data", "loadHeaders", "loadBody", "timeoutMs", "timeLimitMs", "followRedirects",
        "abortOnLowSpeed", "suppressLogging", "maxBodyBytes"}},
      {typeInfo<CleanCache>(), "CleanCache", 0x2142381a, "net.actions.CleanCache", 0x76, {}},
      {typeInfo<ClearCache>(), "ClearCache", 0xdab03b6e, "net.actions.ClearCache", 0x76, {}},
  };
  const ModuleInfo* module = db().getModule(NetModule::kId);
  // An assertion and not an expectation, because the module is dereferenced next and compared with
  // each row's module.
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(NetModule::kId, ModuleId{0x25999158});
  EXPECT_EQ(module->name, "net");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.type.name, row.name);
    EXPECT_EQ(row.type.id, TypeId{row.id});
    EXPECT_EQ(row.type.fullName, row.fullName);
    EXPECT_EQ(row.type.flags, row.flags);
    EXPECT_EQ(fieldNames(row.type), row.fields);
    EXPECT_EQ(row.type.module, module);
    // Compares addresses: looking a type up by its id must lead to the same object that typeInfo
    // returns.
    EXPECT_EQ(&db().getType(row.type.id), &row.type);
  }
  // The index field must be the first one bound, cacheDirectory here and path in the next check.
  EXPECT_EQ(typeInfo<CacheConfiguration>().indexField, typeInfo<CacheConfiguration>().fields.front());
  EXPECT_EQ(typeInfo<CacheFileState>().indexField, typeInfo<CacheFileState>().fields.front());
  // Counting from 0, field 4 is totalDownloadSize, and field 7 of HttpGet in the next line is
  // destFilePath. A field inserted before them shifts these positions.
  EXPECT_TRUE(typeInfo<HttpRequestProgress>().fields[4]->isOptional);
  EXPECT_TRUE(typeInfo<HttpGet>().fields[7]->isOptional);
  EXPECT_EQ(typeInfo<HttpGet>().resultType, &typeInfo<HttpResponse>());
}

TEST_F(NetRegistrationTest, CacheConfigurationDefaultsAndItsAgeSetter) {
  // Made by the registered factory and not by the constructor, so the defaults are those that a
  // caller knowing only the type information gets.
  const Any made = typeInfo<CacheConfiguration>().functions->factory();
  const CacheConfiguration* configuration = made.tryGet<CacheConfiguration>();
  ASSERT_NE(configuration, nullptr);
  EXPECT_TRUE(configuration->cacheDirectory.text().empty());
  // 1024 * 1024 * 1024 bytes, which is 1 GiB; the age below is 7 * 24 * 3600 = 604800 seconds, or
  // seven days.
  EXPECT_EQ(configuration->maxCacheSize, 1073741824ULL);
  EXPECT_EQ(configuration->maxAgeSeconds, 604800U);

  Any record = made;
  const FieldInfo& age = typeInfo<CacheConfiguration>().getField("maxAgeSeconds");
  // The value 99 would fit into the field, so the refusal depends on the integer's type and not on
  // its size. The same number as an unsigned int is accepted below.
  Any wide(99LL);
  EXPECT_FALSE(age.functions->setter(record, wide)) << "a 64-bit integer is refused";
  Any narrow(99U);
  EXPECT_TRUE(age.functions->setter(record, narrow));
  EXPECT_EQ(record.tryGet<CacheConfiguration>()->maxAgeSeconds, 99U);
}

TEST_F(NetRegistrationTest, LoadingTheModuleAgainRegistersNothing) {
  // Taken before the module is bound again, so that fields or flags added twice would show as a
  // difference afterwards.
  const std::size_t fields = typeInfo<HttpGet>().fields.size();
  const std::uint32_t flags = typeInfo<HttpGet>().flags;
  // Binding reports false for a module that is already there, while loading it through the system
  // still counts as success.
  EXPECT_FALSE(db().bindModule<NetModule>("net", [](TypeDb& typeDb) { NetModule::bindTypes(typeDb); }));
  EXPECT_TRUE(host().system().loadModule<NetModule>().hasValue());
  EXPECT_EQ(typeInfo<HttpGet>().fields.size(), fields);
  EXPECT_EQ(typeInfo<HttpGet>().flags, flags);
  EXPECT_EQ(typeInfo<HttpStatusCode>().functions->getEnumValues().size(), 63U);
}

TEST_F(NetRegistrationTest, ActionEntriesCheckWhatTheyAreGiven) {
  test::LoopbackHttpServer server;
  // The entries are called directly and not through the runner's run(), so the test puts the
  // context together itself from the runner and the system's storage.
  fyrne::detail::ActionState state;
  state.runner = &runner();
  ActionContext context(&state, &host().system().storage(), nullptr, EntityId{0}, nullptr);
  const auto callGet = typeInfo<HttpGet>().functions->callAsAction;

  // The entry takes an Any, so the compiler cannot stop a wrong action type; the check happens at
  // run time and gives an error result.
  Result<Any> wrong = callGet(Any(HttpPost{}), context);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().message(), "Invalid Action type");

  HttpGet get;
  get.url = server.url("/bytes/5");
  // An optional that holds the action is accepted like the action itself.
  Result<Any> ran = callGet(Any(std::optional<HttpGet>(get)), context);
  ASSERT_TRUE(ran) << ran.error().message();
  const HttpResponse* response = ran->tryGet<HttpResponse>();
  ASSERT_NE(response, nullptr);
  EXPECT_EQ(response->statusCode, HttpStatusCode::kOK);
  EXPECT_EQ(response->body.size(), 5U);
  // The result must carry the type that HttpGet declares as its resultType.
  EXPECT_EQ(&ran->type(), &typeInfo<HttpResponse>());

  // Neither cache action has fields, yet each must still refuse a foreign action instead of
  // ignoring its argument.
  for (const TypeInfo* type : {&typeInfo<CleanCache>(), &typeInfo<ClearCache>()}) {
    SCOPED_TRACE(type->name);
    Result<Any> refused = type->functions->callAsAction(Any(HttpGet{}), context);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "Invalid Action type");
  }
}

TEST_F(NetRegistrationTest, CacheActionsSucceedWithNothingAndChangeNothing) {
  Storage& storage = host().system().storage();
  const EntityId entity = storage.create();
  // Counted after the entity is created, so the comparison at the end sees only what the actions
  // themselves add or remove.
  const std::size_t before = storage.size();
  // Both actions run, in this order, while the list is built; the loop body then only looks at the
  // finished results.
  for (Result<Any> result : {runner().run(Any(CleanCache{}), entity), runner().run(Any(ClearCache{}), entity)}) {
    ASSERT_TRUE(result) << result.error().message();
    // Success still carries a value, of type Nothing, so a result holding some other type fails
    // here.
    EXPECT_NE(result->tryGet<Nothing>(), nullptr);
  }
  EXPECT_EQ(storage.size(), before);
}

}  // namespace
}  // namespace fyrne::net
