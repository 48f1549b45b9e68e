/*
 * Feeds JSON bodies to the cloud records through readBody(), checks the fields of the record that
 * held() takes out of the result, and in the larger cases writes the record back with writeBody()
 * to compare it with the input. That comparison is between parsed JSON documents, so key order and
 * spacing do not count. Builders such as downloadWithSize(), pageWith() and fileWithType() make
 * bodies that differ in one value, and the tables of Hostile cases go through expectRefused(). The
 * last two tests drive the serializer directly, for the backup form of the telemetry items and for
 * deep nesting.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fyrne/Any.h"
#include "fyrne/Array.h"
#include "fyrne/BinaryFormat.h"
#include "fyrne/Dictionary.h"
#include "fyrne/Path.h"
#include "fyrne/Serializer.h"
#include "fyrne/TypeDb.h"
#include "support/CloudModelFixture.h"

#include "cloud/model/Package.h"
#include "cloud/model/QvConnectInfo.h"
#include "cloud/model/QvDownload.h"
#include "cloud/model/QvPackageFile.h"
#include "cloud/model/QvPackagesWithPagination.h"
#include "cloud/model/TelemetryLogItem.h"
#include "cloud/model/TelemetryMetricItem.h"

namespace qeth::cloud::model {
namespace {

using fyrne::Any;
using fyrne::Array;
using fyrne::Dictionary;
using fyrne::TypeInfo;
using fyrne::typeInfo;
using nlohmann::json;
using testing::CloudModelTest;
using testing::held;

using CloudRecordsJsonTests = CloudModelTest;

TEST_F(CloudRecordsJsonTests, DownloadAndConnectBodies) {
  const std::string downloadText = testData("download.json");
  const auto download = readBody(downloadText, typeInfo<QvDownload>());
  const QvDownload& d = held<QvDownload>(download);
  EXPECT_EQ(d.url, "https://cdn.example.test/packages/17/download?token=Zm9v");
  // 9007199254740993 is 2^53 + 1, which a double cannot hold. A reader that went through floating
  // point would give 9007199254740992 and fail here.
  EXPECT_EQ(d.size, 9007199254740993LL);
  EXPECT_EQ(d.checksum, "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
  EXPECT_EQ(writeBody(*download), json::parse(downloadText));

  const std::string connectText = testData("connect.json");
  const auto connect = readBody(connectText, typeInfo<QvConnectInfo>());
  EXPECT_EQ(held<QvConnectInfo>(connect).state, "c2Vzc2lvbi0xMjM0NTY3ODk");
  EXPECT_EQ(writeBody(*connect), json::parse(connectText));
}

TEST_F(CloudRecordsJsonTests, PackagePage) {
  const std::string text = testData("packages.json");
  const auto page = readBody(text, typeInfo<QvPackagesWithPagination>());
  const QvPackagesWithPagination& p = held<QvPackagesWithPagination>(page);
  // ASSERT instead of EXPECT, because the lines below index items[0] and items[1] and would run
  // past the end of a shorter array.
  ASSERT_EQ(p.items.size(), 2U);
  EXPECT_EQ(p.items[0].id, 17);
  EXPECT_EQ(p.items[0].size, 536870912);
  EXPECT_EQ(p.items[0].extractedSize, 1073741824);
  EXPECT_EQ(p.items[0].fileMaxPathLength, 143);
  EXPECT_EQ(p.items[0].fileDirectoryMaxPathLength, 97);
  EXPECT_EQ(p.items[1].id, 18);
  EXPECT_EQ(p.items[1].size, 4096);
  // Optional members without a value read as nullopt, not as 0, so an absent length can be told
  // from a length of 0.
  EXPECT_FALSE(p.items[1].extractedSize.has_value());
  EXPECT_FALSE(p.items[1].fileMaxPathLength.has_value());
  EXPECT_FALSE(p.items[1].fileDirectoryMaxPathLength.has_value());
  EXPECT_EQ(p.pageIndex, 0);
  EXPECT_EQ(p.totalPages, 1);
  EXPECT_EQ(p.totalCount, 2);
  EXPECT_FALSE(p.hasPreviousPage);
  EXPECT_FALSE(p.hasNextPage);
  EXPECT_EQ(writeBody(*page), json::parse(text));
}

TEST_F(CloudRecordsJsonTests, PackageFileList) {
  const std::string text = testData("files.json");
  const auto list = readBody(text, typeInfo<Array<QvPackageFile>>());
  const auto& files = held<Array<QvPackageFile>>(list);
  // The loop below uses the index of a file for expected[] as well, so another count must end the
  // test here.
  ASSERT_EQ(files.size(), 5U);
  // One row for each entry of files.json, in the same order. A size of 0 and a missing size are
  // different results, and the last three file rows set size and checksum independently: both,
  // size alone, checksum alone.
  struct Expected {
    std::string_view path;
    QvPackageFileType type;
    std::optional<long long> size;
    std::optional<std::string> checksum;
  };
  const Expected expected[] = {
      {"Strings Library", QvPackageFileType::kDirectory, std::nullopt, std::nullopt},
      {"Strings Library/Samples/Cello C3.wav", QvPackageFileType::kFile, 1048576, "d41d8cd98f00b204e9800998ecf8427e"},
      {"Strings Library/Read me.pdf", QvPackageFileType::kFile, 0, std::nullopt},
      {"Strings Library/Presets", QvPackageFileType::kDirectory, std::nullopt, std::nullopt},
      {"Strings Library/Presets/Warm.preset", QvPackageFileType::kFile, std::nullopt,
       "0cc175b9c0f1b6a831c399e269772661"},
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(expected[i].path);
    EXPECT_TRUE(files[i].path.valid());
    EXPECT_EQ(files[i].path.text(), expected[i].path);
    EXPECT_EQ(files[i].type, expected[i].type);
    EXPECT_EQ(files[i].size, expected[i].size);
    EXPECT_EQ(files[i].checksum, expected[i].checksum);
  }

  // Written back, the one-digit types come out as names.
  json document = json::parse(text);
  // Entries 3 and 4 are patched because reading takes digits and names alike while writing gives
  // names. The rest of the document must come back as it was read.
  document[3]["type"] = "D";
  document[4]["type"] = "F";
  EXPECT_EQ(writeBody(*list), document);
}

TEST_F(CloudRecordsJsonTests, MissingAndExtraKeys) {
  // A required member that is missing fails the whole read, even though the other two are good.
  // The message carries the full name of the field.
  const auto noChecksum = readBody(R"({"url": "https://cdn.example.test/a", "size": 1})", typeInfo<QvDownload>());
  ASSERT_FALSE(noChecksum);
  EXPECT_EQ(noChecksum.error().message(), R"(Non-optional field "cloud.model.QvDownload.checksum" is missing)");

  // The first element is complete and the second lacks its path. One bad element fails the whole
  // array, and the message names the field of the element type, not the index.
  const auto noPath = readBody(R"([{"path": "a", "type": "F"}, {"type": "F"}])", typeInfo<Array<QvPackageFile>>());
  ASSERT_FALSE(noPath);
  EXPECT_EQ(noPath.error().message(), R"(Non-optional field "cloud.model.QvPackageFile.path" is missing)");

  // Unknown keys are skipped together with their contents. The nested "url": 5 would be an error
  // as a member of QvDownload, but inside the unknown "mirror" it neither fails the read nor
  // replaces "u".
  const auto extra = readBody(R"({"url": "u", "size": 3, "checksum": "c", "mirror": {"url": 5}, "expires": null})",
                              typeInfo<QvDownload>());
  const QvDownload& d = held<QvDownload>(extra);
  EXPECT_EQ(d.url, "u");
  EXPECT_EQ(d.size, 3);
  EXPECT_EQ(d.checksum, "c");

  // The application's data files never hold the cloud API's own records.
  const auto asDataFile = readDataFile(testData("download.json"), typeInfo<QvDownload>());
  // The read succeeds with an empty Any instead of failing. The streamed message is evaluated only
  // when the assertion fails, so error() is not called on a good result.
  ASSERT_TRUE(asDataFile) << asDataFile.error().message();
  EXPECT_TRUE(asDataFile->empty());
}

// The record keeps whatever path text the server sent; an unusable one is an invalid path, which
// the code that joins it to a folder refuses.
TEST_F(CloudRecordsJsonTests, UnusablePathsReadAsInvalidPaths) {
  // Each text is complete JSON with its own quotes, so the format string adds none. The three
  // cases are a null, a path that climbs out of its folder and a path with an embedded NUL. None
  // of them fails the read, unlike a null for the url of a QvDownload.
  for (std::string_view path : {"null", R"("a/../../b")", R"("a\u0000b")"}) {
    SCOPED_TRACE(path);
    const auto read = readBody(fmt::format(R"({{"path": {}, "type": "F"}})", path), typeInfo<QvPackageFile>());
    EXPECT_FALSE(held<QvPackageFile>(read).path.valid());
  }
}

// The size goes in as raw JSON text, so a caller can pass tokens such as 2.0, true or 1e30 that a
// C++ integer parameter could not carry. The doubled braces are how fmt writes a literal brace.
std::string downloadWithSize(std::string_view size) {
  return fmt::format(R"({{"url": "https://cdn.example.test/a", "size": {}, "checksum": "c"}})", size);
}
// A package page whose member `key` holds the JSON text `value`; the others hold valid values.
std::string pageWith(std::string_view key, std::string_view value) {
  // The values are JSON text too, so a caller that wants a string has to pass its quotes. `key`
  // must be one of these six names; with another name the result is simply the valid page.
  const std::pair<std::string_view, std::string_view> members[] = {
      {"items", "[]"},     {"pageIndex", "0"},           {"totalPages", "1"},
      {"totalCount", "0"}, {"hasPreviousPage", "false"}, {"hasNextPage", "false"},
  };
  std::string body;
  // The first member opens the object and later ones are set off by a comma. pageWith("pageIndex",
  // "5") gives {"items": [], "pageIndex": 5, "totalPages": 1, and so on.
  for (const auto& [name, fallback] : members) {
    body += fmt::format(R"({}"{}": {})", body.empty() ? "{" : ", ", name, name == key ? value : fallback);
  }
  return body + "}";
}
// `type` is raw JSON text: "1" with quotes in it gives a JSON string, and without them a JSON
// number. The tests below depend on that difference.
std::string fileWithType(std::string_view type) { return fmt::format(R"({{"path": "a", "type": {}}})", type); }

// One body that must not be read. The type is kept as a pointer to the typeInfo() function, so the
// type is looked up when the case runs and not when the table is built. The body is an owned
// string because most cases build it at run time.
struct Hostile {
  std::string what;
  const TypeInfo& (*type)();
  std::string body;
  std::string_view errorPart;  // what the error names; empty when only the failure matters
};

// A failed ASSERT returns from this function alone, so the calling loop still goes on to the
// remaining cases. An empty errorPart is found at position 0 of whatever the message is, which
// leaves the refusal itself as the check.
void expectRefused(const Hostile& c) {
  SCOPED_TRACE(c.what);
  const auto read = CloudModelTest::readBody(c.body, c.type());
  ASSERT_FALSE(read) << "read as a " << read->type().fullName;
  EXPECT_NE(read.error().message().find(c.errorPart), std::string_view::npos) << read.error().message();
}

// Bodies that must fail as a whole, without a value, and without bringing the process down.
TEST_F(CloudRecordsJsonTests, HostileBodiesAreRefused) {
  // 400,000 characters, nested far beyond the limit of 1,000 levels. A reader that recursed once
  // per level without a limit could exhaust the stack here.
  const std::string deepArrays = std::string(200000, '[') + std::string(200000, ']');
  const Hostile cases[] = {
      {"type \"f\"", &typeInfo<QvPackageFile>, fileWithType(R"("f")"), ""},
      {"type \"File\"", &typeInfo<QvPackageFile>, fileWithType(R"("File")"), ""},
      {"type 2", &typeInfo<QvPackageFile>, fileWithType("2"), ""},
      {"type -1", &typeInfo<QvPackageFile>, fileWithType("-1"), ""},
      {"type 1.0", &typeInfo<QvPackageFile>, fileWithType("1.0"), ""},
      {"type true", &typeInfo<QvPackageFile>, fileWithType("true"), ""},
      {"items {}", &typeInfo<QvPackagesWithPagination>, pageWith("items", "{}"), ""},
      {"items null", &typeInfo<QvPackagesWithPagination>, pageWith("items", "null"), ""},
      {"byte 0xFF in a text", &typeInfo<QvDownload>, "{\"url\": \"\xFF\", \"size\": 1, \"checksum\": \"c\"}",
       "parse error"},
      {"lone surrogate", &typeInfo<QvDownload>, R"({"url": "\ud800", "size": 1, "checksum": "c"})", "parse error"},
      {"200000 nested arrays at items", &typeInfo<QvPackagesWithPagination>, pageWith("items", deepArrays), ""},
  };
  for (const Hostile& c : cases) {
    expectRefused(c);
  }
}

TEST_F(CloudRecordsJsonTests, FileTypesAsTextAndNumber) {
  // A type given as text may also be a number. A leading space is accepted and characters after
  // the number are ignored, so " 1" and "1x" both read as 1, which is kDirectory.
  for (std::string_view type : {R"("D")", R"("1")", R"(" 1")", R"("1x")", "1"}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(held<QvPackageFile>(readBody(fileWithType(type), typeInfo<QvPackageFile>())).type,
              QvPackageFileType::kDirectory);
  }
  for (std::string_view type : {R"("F")", R"("0")", "0"}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(held<QvPackageFile>(readBody(fileWithType(type), typeInfo<QvPackageFile>())).type,
              QvPackageFileType::kFile);
  }
}

// Documents nest at most 1,000 levels deep: a deeper body is refused as a whole, even where the
// deep part is a key the record does not know.
TEST_F(CloudRecordsJsonTests, DeeplyNestedBodyIsRefused) {
  std::string nested;
  for (int i = 0; i < 100000; ++i) {
    nested += R"({"a":)";
  }
  nested += "0" + std::string(100000, '}');
  // The size and the other members are valid, so the nesting is the one reason left for a refusal.
  std::string body = downloadWithSize("7");
  // Position 1 is just behind the opening brace, which makes "extra" the first member, ahead of
  // the ones the record knows.
  body.insert(1, "\"extra\": " + nested + ", ");
  const auto read = readBody(body, typeInfo<QvDownload>());
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message(), "Nesting deeper than 1000 levels");
}

// Numbers the serializer must refuse rather than wrap, cut or round, and values that are no record
// where a record is expected. Each names the innermost field it failed at.
TEST_F(CloudRecordsJsonTests, StrictNumbersAndRecordsAreRefused) {
  // The values sit on the edges of the integer types. 2^63 is one more than a signed 64-bit
  // integer holds, and 2^64-1 would wrap to -1. Cut to 32 bits, 2^32 would become a plausible page
  // 0 and 2^32+1 would become 1, a valid directory type. 2.0 is refused although it is whole,
  // because it is written as a floating-point number. With [5] no field of Package is reached, so
  // the error names items.
  const Hostile cases[] = {
      {"size 2^64-1", &typeInfo<QvDownload>, downloadWithSize("18446744073709551615"), "cloud.model.QvDownload.size"},
      {"size 2^63", &typeInfo<QvDownload>, downloadWithSize("9223372036854775808"), "cloud.model.QvDownload.size"},
      {"size 1e30", &typeInfo<QvDownload>, downloadWithSize("1e30"), "cloud.model.QvDownload.size"},
      {"size 1.5", &typeInfo<QvDownload>, downloadWithSize("1.5"), "cloud.model.QvDownload.size"},
      {"size 2.0", &typeInfo<QvDownload>, downloadWithSize("2.0"), "cloud.model.QvDownload.size"},
      {"size true", &typeInfo<QvDownload>, downloadWithSize("true"), "cloud.model.QvDownload.size"},
      {"pageIndex 2^32", &typeInfo<QvPackagesWithPagination>, pageWith("pageIndex", "4294967296"),
       "cloud.model.QvPackagesWithPagination.pageIndex"},
      {"pageIndex 2^31", &typeInfo<QvPackagesWithPagination>, pageWith("pageIndex", "2147483648"),
       "cloud.model.QvPackagesWithPagination.pageIndex"},
      {"fileMaxPathLength 2^31", &typeInfo<QvPackagesWithPagination>,
       pageWith("items", R"([{"id": 1, "size": 2, "fileMaxPathLength": 2147483648}])"),
       "cloud.model.Package.fileMaxPathLength"},
      {"type 2^32+1", &typeInfo<QvPackageFile>, fileWithType("4294967297"), "cloud.model.QvPackageFile.type"},
      {"metric value true", &typeInfo<TelemetryMetricItem>, R"({"name": "n", "value": true, "type": "counter"})",
       "cloud.model.TelemetryMetricItem.value"},
      {"url null", &typeInfo<QvDownload>, R"({"url": null, "size": 1, "checksum": "c"})", "cloud.model.QvDownload.url"},
      {"url 5", &typeInfo<QvDownload>, R"({"url": 5, "size": 1, "checksum": "c"})", "cloud.model.QvDownload.url"},
      {"items [5]", &typeInfo<QvPackagesWithPagination>, pageWith("items", "[5]"),
       "cloud.model.QvPackagesWithPagination.items: Invalid data, expected "
       "object"},
  };
  for (const Hostile& c : cases) {
    expectRefused(c);
  }
  // At the top of the body no field has been entered yet, so the message stands without a field
  // name in front.
  for (std::string_view body : {"[]", "5", R"("x")"}) {
    SCOPED_TRACE(body);
    const auto read = readBody(body, typeInfo<QvDownload>());
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message(), "Invalid data, expected object");
  }
  // JSON null at an optional member leaves it absent.
  const auto nullSize = readBody(R"({"path": "a", "type": "F", "size": null})", typeInfo<QvPackageFile>());
  EXPECT_FALSE(held<QvPackageFile>(nullSize).size.has_value());
}

TEST_F(CloudRecordsJsonTests, MetricLabelsAreWrittenOnlyWhenPresent) {
  // The initializer follows the member order name, type, value, labels, which is not the order of
  // the expected JSON. Without labels the key must be left out altogether; a "labels": null would
  // make the documents differ.
  TelemetryMetricItem metric{"quillomere_loginAndSync_total", "counter", 1.0, std::nullopt};
  EXPECT_EQ(writeBody(Any(metric)), json::parse(R"({"name": "quillomere_loginAndSync_total", "value": 1.0,
                                                     "type": "counter"})"));
  Dictionary<std::string> labels;
  labels["result"] = "ok";
  labels["trigger"] = "startup";
  metric.labels = labels;
  EXPECT_EQ(writeBody(Any(metric)), json::parse(R"({"name": "quillomere_loginAndSync_total", "value": 1.0,
                                                     "type": "counter",
                                                     "labels": {"result": "ok", "trigger": "startup"}})"));
}

// The telemetry service keeps unsent items in its backup file: the annotated document of the items,
// as MessagePack.
TEST_F(CloudRecordsJsonTests, TelemetryItemsSurviveTheBackupForm) {
  // The context mixes texts with an int, so each value has to carry its own type through the
  // backup to compare equal afterwards.
  Dictionary<Any> context;
  context["logChannel"] = Any(std::string("cloud"));
  context["buildHash"] = Any(std::string("4f2a9c1"));
  context["attempt"] = Any(3);
  // The telemetry upload names both arrays before the freeze.
  typeInfo<Array<TelemetryLogItem>>();
  typeInfo<Array<TelemetryMetricItem>>();
  // The items cover a trailing carriage return, an empty message and a missing context, and the
  // metrics below add a fraction, a negative zero and missing labels.
  const Array<TelemetryLogItem> logs{
      {"2026-12-14T14:09:13Z", "Warning", "Download resumed\r", context},
      {"2026-12-14T14:09:14Z", "Error", "", std::nullopt},
  };
  Dictionary<std::string> labels;
  labels["result"] = "failed";
  const Array<TelemetryMetricItem> metrics{
      {"quillomere_download_seconds", "histogram", 12.25, labels},
      {"quillomere_loginAndSync_total", "counter", -0.0, std::nullopt},
  };

  // Takes a value through the whole backup path: annotated JSON, MessagePack bytes, JSON again and
  // back to a value. The first step that fails returns its error, so the caller sees either the
  // restored value or the reason.
  auto roundTrip = [](const Any& value) -> fyrne::Result<Any> {
    fyrne::Serializer serializer;
    serializer.mode = fyrne::Serializer::kAnnotated;
    auto document = serializer.toJson(value);
    if (!document) {
      return document.error();
    }
    auto bytes = fyrne::Serializer::encodeBinary(*document, fyrne::BinaryFormat::kMessagePack);
    if (!bytes) {
      return bytes.error();
    }
    auto decoded = fyrne::Serializer::decodeBinary(*bytes, fyrne::BinaryFormat::kMessagePack);
    if (!decoded) {
      return decoded.error();
    }
    // No target type is given, so the type of the array has to come from the annotations in the
    // document. In plain mode there would be nothing to recover it from.
    return serializer.fromJson(*decoded, TypeInfo::invalid());
  };

  // Record equality skips the optional dictionaries, so they are compared on their own.
  auto expectSurvives = [&roundTrip]<typename Item, typename Member>(const Array<Item>& items, Member member) {
    const auto back = roundTrip(Any(items));
    const auto& read = held<Array<Item>>(back);
    ASSERT_EQ(read.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_TRUE(Any(read[i]).equals(Any(items[i])));
      EXPECT_EQ(read[i].*member, items[i].*member);
    }
  };
  expectSurvives(logs, &TelemetryLogItem::context);
  expectSurvives(metrics, &TelemetryMetricItem::labels);
}

// A log item whose context nests `depth` dictionaries, plain or in the annotated form.
std::string nestedLogItem(int depth, bool annotated) {
  // With depth 2 the plain context is {"a": {"a": 1}}. In the annotated form each step opens two
  // objects, the wrapper and its "dict", so the JSON nests about twice as deep for the same depth.
  // The plain form needs a depth of at least 1, since at 0 the context would be the bare number 1.
  std::string open;
  std::string close;
  for (int i = 0; i < depth; ++i) {
    open += annotated ? R"({"fyrne": "0.2.5", "dict": {"a": )" : R"({"a": )";
    close += annotated ? "}}" : "}";
  }
  // The type ids are taken from the running type database instead of being written out, so the
  // annotated text stays in step with the registration.
  const std::string leaf =
      annotated ? fmt::format(R"({{"p": 1, "t": {}}})", static_cast<std::uint32_t>(typeInfo<int>().id)) : "1";
  const std::string context = annotated ? R"({"a": )" + open + leaf + close + "}" : open + leaf + close;
  const std::string item = fmt::format(
      R"({{"timestamp": "t", "level": "Error", "message": "m", "context": {}{}}})", context,
      annotated ? fmt::format(R"(, "t": {}, "v": 0)", static_cast<std::uint32_t>(typeInfo<TelemetryLogItem>().id))
                : "");
  return annotated ? R"({"fyrne": "0.2.5", "any": )" + item + "}" : item;
}

// A damaged backup is read at every start: deep nesting must end in an error, not a crash.
TEST_F(CloudRecordsJsonTests, DeeplyNestedContextIsRefused) {
  for (const bool annotated : {false, true}) {
    SCOPED_TRACE(annotated ? "annotated" : "plain");
    fyrne::Serializer serializer;
    serializer.mode = annotated ? fyrne::Serializer::kAnnotated : fyrne::Serializer::kPlain;
    // Parsing and conversion share one result, so the test holds whichever of the two steps
    // refuses the document.
    auto read = [&](int depth) -> fyrne::Result<Any> {
      auto document = fyrne::Serializer::parseJson(nestedLogItem(depth, annotated));
      if (!document) {
        return document.error();
      }
      return serializer.fromJson(*document, typeInfo<TelemetryLogItem>());
    };
    // The shallow item shows that the generated text is well formed in this mode. Without it, a
    // mistake in nestedLogItem() could pass for a refusal of the depth.
    const auto shallow = read(3);
    EXPECT_TRUE(shallow) << shallow.error().message();
    const auto deep = read(100000);
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error().message(), "Nesting deeper than 1000 levels");
  }
}

}  // namespace
}  // namespace qeth::cloud::model
