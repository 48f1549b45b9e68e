/*
 * Checks what the cloud registration leaves in the type database and how the registered functions
 * treat records held in an Any. One group of tests looks at the registration: its full listing
 * against a golden file, use after the freeze, a second run, and cloud types that another module
 * names first. The other group calls setters, getters, hashes, comparisons and conversions
 * directly, without JSON. Types are often compared by address, because the database is expected to
 * keep one TypeInfo object per type and other entries point to it.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "fyrne/Any.h"
#include "fyrne/Attributes.h"
#include "fyrne/Array.h"
#include "fyrne/FieldFunctions.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/ModuleInfo.h"
#include "fyrne/Path.h"
#include "fyrne/StringId.h"
#include "fyrne/TypeDb.h"
#include "support/CloudModelFixture.h"

#include "cloud/model/AuthData.h"
#include "cloud/model/Package.h"
#include "cloud/model/Partner.h"
#include "cloud/model/ProductGroup.h"
#include "cloud/model/QvDownload.h"
#include "cloud/model/QvAudioAssetFile.h"
#include "cloud/model/QvAudioAssetFileType.h"
#include "cloud/model/QvPackageFile.h"
#include "cloud/model/QvProductVariantDetails.h"
#include "cloud/model/TelemetryLogItem.h"
#include "cloud/model/TelemetryMetricItem.h"

namespace qeth::cloud::model {
namespace {

using fyrne::Any;
using fyrne::Array;
using fyrne::FieldInfo;
using fyrne::TypeInfo;
using fyrne::typeInfo;
using testing::CloudModelTest;
using testing::fieldOps;

using CloudTypesTests = CloudModelTest;

// Gives one indented line: index, name, id as eight hex digits, type, the four properties as 0 or
// 1, then the operations that are present. A field with just a setter and a getter ends in "
// setter getter". Each operation brings its own leading space, so a field without operations
// leaves no trailing blank. The golden file has to match this layout to the character.
std::string describeField(const FieldInfo& field) {
  const fyrne::FieldFunctions& f = *field.functions;
  std::string operations;
  auto add = [&operations](bool present, std::string_view name) {
    if (present) {
      operations += fmt::format(" {}", name);
    }
  };
  add(f.setter != nullptr, "setter");
  add(f.getter != nullptr, "getter");
  add(f.equals != nullptr, "equals");
  add(f.less != nullptr, "less");
  add(f.hash != nullptr, "hash");
  add(f.hasValue != nullptr, "hasValue");
  return fmt::format("  {} {} {:#010x} {} {:d} {:d} {:d} {:d}{}\n", field.index, field.name,
                     static_cast<std::uint32_t>(field.id), field.type->fullName, field.isTransient, field.isReadOnly,
                     field.isOptional, field.isIndex, operations);
}

// Gives the heading line of a type followed by a line for each field. A container shows its
// element type where other types show their parent, and "-" stands for a missing one. A parent
// that is set but not valid counts as missing too.
std::string describeType(const TypeInfo& type) {
  std::string relation;
  if (type.isContainer()) {
    relation = fmt::format("element {}", type.containedType != nullptr ? type.containedType->fullName : "-");
  } else {
    const bool hasParent = type.parentType != nullptr && type.parentType->isValid();
    relation = fmt::format("parent {}", hasParent ? type.parentType->fullName : "-");
  }
  std::string text = fmt::format("{} {} {:#010x} {} flags {:#x} {} index {} mode {}\n", type.categoryName(), type.name,
                                 static_cast<std::uint32_t>(type.id), type.fullName, type.flags, relation,
                                 type.indexField != nullptr ? type.indexField->name : "-", type.indexMode);
  for (const FieldInfo* field : type.fields) {
    text += describeField(*field);
  }
  return text;
}

// The golden file without its comment lines.
std::string goldenCatalogue() {
  // A line is dropped only if "#" is its first character; blank and indented lines stay. A newline
  // is added to each kept line, so the result is the same whether or not the file ends in one.
  std::istringstream lines(CloudModelTest::testData("catalogue.txt"));
  std::string text;
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("#")) {
      text += line + "\n";
    }
  }
  return text;
}

// Everything the cloud registration enters, compared with a listing written by hand. The arrays
// that only the cloud actions name are named here by their first use, as the actions' registration
// does in the program.
TEST_F(CloudTypesTests, CatalogueMatchesTheGoldenListing) {
  typeInfo<Array<QvPackageFile>>();
  typeInfo<Array<TelemetryLogItem>>();
  typeInfo<Array<TelemetryMetricItem>>();

  const fyrne::ModuleInfo* module = db().getModule(fyrne::ModuleId{fyrne::hashStringId("cloud")});
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(module->actions.empty());
  EXPECT_TRUE(module->events.empty());
  std::string listing;
  // The order is part of the check: models, then primitives, then containers, each in the order
  // the module lists them. Moving a registration therefore changes the listing even if the types
  // stay the same.
  for (const auto* list : {&module->models, &module->primitives, &module->containers}) {
    for (const TypeInfo* type : *list) {
      listing += describeType(*type);
    }
  }
  EXPECT_EQ(listing, goldenCatalogue());

  // Fields are found by their registered full name, which need not match the C++ type:
  // "cloud.model.QvProductVariant.id" belongs to QvProductVariantDetails. The owner, index field
  // and parent must be the very objects the database returns, not equal copies.
  EXPECT_EQ(db().getField("cloud.model.QvPackageFile.path").ownerType, &typeInfo<QvPackageFile>());
  EXPECT_EQ(db().getField("cloud.model.AuthData.access_token").ownerType, &typeInfo<AuthData>());
  EXPECT_EQ(db().getField("cloud.model.QvProductVariant.id").ownerType, &typeInfo<QvProductVariantDetails>());
  EXPECT_EQ(typeInfo<QvProductVariantDetails>().indexField, &db().getField("cloud.model.QvProductVariant.id"));
  EXPECT_EQ(typeInfo<QvAudioAssetFile>().indexField, &db().getField("cloud.model.QvAudioAssetFile.id"));
  EXPECT_EQ(typeInfo<QvAudioAssetFileType>().parentType, &typeInfo<QvAudioAssetFile>());
  // The enum keeps its labels as metadata under its type id, with one child for each numeric
  // value. Value 0 must lead to "Audio" and value 1 to "PeakData".
  const fyrne::Attributes* labels = db().getMetaData(typeInfo<QvAudioAssetFileType>().id);
  ASSERT_NE(labels, nullptr);
  for (const auto& [value, label] : {std::pair{0U, "Audio"}, std::pair{1U, "PeakData"}}) {
    SCOPED_TRACE(label);
    const auto text = labels->findChild(value).get(fyrne::StringId{"value_label"});
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->tryConvert<std::string>(), label);
  }
  EXPECT_EQ(db().findType("cloud.primitives.QvPackageFileType").id, typeInfo<QvPackageFileType>().id);
  // The registration must leave no type behind as the current parent, or types registered later
  // could be attached to it.
  EXPECT_EQ(db().currentParent(), nullptr);
  EXPECT_TRUE(typeInfo<QvPackageFile>().isSerializable());
}

// The partner and product group syncs name their arrays on worker threads after the freeze: the
// registration has named them already, so that use only reads.
TEST_F(CloudTypesTests, SyncArraysAreNamedBeforeTheFreeze) {
  const fyrne::ModuleInfo* module = db().getModule(fyrne::ModuleId{fyrne::hashStringId("cloud")});
  ASSERT_NE(module, nullptr);
  // Taken before the freeze and compared at the end: if the use on the worker added a container,
  // the count would differ.
  const std::size_t containers = module->containers.size();
  db().setFrozen(true);
  const TypeInfo* partners = nullptr;
  const TypeInfo* groups = nullptr;
  // The lambda writes to locals of the test by reference. join() must come before they are read,
  // both to keep them alive for the thread and to make its writes visible here.
  std::thread worker([&] {
    partners = &typeInfo<Array<Partner>>();
    groups = &typeInfo<Array<ProductGroup>>();
  });
  worker.join();

  struct Case {
    const TypeInfo* array;
    std::string_view name;
    const TypeInfo& element;
  };
  for (const Case& c : {Case{partners, "PartnerArray", typeInfo<Partner>()},
                        Case{groups, "ProductGroupArray", typeInfo<ProductGroup>()}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.array->name, c.name);
    EXPECT_EQ(c.array->flags, 0x800U);
    EXPECT_EQ(c.array->containedType, &c.element);
    // The lookups by id and by name must both arrive at the object the worker was given.
    EXPECT_EQ(&db().getType(c.array->id), c.array);
    EXPECT_EQ(&db().findType(c.name), c.array);
  }
  EXPECT_EQ(module->containers.size(), containers);
}

// A tag type of its own makes bindModule() treat the second binding as a new one.
struct SecondCloudModuleTag {};

// Running the registration a second time under the module "cloud" changes nothing.
TEST_F(CloudTypesTests, SecondRegistrationChangesNothing) {
  const std::size_t fields = typeInfo<QvPackageFile>().fields.size();
  const fyrne::ModuleInfo* module = db().getModule(fyrne::ModuleId{fyrne::hashStringId("cloud")});
  const std::size_t models = module->models.size();
  // The tag that is already bound gives false. The new tag gives true although the name "cloud" is
  // taken, and the checks below then show that fields, parent, model count and module object are
  // unchanged.
  EXPECT_FALSE(db().bindModule<testing::CloudModuleTag>("cloud", &registerTypes));
  EXPECT_TRUE(db().bindModule<SecondCloudModuleTag>("cloud", &registerTypes));
  EXPECT_EQ(typeInfo<QvPackageFile>().fields.size(), fields);
  EXPECT_EQ(typeInfo<QvPackageFileType>().parentType, &typeInfo<QvPackageFile>());
  EXPECT_EQ(module->models.size(), models);
  EXPECT_EQ(db().getModule(fyrne::ModuleId{fyrne::hashStringId("cloud")}), module);
}

// The application's records name arrays of cloud records before the cloud module registers them:
// the placeholders are filled in place, so the application's fields see the names.
class CloudRegistrationOrderTests : public CloudModelTest {
protected:
  // Goes straight to TypeDbTest::SetUp() and binds just the core module, so the cloud types are
  // still unregistered when the test starts. The test calls bindCloud() itself, after the
  // application's module.
  void SetUp() override {
    TypeDbTest::SetUp();
    bindCoreModule();
  }
};

// Plays the part of an application record that holds an array of cloud records.
struct StandInInstallData {
  Array<Package> packages;
};
struct StandInTelemetry {
  Array<TelemetryLogItem> logs;
};
struct StandInAppModuleTag {};

TEST_F(CloudRegistrationOrderTests, PlaceholdersBecomeTheNamedRecords) {
  EXPECT_FALSE(typeInfo<TelemetryLogItem>().isValid());  // a plain use registers nothing

  // Binding these two fields is what creates the placeholders: each needs a type entry for its
  // array and for the element before the cloud module has described them.
  db().bindModule<StandInAppModuleTag>("app", [](fyrne::TypeDb& typeDb) {
    typeDb.registerModel<StandInInstallData>("StandInInstallData", [](fyrne::TypeBuilder<StandInInstallData>& t) {
      t.bindField<&StandInInstallData::packages>("packages");
    });
    typeDb.registerModel<StandInTelemetry>("StandInTelemetry", [](fyrne::TypeBuilder<StandInTelemetry>& t) {
      t.bindField<&StandInTelemetry::logs>("logs");
    });
  });
  // These references are taken before bindCloud() and read again after it. If the registration
  // replaced the entries instead of filling them in, they would still show "_unknown" at the end.
  const FieldInfo& packages = typeInfo<StandInInstallData>().getField("packages");
  const TypeInfo& package = typeInfo<Package>();
  const TypeInfo& logItem = typeInfo<TelemetryLogItem>();
  EXPECT_EQ(package.name, "_unknown");
  EXPECT_EQ(package.flags, 0x103U);
  EXPECT_TRUE(package.fields.empty());
  // The array of an unnamed record is a placeholder as well, and it cannot be serialized until its
  // element type is registered.
  EXPECT_EQ(packages.type->name, "_unknown");
  EXPECT_EQ(packages.type->flags, 0x901U);
  EXPECT_FALSE(packages.type->isSerializable());
  EXPECT_EQ(logItem.name, "_unknown");
  EXPECT_EQ(logItem.flags, 0x103U);

  bindCloud();
  EXPECT_EQ(package.name, "Package");
  EXPECT_EQ(package.flags, 0x2U);
  EXPECT_EQ(package.fields.size(), 5U);
  // The field has kept its type pointer, and that pointer is now the named array, so the
  // application's module needs no second registration.
  EXPECT_EQ(packages.type, &typeInfo<Array<Package>>());
  EXPECT_EQ(packages.type->name, "PackageArray");
  EXPECT_EQ(packages.type->flags, 0x800U);
  EXPECT_EQ(packages.type->containedType, &package);
  EXPECT_TRUE(packages.type->isSerializable());
  EXPECT_EQ(logItem.name, "TelemetryLogItem");
  EXPECT_EQ(logItem.flags, 0x2U);
  EXPECT_EQ(logItem.fields.size(), 4U);
}

TEST_F(CloudTypesTests, ArchiveFileName) {
  struct Case {
    long long id, size;
    std::optional<long long> extractedSize;
    std::string_view name;
  };
  // The name is id, size and extracted size joined by underscores. Without an extracted size the
  // size takes its place, so 17 and 512 give 17_512_512.zip. An extracted size of 0 is a value and
  // stays 0, and a negative id keeps its sign.
  const Case cases[] = {
      {17, 512, std::nullopt, "17_512_512.zip"},
      {17, 512, 700, "17_512_700.zip"},
      {17, 512, 0, "17_512_0.zip"},
      {0, 0, std::nullopt, "0_0_0.zip"},
      {-5, 512, std::nullopt, "-5_512_512.zip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Package package;
    package.id = c.id;
    package.size = c.size;
    package.extractedSize = c.extractedSize;
    EXPECT_EQ(package.archiveFileName(), c.name);
  }
}

TEST_F(CloudTypesTests, EnumFieldSetterTakesOnlyItsNumbers) {
  // fieldOps() gives the registered functions of one field, so the setter is called here without
  // the serializer in between.
  const auto& type = fieldOps<QvPackageFile>("type");
  Any file{QvPackageFile{}};
  Any one{1U};
  EXPECT_TRUE(type.setter(file, one));
  EXPECT_EQ(file.tryGet<QvPackageFile>()->type, QvPackageFileType::kDirectory);

  // Three kinds of refusal: 2U has the right type but no enumerator, 1 is a valid number in a
  // signed int, and "D" is a name that reading JSON accepts but the setter does not. After each,
  // the record still has its initial kFile.
  for (Any refused : {Any(2U), Any(1), Any(std::string("D"))}) {
    SCOPED_TRACE(refused.type().name);
    Any fresh{QvPackageFile{}};
    EXPECT_FALSE(type.setter(fresh, refused));
    EXPECT_EQ(fresh.tryGet<QvPackageFile>()->type, QvPackageFileType::kFile);
  }
}

TEST_F(CloudTypesTests, OptionalAndTextSetters) {
  const auto& size = fieldOps<QvPackageFile>("size");
  QvPackageFile sized;
  sized.size = 10;
  Any file{sized};
  Any nothing;
  // For an optional field an empty Any counts as "no value": the setter succeeds and clears the
  // 10.
  EXPECT_TRUE(size.setter(file, nothing));
  EXPECT_FALSE(file.tryGet<QvPackageFile>()->size.has_value());
  // Any{7} holds an int while the field is a long long. The setter does not widen it, and the
  // failed call leaves the field absent.
  Any narrow{7};
  EXPECT_FALSE(size.setter(file, narrow));
  EXPECT_FALSE(file.tryGet<QvPackageFile>()->size.has_value());

  const auto& url = fieldOps<QvDownload>("url");
  Any download{QvDownload{"old", 1, "c"}};
  // The url is not optional, so both an absent optional text and an empty Any are refused, and
  // "old" stays in place.
  Any absentText{std::optional<std::string>{}};
  Any empty;
  EXPECT_FALSE(url.setter(download, absentText));
  EXPECT_FALSE(url.setter(download, empty));
  EXPECT_EQ(download.tryGet<QvDownload>()->url, "old");
  // A successful setter moves the text out of its argument, which is why the source is empty
  // afterwards. A caller must not count on the value it passed in.
  Any text{std::string("https://cdn.example.test/a.zip")};
  EXPECT_TRUE(url.setter(download, text));
  EXPECT_EQ(download.tryGet<QvDownload>()->url, "https://cdn.example.test/a.zip");
  ASSERT_NE(text.tryGet<std::string>(), nullptr);
  EXPECT_TRUE(text.tryGet<std::string>()->empty());  // taken over
}

TEST_F(CloudTypesTests, GettersHashesAndEquality) {
  // With an empty Any in place of a record the getter still answers: it gives 0, typed as long
  // long like the field.
  const Any size = fieldOps<QvDownload>("size").getter(Any{});
  ASSERT_NE(size.tryGet<long long>(), nullptr);
  EXPECT_EQ(*size.tryGet<long long>(), 0);
  EXPECT_EQ(size.type(), typeInfo<long long>());

  // The hashes are compared with fixed numbers, so a change to how texts or paths are hashed shows
  // up here.
  EXPECT_EQ(fieldOps<QvDownload>("checksum").hash(Any{QvDownload{}}), 0xcbf29ce484222325ULL);
  QvPackageFile file;
  file.path = fyrne::Path("a/b");
  EXPECT_EQ(fieldOps<QvPackageFile>("path").hash(Any{file}), 0x3a8e75c1ULL);

  const QvDownload download{"https://cdn.example.test/a.zip", 512, "abc"};
  // Records are compared by content: two separate Any objects with the same members are equal, and
  // a size of 513 instead of 512 is enough to make them differ.
  EXPECT_TRUE(Any{download}.equals(Any{download}));
  QvDownload other = download;
  other.size = 513;
  EXPECT_FALSE(Any{download}.equals(Any{other}));

  // Arrays of records have no equality of their own.
  typeInfo<Array<QvPackageFile>>();
  const Array<QvPackageFile> files{file};
  // Even an array compared with the same contents gives false, so code that needs to compare
  // arrays has to go through the elements.
  EXPECT_FALSE(Any{files}.equals(Any{files}));
}

TEST_F(CloudTypesTests, ArrayConversions) {
  QvPackageFile file;
  file.path = fyrne::Path("docs/readme.txt");
  const TypeInfo& fileArray = typeInfo<Array<QvPackageFile>>();
  const TypeInfo& anyArray = typeInfo<Array<Any>>();

  // `converted` is the expected length of the result, or nullopt where the conversion must fail.
  // That differs from 0: an empty array converts to an empty array, not to an empty Any.
  struct Case {
    std::string_view what;
    Array<Any> elements;
    std::optional<std::size_t> converted;
  };
  // The conversion takes the whole array or nothing. An optional that holds a file is unwrapped
  // and counts as one, so two elements give two; a text or an absent optional makes the entire
  // result empty, even behind a good first element.
  const Case cases[] = {
      {"a file, then a text", {Any(file), Any(std::string("x"))}, std::nullopt},
      {"a file, then a present optional file", {Any(file), Any(std::optional<QvPackageFile>(file))}, 2},
      {"a file, then an absent optional file", {Any(file), Any(std::optional<QvPackageFile>())}, std::nullopt},
      {"nothing", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Any converted = Any(c.elements).convertTo(&fileArray);
    if (!c.converted) {
      EXPECT_TRUE(converted.empty());
      continue;
    }
    ASSERT_NE(converted.tryGet<Array<QvPackageFile>>(), nullptr);
    EXPECT_EQ(converted.tryGet<Array<QvPackageFile>>()->size(), *c.converted);
  }

  // The opposite direction, from files to an array of Any. The second and third elements are
  // changed so that a conversion that repeated the first one would be noticed.
  Array<QvPackageFile> three(3, file);
  three[1].size = 5;
  three[2].type = QvPackageFileType::kDirectory;
  const Any asAny = Any(three).convertTo(&anyArray);
  const auto* elements = asAny.tryGet<Array<Any>>();
  ASSERT_NE(elements, nullptr);
  ASSERT_EQ(elements->size(), 3U);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(&(*elements)[i].type(), &typeInfo<QvPackageFile>());
  }
  EXPECT_EQ((*elements)[1].tryGet<QvPackageFile>()->size, 5);
  EXPECT_EQ((*elements)[2].tryGet<QvPackageFile>()->type, QvPackageFileType::kDirectory);

  // canConvertFrom answers from a type id alone, without a value. An array of Any is accepted
  // because its elements may fit, while a single Package and an id the test makes up are not.
  auto* const canConvert = typeInfo<Array<Package>>().functions->canConvertFrom;
  EXPECT_TRUE(canConvert(anyArray.id));
  EXPECT_FALSE(canConvert(typeInfo<Package>().id));
  EXPECT_FALSE(canConvert(fyrne::TypeId{0x12345678}));
  // Both sides are arrays of records, but a Package is not a QvPackageFile, so the result is
  // empty.
  EXPECT_TRUE(Any(Array<Package>{Package{}}).convertTo(&fileArray).empty());
}

TEST_F(CloudTypesTests, PackageFileTypeOperations) {
  EXPECT_EQ(Any(QvPackageFileType::kDirectory).tryConvert<std::string>(), "D");
  // A value without an enumerator converts to its number as text, 7 to "7", while getEnumName()
  // answers an unknown number with an empty name.
  EXPECT_EQ(Any(static_cast<QvPackageFileType>(7)).tryConvert<std::string>(), "7");
  const fyrne::TypeFunctions& functions = *typeInfo<QvPackageFileType>().functions;
  EXPECT_EQ(functions.getEnumName(0), "F");
  EXPECT_TRUE(functions.getEnumName(2).empty());
  // An empty Any sorts before a value, and the reversed call gives false, which keeps the order
  // consistent for sorting.
  EXPECT_TRUE(functions.less(Any{}, Any(QvPackageFileType::kFile)));
  EXPECT_FALSE(functions.less(Any(QvPackageFileType::kFile), Any{}));
  EXPECT_EQ(typeInfo<QvPackageFileType>().parentType, &typeInfo<QvPackageFile>());
}

}  // namespace
}  // namespace qeth::cloud::model
