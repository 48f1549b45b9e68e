#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "fyrne/Any.h"
#include "fyrne/CoreTypes.h"
#include "fyrne/FieldFunctions.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/Result.h"
#include "fyrne/Serializer.h"
#include "fyrne/TypeDb.h"
#include "support/AudioTypesFixture.h"
#include "support/TypeDbFixture.h"

#include "cloud/model/CloudTypes.h"

namespace qeth::cloud::model::testing {

// The record a read produced; a failed read or another type fails the test and yields a default
// record.
template <typename T>
const T& held(const fyrne::Result<fyrne::Any>& read) {
  static const T fallback{};
  if (!read) {
    ADD_FAILURE() << read.error().message();
    return fallback;
  }
  const T* value = read->tryGet<T>();
  if (value == nullptr) {
    ADD_FAILURE() << "the value read is a " << read->type().fullName;
    return fallback;
  }
  return *value;
}

// The operation table of the owner's field of that name.
template <typename Owner>
const fyrne::FieldFunctions& fieldOps(std::string_view name) {
  const fyrne::FieldInfo& field = fyrne::typeInfo<Owner>().getField(name);
  EXPECT_TRUE(field.isValid()) << name;
  return *field.functions;
}

// Stands in for the cloud module class: its binding runs the cloud registration.
struct CloudModuleTag {};

// A fresh type database with the whole core registration and, unless a test asks otherwise, the
// cloud records bound as the module "cloud", then the audio records as "audio", the program's
// order.
class CloudModelTest : public fyrne::testing::TypeDbTest {
protected:
  void SetUp() override {
    TypeDbTest::SetUp();
    bindCoreModule();
    bindCloud();
    fyrne::audio::testing::bindAudioTypes(db());
  }

public:
  static void bindCoreModule() {
    db().bindModule<fyrne::testing::CoreModuleTag>("core", [](fyrne::TypeDb&) { fyrne::core::registerTypes(); });
  }
  static void bindCloud() { db().bindModule<CloudModuleTag>("cloud", &registerTypes); }

  // A body of the cloud API read as the HTTP response reader reads it: hidden data included,
  // missing keys refused.
  static fyrne::Result<fyrne::Any> readBody(std::string_view text, const fyrne::TypeInfo& type) {
    fyrne::Serializer serializer;
    serializer.hiddenFields = fyrne::Serializer::kInclude;
    return read(serializer, text, type);
  }

  // A value read as the application's data files are read: hidden data skipped, missing keys
  // accepted.
  static fyrne::Result<fyrne::Any> readDataFile(std::string_view text, const fyrne::TypeInfo& type) {
    fyrne::Serializer serializer;
    serializer.missingFields = fyrne::Serializer::kIgnore;
    return read(serializer, text, type);
  }

  static fyrne::Result<fyrne::Any> read(const fyrne::Serializer& serializer, std::string_view text,
                                        const fyrne::TypeInfo& type) {
    auto document = fyrne::Serializer::parseJson(text);
    if (!document) {
      return document.error();
    }
    return serializer.fromJson(*document, type);
  }

  // The value written as a response body is (hidden data included).
  static nlohmann::json writeBody(const fyrne::Any& value) {
    fyrne::Serializer serializer;
    serializer.hiddenFields = fyrne::Serializer::kInclude;
    auto written = serializer.toJson(value);
    EXPECT_TRUE(written) << written.error().message();
    return written ? **written : nlohmann::json();
  }

  // The value written as the application's data files are written (hidden data left out).
  static nlohmann::json writeDataFile(const fyrne::Any& value) {
    auto written = fyrne::Serializer{}.toJson(value);
    EXPECT_TRUE(written) << written.error().message();
    return written ? **written : nlohmann::json();
  }

  // A damaged copy of a test data document: at the object `at`, the member `key` set to the JSON
  // text `value`, or erased when `value` is empty.
  static std::string damaged(std::string_view file, const nlohmann::json::json_pointer& at, std::string_view key,
                             std::string_view value) {
    nlohmann::json document = nlohmann::json::parse(testData(file));
    if (value.empty()) {
      document[at].erase(std::string(key));
    } else {
      document[at][std::string(key)] = nlohmann::json::parse(value);
    }
    return document.dump();
  }

  // The read failed: with exactly `error` when it begins with "Failed", else with a message that
  // contains it.
  static void expectReadRefused(const fyrne::Result<fyrne::Any>& read, std::string_view error) {
    ASSERT_FALSE(read) << "read as a " << read->type().fullName;
    if (error.starts_with("Failed")) {
      EXPECT_EQ(read.error().message(), error);
    } else {
      EXPECT_NE(read.error().message().find(error), std::string::npos) << read.error().message();
    }
  }

  // A file of the test data folder, as text.
  static std::string testData(std::string_view name) {
    const std::string path = std::string(FYRNE_SOURCE_DIR) + "/doravin/src/cloud/model/tests/data/" + std::string(name);
    std::ifstream stream(path, std::ios::binary);
    EXPECT_TRUE(stream) << "missing test data file " << name;
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
  }
};

}  // namespace qeth::cloud::model::testing
