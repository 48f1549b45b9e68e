#include "fyrne/vfs/VfsTypes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/CoreTypes.h"
#include "fyrne/FieldFunctions.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/vfs/FileDetails.h"
#include "fyrne/vfs/FileSortOrder.h"
#include "fyrne/vfs/VolumeDetails.h"
#include "support/TypeDbFixture.h"

namespace fyrne::vfs {
namespace {

struct CoreTag {};
struct VfsTag {};

using ::fyrne::testing::fieldNames;

// A fresh type database with the core value types and the file-system types.
class VfsTypesTest : public ::testing::Test {
protected:
  void SetUp() override {
    TypeDb::resetForTesting();
    TypeDb& db = TypeDb::instance();
    db.bindModule<CoreTag>("core", [](TypeDb& typeDb) { core::registerValueTypes(typeDb); });
    db.bindModule<VfsTag>("vfs", [](TypeDb& typeDb) { registerValueTypes(typeDb); });
  }
  void TearDown() override { TypeDb::resetForTesting(); }
};

TEST_F(VfsTypesTest, FileSortOrderFromTextAcceptsNamesCaseFreeNamesAndSmallNumbers) {
  struct Case {
    const char* text;
    std::optional<FileSortOrder> expected;
  };
  const Case cases[] = {
      {"kTimeDescending", FileSortOrder::kTimeDescending},
      {"timedescending", FileSortOrder::kTimeDescending},
      {"NameAscending", FileSortOrder::kNameAscending},
      {"3", FileSortOrder::kExtensionAscending},
      {" 8", FileSortOrder::kTimeDescending},
      {"9", std::nullopt},
      {"-1", std::nullopt},
      // The case-free pass compares without the leading "k" only.
      {"kNameascending", std::nullopt},
      {"", std::nullopt},
      {"sideways", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Any value;
    const bool converted = value.fromString(c.text, typeInfo<FileSortOrder>());
    ASSERT_EQ(converted, c.expected.has_value());
    if (c.expected) {
      EXPECT_EQ(value.tryConvert<FileSortOrder>(), c.expected);
    }
  }
}

TEST_F(VfsTypesTest, FileSortOrderToTextAndIntegers) {
  EXPECT_EQ(Any(FileSortOrder::kSizeDescending).tryConvert<std::string>(), "kSizeDescending");
  EXPECT_EQ(Any(static_cast<FileSortOrder>(9)).tryConvert<std::string>(), "9") << "a value without a name";
  EXPECT_EQ(Any(8).tryConvert<FileSortOrder>(), FileSortOrder::kTimeDescending);
  EXPECT_EQ(Any(9).tryConvert<FileSortOrder>(), std::nullopt);
  EXPECT_EQ(Any(-1LL).tryConvert<FileSortOrder>(), std::nullopt);
  EXPECT_EQ(Any(FileSortOrder::kTimeAscending).tryConvert<unsigned long long>(), 7ULL);
}

TEST_F(VfsTypesTest, DetailsFieldsFollowTheBindingOrderAndAreReadOnly) {
  const TypeInfo& volume = typeInfo<VolumeDetails>();
  ASSERT_TRUE(volume.isValid());
  EXPECT_EQ(volume.name, "VolumeDetails");
  EXPECT_EQ(fieldNames(volume), (std::vector<std::string_view>{"path", "name", "usableSpace", "freeSpace",
                                                               "totalSpace", "lastRefreshTime"}));
  const TypeInfo& file = typeInfo<FileDetails>();
  EXPECT_EQ(fieldNames(file),
            (std::vector<std::string_view>{"path", "name", "extension", "attributes", "size", "lastWriteTime",
                                           "lastRefreshTime", "exists", "isFile", "isDirectory", "isReadable",
                                           "isWritable", "isExecutable", "isLink"}));
  for (const TypeInfo* type : {&volume, &file}) {
    for (const FieldInfo* field : type->fields) {
      SCOPED_TRACE(field->fullName);
      EXPECT_TRUE(field->isReadOnly);
      EXPECT_EQ(field->isIndex, type == &file && field->name == "path");
    }
  }
  EXPECT_TRUE(TypeDb::instance().getField("vfs.model.VolumeDetails.path").isValid());
}

TEST_F(VfsTypesTest, ComputedFieldsDeriveFromPathAndAttributes) {
  FileDetails details;
  details.path = Path("C:/data/archive.tar.gz");
  details.attributes = FileAttribute::kExists | FileAttribute::kLink;  // 0x28
  const Any owner(details);
  const TypeInfo& type = typeInfo<FileDetails>();
  auto read = [&](std::string_view name) { return type.getField(name).functions->getter(owner); };

  EXPECT_EQ(read("name").tryConvert<std::string_view>(), "archive.tar.gz");
  EXPECT_EQ(read("extension").tryConvert<std::string_view>(), "gz");
  EXPECT_EQ(read("isLink").tryConvert<bool>(), true);
  EXPECT_EQ(read("exists").tryConvert<bool>(), true);
  EXPECT_EQ(read("isDirectory").tryConvert<bool>(), false);
  EXPECT_EQ(read("isFile").tryConvert<bool>(), false);
  EXPECT_EQ(read("attributes").tryConvert<unsigned int>(), 0x28u);

  FileDetails root;
  root.path = Path("C:/");
  EXPECT_EQ(root.name(), "");
  EXPECT_EQ(root.extension(), "");
}

}  // namespace
}  // namespace fyrne::vfs
