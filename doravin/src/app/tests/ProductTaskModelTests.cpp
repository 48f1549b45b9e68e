#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/model/ExtractionProtocol.h"
#include "app/model/FileConflictResolutionData.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductInstallData.h"
#include "app/model/ProductTask.h"
#include "app/model/ProductTaskCreationProgress.h"
#include "app/model/ProductTaskError.h"
#include "app/model/ProductTaskPreparationResult.h"
#include "fyrne/Any.h"
#include "fyrne/Serializer.h"
#include "fyrne/StringId.h"
#include "support/AppTypesFixture.h"

namespace qeth::app {
namespace {

using namespace model;
using fyrne::Any;
using fyrne::typeInfo;

class ProductTaskModelTest : public testing::AppTypesTest {
protected:
  template <typename T>
  static const fyrne::FieldFunctions& ops(std::string_view name) {
    const fyrne::FieldInfo& found = typeInfo<T>().getField(name);
    EXPECT_TRUE(found.isValid()) << name;
    return *found.functions;
  }

  // Through JSON, then through BSON (encoding 0) and back.
  template <typename T>
  static T roundTrip(const T& record) {
    const fyrne::Serializer serializer;
    auto written = serializer.toJson(Any(record));
    EXPECT_TRUE(written);
    auto encoded = fyrne::Serializer::encodeBinary(*written, 0);
    EXPECT_TRUE(encoded);
    auto decoded = fyrne::Serializer::decodeBinary(*encoded, 0);
    EXPECT_TRUE(decoded);
    auto read = serializer.fromJson(*decoded, typeInfo<T>());
    EXPECT_TRUE(read) << read.error().message();
    const T* result = read->template tryGet<T>();
    return result != nullptr ? *result : T{};
  }

  static LocalProductVariant strings(std::optional<std::string> variantName) {
    LocalProductVariant local;
    local.variantId = 1234;
    local.variant.productName = "Strings";
    local.variant.variantName = std::move(variantName);
    return local;
  }
};

TEST_F(ProductTaskModelTest, ProtocolFileNames) {
  EXPECT_EQ(makeExtractionProtocolFileName(1234, 987, false), "1234_987.protocol");
  EXPECT_EQ(makeExtractionProtocolFileName(1234, 987, true), "1234_987.temp.protocol");
  EXPECT_EQ(makeExtractionProtocolFileName(-5, 7, false), "-5_7.protocol");
}

TEST_F(ProductTaskModelTest, ExtractionProtocolSurvivesJsonAndBson) {
  ExtractionProtocol protocol;
  protocol.date = fyrne::TimePoint{std::chrono::nanoseconds{1'700'000'000'123'456'789LL}};
  protocol.partnerId = (1LL << 62) + 1;
  protocol.variantId = (1LL << 62) + 3;
  protocol.versionId = (1LL << 62) - 7;
  protocol.packageId = 987;
  protocol.archiveFileName = "987_3221225472_4000000000.zip";
  protocol.archiveFileSize = fyrne::ByteSize{3221225472ULL};
  protocol.archiveRootPath = fyrne::Path("/");
  protocol.destPath = fyrne::Path("/home/user/Content/Strings");
  protocol.filePaths = {{fyrne::Path("Samples/a.wav"), 1000}, {fyrne::Path("Samples/b.wav"), 0}};
  protocol.dirPaths = {{fyrne::Path("Samples"), 0}, {fyrne::Path("Presets"), 0}};

  const ExtractionProtocol read = roundTrip(protocol);
  // Documents hold whole seconds: the fraction is dropped.
  EXPECT_EQ(read.date, fyrne::TimePoint{std::chrono::nanoseconds{1'700'000'000'000'000'000LL}});
  EXPECT_EQ(read.partnerId, protocol.partnerId);
  EXPECT_EQ(read.variantId, protocol.variantId);
  EXPECT_EQ(read.versionId, protocol.versionId);
  EXPECT_EQ(read.packageId, protocol.packageId);
  EXPECT_EQ(read.archiveFileName, protocol.archiveFileName);
  EXPECT_EQ(read.archiveFileSize, protocol.archiveFileSize);
  EXPECT_EQ(read.archiveRootPath, protocol.archiveRootPath);
  EXPECT_EQ(read.destPath, protocol.destPath);
  auto sameItems = [](const fyrne::Array<ExtractionProtocolItem>& a, const fyrne::Array<ExtractionProtocolItem>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].path, b[i].path);
      EXPECT_EQ(a[i].size, b[i].size);
    }
  };
  sameItems(read.filePaths, protocol.filePaths);
  sameItems(read.dirPaths, protocol.dirPaths);

  const ExtractionProtocolItem item{fyrne::Path("Samples/a.wav"), 1000};
  EXPECT_EQ(typeInfo<ExtractionProtocolItem>().functions->hash(Any(item)), fyrne::Path("Samples/a.wav").hash());

  Any owner = Any(ExtractionProtocol{});
  Any list = Any(protocol.filePaths);
  ASSERT_TRUE(ops<ExtractionProtocol>("filePaths").setter(owner, list));
  EXPECT_EQ(owner.tryGet<ExtractionProtocol>()->filePaths.size(), 2U);
  EXPECT_TRUE(list.tryGet<fyrne::Array<ExtractionProtocolItem>>()->empty());
}

TEST_F(ProductTaskModelTest, LocalProductVariantDerivedFields) {
  struct Case {
    std::optional<std::string> variantName;
    const char* combined;
  };
  const Case cases[] = {{"Legato", "Strings - Legato"}, {std::nullopt, "Strings"}, {"", "Strings - "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.combined);
    EXPECT_TRUE(ops<LocalProductVariant>("combinedName").getter(Any(strings(c.variantName))).equals(Any(c.combined)));
  }
  EXPECT_TRUE(ops<LocalProductVariant>("brandName").getter(Any(strings("Legato"))).equals(Any(std::string())));

  LocalProductVariant local = strings("Legato");
  const fyrne::FieldFunctions& has = ops<LocalProductVariant>("hasExtractionProtocols");
  EXPECT_TRUE(has.getter(Any(local)).equals(Any(false)));
  local.extractionProtocolFileNames["20"] = "1234_20.protocol";
  EXPECT_TRUE(has.getter(Any(local)).equals(Any(true)));
  local.extractionProtocolFileNames["3"] = "1234_3.protocol";
  local.extractionProtocolFileNames["100"] = "1234_100.protocol";
  local.extractionProtocolFileNames["3"] = "1234_3.temp.protocol";
  std::vector<std::string> keys;
  for (const auto& entry : local.extractionProtocolFileNames) {
    keys.push_back(entry.key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"100", "20", "3"}));

  const Any elsewhere = has.getter(Any(ProductTask{}));
  EXPECT_TRUE(elsewhere.empty());
  EXPECT_FALSE(elsewhere.type().isValid());

  const fyrne::FieldFunctions& names = ops<LocalProductVariant>("extractionProtocolFileNames");
  Any owner = Any(strings("Legato"));
  Any text = Any(std::string("1234_3.protocol"));
  EXPECT_FALSE(names.setter(owner, text));
  Any dictionary = Any(local.extractionProtocolFileNames);
  ASSERT_TRUE(names.setter(owner, dictionary));
  EXPECT_EQ(owner.tryGet<LocalProductVariant>()->extractionProtocolFileNames.size(), 3U);
  EXPECT_TRUE(dictionary.tryGet<fyrne::Dictionary<std::string>>()->empty());
}

TEST_F(ProductTaskModelTest, LocalProductVariantWritesDerivedFieldsAndIgnoresThemOnRead) {
  LocalProductVariant local = strings("Legato");
  local.variant.brandName = "Brand";
  const fyrne::Serializer serializer;
  auto written = serializer.toJson(Any(local));
  ASSERT_TRUE(written) << written.error().message();
  EXPECT_EQ((**written)["combinedName"], "Strings - Legato");
  EXPECT_EQ((**written)["brandName"], "Brand");
  EXPECT_EQ((**written)["hasExtractionProtocols"], false);

  (**written)["combinedName"] = "Other";
  (**written)["hasExtractionProtocols"] = true;
  auto read = serializer.fromJson(*written, typeInfo<LocalProductVariant>());
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(read->tryGet<LocalProductVariant>()->combinedName(), "Strings - Legato");
  EXPECT_FALSE(read->tryGet<LocalProductVariant>()->hasExtractionProtocols());
}

TEST_F(ProductTaskModelTest, PreviousLocalProductVariant) {
  const fyrne::FieldFunctions& previous = ops<ProductInstallData>("previousLocalProductVariant");
  LocalProductVariant local = strings("Legato");
  local.extractionProtocolFileNames["987"] = "1234_987.protocol";

  Any owner = Any(ProductInstallData{});
  Any given = Any(local);
  ASSERT_TRUE(previous.setter(owner, given));
  EXPECT_TRUE(previous.hasValue(owner));
  ASSERT_NE(given.tryGet<LocalProductVariant>(), nullptr);
  EXPECT_EQ(given.tryGet<LocalProductVariant>()->extractionProtocolFileNames.size(), 1U);

  const ProductInstallData copy = *owner.tryGet<ProductInstallData>();
  EXPECT_EQ(copy.previousLocalProductVariant->extractionProtocolFileNames.find("987")->value, "1234_987.protocol");
  EXPECT_EQ(roundTrip(copy).previousLocalProductVariant->extractionProtocolFileNames.size(), 1U);

  Any nothing;
  ASSERT_TRUE(previous.setter(owner, nothing));
  EXPECT_FALSE(previous.hasValue(owner));
  const fyrne::Serializer serializer;
  auto written = serializer.toJson(owner);
  ASSERT_TRUE(written);
  EXPECT_FALSE((*written)->contains("previousLocalProductVariant"));
  EXPECT_TRUE((*written)->contains("versionStr"));
}

TEST_F(ProductTaskModelTest, ProductTaskDefaultsAndEnums) {
  const Any made = typeInfo<ProductTask>().functions->factory();
  const ProductTask* task = made.tryGet<ProductTask>();
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(task->kind, ProductTaskKind::kUnknown);
  EXPECT_EQ(task->stage, ProductTaskStage::kProcess);
  EXPECT_EQ(task->phase, ProductTaskPhase::kPending);
  EXPECT_EQ(task->existingFilesPolicy, ExistingFilesPolicy::kStop);
  EXPECT_EQ(task->startTime.time_since_epoch().count(), 0);
  EXPECT_FALSE(task->installPath.valid());
  EXPECT_EQ(task->downloadBps, fyrne::ByteSize{});
  EXPECT_EQ(task->downloadProgress, 0.0F);

  auto label = [](const fyrne::TypeInfo& type, std::uint32_t value) {
    const std::optional<Any> text = type.meta->findChild(value).get(fyrne::hashStringId("value_label"));
    return text ? text->tryConvert<std::string>() : std::nullopt;
  };
  EXPECT_EQ(label(typeInfo<ProductTaskPhase>(), 1), std::optional<std::string>("Paused"));
  EXPECT_EQ(label(typeInfo<ProductTaskKind>(), 0), std::optional<std::string>(""));

  struct Case {
    const char* text;
    std::optional<ProductTaskPhase> phase;
  };
  const Case cases[] = {{"kSuspended", ProductTaskPhase::kSuspended}, {"Suspended", ProductTaskPhase::kSuspended},
                        {"suspended", ProductTaskPhase::kSuspended},  {"SUSPENDED", ProductTaskPhase::kSuspended},
                        {"1", ProductTaskPhase::kSuspended},          {"  1", ProductTaskPhase::kSuspended},
                        {"Paused", std::nullopt},                     {"5", std::nullopt},
                        {"-1", std::nullopt},                         {"", std::nullopt},
                        {"KSUSPENDED", std::nullopt},                 {"kCleanup", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Any(std::string(c.text)).tryConvert<ProductTaskPhase>(), c.phase);
  }
  EXPECT_EQ(Any(static_cast<ProductTaskPhase>(7)).tryConvert<std::string>(), "7");
  EXPECT_EQ(Any(2).tryConvert<ProductTaskKind>(), ProductTaskKind::kUpdate);
  EXPECT_EQ(Any(3).tryConvert<ProductTaskKind>(), std::nullopt);
  EXPECT_EQ(Any(-1).tryConvert<ProductTaskKind>(), std::nullopt);
  EXPECT_EQ(Any(4294967298ULL).tryConvert<ProductTaskKind>(), std::nullopt);

  Any owner = Any(ProductTask{});
  Any three = Any(3U);
  EXPECT_FALSE(ops<ProductTask>("kind").setter(owner, three));
  EXPECT_EQ(owner.tryGet<ProductTask>()->kind, ProductTaskKind::kUnknown);

  ProductTask positive;
  positive.downloadProgress = 0.0F;
  ProductTask negative;
  negative.downloadProgress = -0.0F;
  const fyrne::FieldFunctions& progress = ops<ProductTask>("downloadProgress");
  EXPECT_EQ(progress.hash(Any(positive)), progress.hash(Any(negative)));
}

TEST_F(ProductTaskModelTest, ErrorLogText) {
  auto withIssues = [](std::vector<ProductTaskIssue> issues) {
    ProductTaskError error;
    error.issues.assign(issues.begin(), issues.end());
    return error;
  };
  struct Case {
    const char* name;
    ProductTaskError error;
    const char* text;
  };
  std::vector<Case> cases;
  cases.push_back({"default", ProductTaskError{}, "Issues: "});
  {
    ProductTaskError e = withIssues({ProductTaskIssue::kInsufficientContentSpace});
    e.availableContentSpace = fyrne::ByteSize{1610612736ULL};
    e.requiredContentSpace = fyrne::ByteSize{3221225472ULL};
    cases.push_back({"content", e, "Issues: kInsufficientContentSpace - Content: 1.5 GiB of 3 GiB"});
    e.availableContentSpace = e.requiredContentSpace;
    cases.push_back({"content equal", e, "Issues: kInsufficientContentSpace - Content: 3 GiB of 3 GiB"});
    e.availableContentSpace = fyrne::ByteSize{3221225473ULL};
    cases.push_back({"content enough", e, "Issues: kInsufficientContentSpace"});
  }
  cases.push_back({"two issues",
                   withIssues({ProductTaskIssue::kInvalidTempPath, ProductTaskIssue::kInsufficientContentSpace}),
                   "Issues: kInvalidTempPath, kInsufficientContentSpace"});
  {
    ProductTaskError e = withIssues({ProductTaskIssue::kInsufficientTempSpace});
    e.availableTempSpace = fyrne::ByteSize{512ULL};
    e.requiredTempSpace = fyrne::ByteSize{1048576ULL};
    cases.push_back({"temp", e, "Issues: kInsufficientTempSpace - Temp: 512 B of 1 MiB"});
  }
  {
    ProductTaskError e = withIssues({ProductTaskIssue::kDownloadFailed});
    e.relatedStatusCode = fyrne::net::HttpStatusCode::kNotFound;
    e.relatedUrl = std::string(57, 'u');
    cases.push_back({"status and url", e, "Issues: kDownloadFailed - Status: 404 - URL len: 57"});
    e.relatedStatusCode = fyrne::net::HttpStatusCode::kInvalid;
    e.relatedUrl = "";
    e.requestErrorDetails = "";
    cases.push_back({"empty url and details", e, "Issues: kDownloadFailed - Request: \"\" - URL len: 0"});
  }
  {
    ProductTaskError e = withIssues({ProductTaskIssue::kDestinationFileConflict});
    e.relatedPath = fyrne::Path("/home/user/Content/a.wav");
    cases.push_back({"file", e, "Issues: kDestinationFileConflict - File: \"a.wav\""});
    e.relatedPath = fyrne::Path("/");
    cases.push_back({"root", e, "Issues: kDestinationFileConflict - File: \"\""});
    e.relatedPath = fyrne::Path();
    cases.push_back({"invalid", e, "Issues: kDestinationFileConflict"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(formatProductTaskError(c.error), c.text);
  }
}

TEST_F(ProductTaskModelTest, IssueTexts) {
  EXPECT_EQ(Any(static_cast<ProductTaskIssue>(33)).tryConvert<std::string>(), "33");
  EXPECT_EQ(Any(std::string("33")).tryConvert<ProductTaskIssue>(), std::nullopt);
  EXPECT_EQ(Any(std::string("32")).tryConvert<ProductTaskIssue>(), ProductTaskIssue::kMissingDirectory);
  EXPECT_EQ(fmt::format("{:>22}", ProductTaskIssue::kMissingFile), "          kMissingFile");
  EXPECT_EQ(fmt::format("[{}]", static_cast<ProductTaskIssue>(33)), "[]");

  Any owner = Any(ProductTaskError{});
  Any plain = Any(1024ULL);
  EXPECT_FALSE(ops<ProductTaskError>("requiredContentSpace").setter(owner, plain));

  // Only numbers that name a status are stored; gaps and numbers past the last are refused.
  const fyrne::FieldFunctions& status = ops<ProductTaskError>("relatedStatusCode");
  Any notFound = Any(404U);
  ASSERT_TRUE(status.setter(owner, notFound));
  for (unsigned int number : {150U, 600U}) {
    SCOPED_TRACE(number);
    Any refused = Any(number);
    EXPECT_FALSE(status.setter(owner, refused));
    EXPECT_EQ(owner.tryGet<ProductTaskError>()->relatedStatusCode, fyrne::net::HttpStatusCode::kNotFound);
  }
}

TEST_F(ProductTaskModelTest, PerFileDecisions) {
  FileConflictResolutionData data;
  data.perFilePolicy["/c/b.wav"] = ExistingFilesPolicy::kSkip;
  data.perFilePolicy["/c/B.wav"] = ExistingFilesPolicy::kSkip;
  data.perFilePolicy["/c/b.wav"] = ExistingFilesPolicy::kOverwrite;
  data.perFilePolicy["/c/a.wav"] = ExistingFilesPolicy::kStop;
  std::vector<std::string> keys;
  for (const auto& entry : data.perFilePolicy) {
    keys.push_back(entry.key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"/c/B.wav", "/c/a.wav", "/c/b.wav"}));
  EXPECT_EQ(data.perFilePolicy.find("/c/b.wav")->value, ExistingFilesPolicy::kOverwrite);

  fyrne::Dictionary<Any> generic;
  generic["/a"] = Any(std::string("kSkip"));
  generic["/b"] = Any(std::string("Overwrite"));
  generic["/c"] = Any(1);
  const auto typed = Any(generic).tryConvert<fyrne::Dictionary<ExistingFilesPolicy>>();
  ASSERT_TRUE(typed.has_value());
  EXPECT_EQ(typed->find("/a")->value, ExistingFilesPolicy::kSkip);
  EXPECT_EQ(typed->find("/b")->value, ExistingFilesPolicy::kOverwrite);
  EXPECT_EQ(typed->find("/c")->value, ExistingFilesPolicy::kOverwrite);
  generic["/d"] = Any(std::string("Paused"));
  EXPECT_FALSE(Any(generic).tryConvert<fyrne::Dictionary<ExistingFilesPolicy>>().has_value());
}

TEST_F(ProductTaskModelTest, PreparationResultAndCreationProgress) {
  const fyrne::FieldFunctions& kind = ops<ProductTaskPreparationResult>("errorKind");
  Any owner = Any(ProductTaskPreparationResult{});
  Any two = Any(2U);
  ASSERT_TRUE(kind.setter(owner, two));
  EXPECT_EQ(owner.tryGet<ProductTaskPreparationResult>()->errorKind, ProductTaskErrorKind::kNetworkError);
  Any signedTwo = Any(2);
  EXPECT_FALSE(kind.setter(owner, signedTwo));

  ProductTaskPreparationResult first;
  first.issues = {ProductTaskIssue::kInvalidTempPath, ProductTaskIssue::kInsufficientTempSpace};
  ProductTaskPreparationResult second;
  second.issues = {ProductTaskIssue::kInsufficientTempSpace, ProductTaskIssue::kInvalidTempPath};
  EXPECT_FALSE(ops<ProductTaskPreparationResult>("issues").equals(Any(first), Any(second)));

  Any progress = Any(ProductTaskCreationProgress{});
  Any fraction = Any(1.5F);
  EXPECT_FALSE(ops<ProductTaskCreationProgress>("totalItemCount").setter(progress, fraction));
  EXPECT_EQ(progress.tryGet<ProductTaskCreationProgress>()->totalItemCount, 0);
}

}  // namespace
}  // namespace qeth::app
