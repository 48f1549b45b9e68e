/*
 * Checks the error records as values and as seen through the type database. The first two tests
 * contrast the two ways to make a record: the factory leaves the defaults and a zero time stamp,
 * while the constructors stamp the current time. The last two cover absence: an optional field
 * that is set and cleared through its field functions, and an optional record held in an Any. The
 * fixture binds the module types before every test but loads no module.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "common/CommonModule.h"
#include "common/model/AuthError.h"
#include "common/model/BackendError.h"
#include "common/model/InternalError.h"
#include "common/model/NetworkError.h"
#include "common/model/SortPosition.h"
#include "common/model/VersionMismatchError.h"
#include "fyrne/Any.h"
#include "fyrne/Error.h"
#include "fyrne/FieldFunctions.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/core/CoreModule.h"
#include "fyrne/detail/ModuleBinding.h"
#include "support/TypeDbFixture.h"

namespace qeth::common::model {
namespace {

using fyrne::LogLevel;
using fyrne::TimePoint;
using fyrne::typeInfo;
using fyrne::net::HttpStatusCode;

// Uses the same clock and cast as the constructors, so their stamps can be compared with its
// readings directly.
TimePoint now() { return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now()); }

class ErrorRecordsTest : public fyrne::testing::TypeDbTest {
protected:
  void SetUp() override {
    // The override replaces the base fixture's SetUp, so that has to be called by hand, before the
    // types are bound.
    TypeDbTest::SetUp();
    fyrne::detail::bindModuleTypes<fyrne::core::CoreModule>();
    fyrne::detail::bindModuleTypes<CommonModule>();
  }

  template <typename T>
  static fyrne::Any created() {
    // Goes through the registered function table instead of writing T{}, so the test covers the
    // factory the type database hands out.
    return typeInfo<T>().functions->factory();
  }
};

// A record made by the factory counts as unstamped: its time is TimePoint{}, not the moment of its
// creation.
TEST_F(ErrorRecordsTest, CreatedThroughTheTypeDatabaseTheyHoldTheDefaults) {
  const fyrne::Any internal = created<InternalError>();
  const fyrne::Any version = created<VersionMismatchError>();
  const fyrne::Any auth = created<AuthError>();
  const fyrne::Any backend = created<BackendError>();
  const fyrne::Any network = created<NetworkError>();
  const fyrne::Any sort = created<SortPosition>();
  // tryGet gives null when the Any holds another type. These checks end the test before the
  // references below would dereference a null pointer.
  ASSERT_NE(internal.tryGet<InternalError>(), nullptr);
  ASSERT_NE(version.tryGet<VersionMismatchError>(), nullptr);
  ASSERT_NE(auth.tryGet<AuthError>(), nullptr);
  ASSERT_NE(backend.tryGet<BackendError>(), nullptr);
  ASSERT_NE(network.tryGet<NetworkError>(), nullptr);
  ASSERT_NE(sort.tryGet<SortPosition>(), nullptr);

  // Refers to the value inside the Any, which lives until the end of the test.
  const InternalError& i = *internal.tryGet<InternalError>();
  EXPECT_EQ(i.severity, LogLevel::kError);
  EXPECT_EQ(i.timestampUnix, TimePoint{});
  EXPECT_EQ(i.details, "");
  EXPECT_EQ(i.entity, fyrne::EntityId{0});

  const VersionMismatchError& v = *version.tryGet<VersionMismatchError>();
  EXPECT_EQ(v.severity, LogLevel::kError);
  EXPECT_EQ(v.timestampUnix, TimePoint{});
  EXPECT_EQ(v.requiredVersion, "");

  const AuthError& a = *auth.tryGet<AuthError>();
  EXPECT_EQ(a.severity, LogLevel::kError);
  EXPECT_EQ(a.statusCode, HttpStatusCode::kInvalid);
  EXPECT_EQ(a.timestampUnix, TimePoint{});
  EXPECT_EQ(a.details, "");

  const BackendError& b = *backend.tryGet<BackendError>();
  EXPECT_EQ(b.severity, LogLevel::kError);
  EXPECT_EQ(b.timestampUnix, TimePoint{});
  EXPECT_EQ(b.httpStatusCode, HttpStatusCode::kInvalid);
  EXPECT_EQ(b.apiStatusCode, 0);
  EXPECT_EQ(b.details, "");
  // Absent, which is different from a dictionary without entries.
  EXPECT_FALSE(b.errors.has_value());

  const NetworkError& n = *network.tryGet<NetworkError>();
  EXPECT_EQ(n.severity, LogLevel::kError);
  EXPECT_EQ(n.statusCode, HttpStatusCode::kInvalid);
  EXPECT_EQ(n.timestampUnix, TimePoint{});
  EXPECT_EQ(n.details, "");

  EXPECT_EQ(sort.tryGet<SortPosition>()->index, 0);
}

TEST_F(ErrorRecordsTest, ConstructorsStampTheTimeAndSetTheirFields) {
  // Read before the first record is made and again after the last, so every stamp must lie between
  // the two readings.
  const TimePoint before = now();
  const AuthError auth(HttpStatusCode::kUnauthorized, "Unauthorized");
  const BackendError backend("Invalid version format");
  // Passes a std::string and, two lines on, a string_view, so that both of these overloads are
  // covered. The literal form is used in AnEmptyOptionalIsNotAnError.
  const InternalError owned(LogLevel::kFatal, std::string("Invalid application state"));
  const std::string text = "Partner not found";
  const InternalError viewed(LogLevel::kWarning, std::string_view(text));
  const NetworkError network("Couldn't connect to server");
  const VersionMismatchError version(LogLevel::kWarning, "2.1.0");
  const TimePoint after = now();

  for (const TimePoint stamp : {auth.timestampUnix, backend.timestampUnix, owned.timestampUnix,
                                viewed.timestampUnix, network.timestampUnix, version.timestampUnix}) {
    // Equality is allowed at both ends, since two readings of the clock can fall on the same tick.
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
  }
  EXPECT_EQ(auth.severity, LogLevel::kError);
  EXPECT_EQ(auth.statusCode, HttpStatusCode::kUnauthorized);
  EXPECT_EQ(auth.details, "Unauthorized");

  EXPECT_EQ(backend.severity, LogLevel::kError);
  // The message constructor sets no status, so a failure detected locally can be told from an HTTP
  // answer by kInvalid.
  EXPECT_EQ(backend.httpStatusCode, HttpStatusCode::kInvalid);
  EXPECT_EQ(backend.apiStatusCode, 0);
  EXPECT_EQ(backend.details, "Invalid version format");
  EXPECT_FALSE(backend.errors.has_value());

  EXPECT_EQ(owned.severity, LogLevel::kFatal);
  EXPECT_EQ(owned.details, "Invalid application state");
  EXPECT_EQ(owned.entity, fyrne::EntityId{0});
  EXPECT_EQ(viewed.severity, LogLevel::kWarning);
  EXPECT_EQ(viewed.details, text);

  EXPECT_EQ(network.severity, LogLevel::kError);
  EXPECT_EQ(network.statusCode, HttpStatusCode::kInvalid);
  EXPECT_EQ(network.details, "Couldn't connect to server");

  EXPECT_EQ(version.severity, LogLevel::kWarning);
  EXPECT_EQ(version.requiredVersion, "2.1.0");
}

// Takes the field from absent to present and back to absent using the type-erased functions, and
// looks at the struct itself after both changes.
TEST_F(ErrorRecordsTest, ErrorsFieldIsOptionalThroughTheTypeDatabase) {
  const fyrne::FieldInfo& errors = fyrne::TypeDb::instance().getField("common.model.BackendError.errors");
  // Ends the test when the name is not registered, before the field's function table is used.
  ASSERT_TRUE(errors.isValid());
  const fyrne::FieldFunctions& f = *errors.functions;
  fyrne::Any record(BackendError("Unreadable response"));
  EXPECT_FALSE(f.hasValue(record)) << "a record made from a message has no entries";

  fyrne::Dictionary<fyrne::Any> entries;
  entries["code"] = fyrne::Any(std::string("E42"));
  // Holds the plain dictionary, not an optional of one; the setter is what turns it into an
  // engaged optional.
  fyrne::Any present(entries);
  ASSERT_TRUE(f.setter(record, present));
  EXPECT_TRUE(f.hasValue(record));
  // Reads the record directly, which shows that the setter changed the value inside this Any and
  // not a copy.
  ASSERT_TRUE(record.tryGet<BackendError>()->errors.has_value());
  EXPECT_EQ(record.tryGet<BackendError>()->errors->size(), 1U);

  // An Any without a value clears the field: the setter succeeds and resets the optional instead
  // of refusing the input.
  fyrne::Any empty;
  ASSERT_TRUE(f.setter(record, empty));
  EXPECT_FALSE(f.hasValue(record));
  EXPECT_FALSE(record.tryGet<BackendError>()->errors.has_value());
}

// An Any made from an optional behaves like its content: an empty one counts as no record, an
// engaged one gives access to the InternalError inside.
TEST_F(ErrorRecordsTest, AnEmptyOptionalIsNotAnError) {
  const fyrne::TypeFunctions& functions = *typeInfo<InternalError>().functions;
  const fyrne::Any absent(std::optional<InternalError>{});
  const fyrne::Any engaged(std::optional<InternalError>(InternalError(LogLevel::kError, "Failed")));
  const fyrne::Any plain(InternalError(LogLevel::kError, "Failed"));
  EXPECT_FALSE(functions.hasValue(absent));
  EXPECT_EQ(absent.tryGet<InternalError>(), nullptr);
  EXPECT_TRUE(functions.hasValue(engaged));
  ASSERT_NE(engaged.tryGet<InternalError>(), nullptr);
  EXPECT_EQ(engaged.tryGet<InternalError>()->details, "Failed");
  EXPECT_TRUE(functions.hasValue(plain));
  // The type test is false for a different record type too, even though NetworkError also has
  // severity and details.
  EXPECT_FALSE(functions.hasValue(fyrne::Any(NetworkError("Failed"))));

  // A failed result carries the record as its payload, named by its registered type.
  const fyrne::Error error(fyrne::Any(NetworkError("Timeout")));
  // The message is the registered type name, not the record's own text "Timeout", which stays in
  // the payload's details.
  EXPECT_EQ(error.message(), "NetworkError");
  ASSERT_NE(error.payload().tryGet<NetworkError>(), nullptr);
  EXPECT_EQ(error.payload().tryGet<InternalError>(), nullptr);
}

}  // namespace
}  // namespace qeth::common::model
