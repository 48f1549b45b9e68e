/*
 * Checks the records that core registers in the type database, both how their fields are described
 * and how the function tables of those fields get, set, compare and hash values held in an Any.
 * SetUp binds the core module; the helpers field and ops then find a field by name and hand out
 * its description or its functions. One table covers the descriptions, and the tests after it call
 * the functions with the right record, with a different record and with empty values. The death
 * tests cover the calls that assert, and the last test runs the resource actions through
 * callAsAction.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fyrne/Any.h"
#include "fyrne/BinaryBlob.h"
#include "fyrne/CoreTypes.h"
#include "fyrne/Dictionary.h"
#include "fyrne/Path.h"
#include "fyrne/Result.h"
#include "fyrne/TimePoint.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeSet.h"
#include "fyrne/core/BinaryData.h"
#include "fyrne/core/DictionaryData.h"
#include "fyrne/core/ResourceState.h"
#include "fyrne/core/SingletonTag.h"
#include "fyrne/core/TextData.h"
#include "fyrne/core/actions/ResourceActions.h"
#include "fyrne/debug/ProfilerFrame.h"
#include "fyrne/detail/ResourceTag.h"
#include "support/TypeDbFixture.h"

namespace fyrne {
namespace {

using core::actions::LoadResourceData;
using core::actions::SaveResourceData;
using testing::reportAssertionsToStderr;

class CoreRecordsTest : public testing::TypeDbTest {
protected:
  void SetUp() override {
    testing::TypeDbTest::SetUp();
    // The callback ignores the TypeDb it is given, as core::registerTypes takes no argument.
    db().bindModule<testing::CoreModuleTag>("core", [](TypeDb&) { core::registerTypes(); });
  }

  // Returns the stored description itself and not a copy, which lets BoundFields compare its
  // address with what the database returns. An unknown name is not caught here; BoundFields
  // asserts isValid() for that.
  template <typename Owner>
  static const FieldInfo& field(std::string_view name) {
    return typeInfo<Owner>().getField(name);
  }
  // Follows functions without a check, so name has to be a bound field of Owner.
  template <typename Owner>
  static const FieldFunctions& ops(std::string_view name) {
    return *field<Owner>(name).functions;
  }

  // A context that the resource actions' own bodies never touch.
  static ActionContext& context() {
    static std::byte storage[64];
    return *reinterpret_cast<ActionContext*>(storage);
  }
};

using CoreRecordsTests = CoreRecordsTest;
using CoreRecordsDeathTest = CoreRecordsTest;

// Every bound field of the core records: position, type, flags, full name, and which
// comparison entries its table holds.
TEST_F(CoreRecordsTests, BoundFields) {
  // Expected description of one field. The references point at records of the type database and
  // are compared by address. fullName serves three times: as the trace label, as the expected name
  // and as the key for looking the field up again.
  struct Row {
    const FieldInfo& field;
    std::uint32_t index;
    const TypeInfo& type;
    // index_ says whether the field is the index field of its type; index above is its position
    // among the fields.
    bool transient, readOnly, optional, index_;
    bool equals, less, hash;
    std::string_view fullName;
  };
  const TypeInfo& key = typeInfo<core::SingletonKey>();
  // The comparison columns vary with the field's type: TypeSet and Dictionary have equality alone,
  // Path has equality and hash but no order, and BinaryBlob and TimePoint have order but no hash.
  // The optional formatExtension has none of the three, and its type is given as plain std::string
  // with the optional flag set. A caller has to test these entries for null before using them.
  const Row rows[] = {
      {field<core::TextData>("content"), 0, typeInfo<std::string>(), false, false, false, false, true, true, true,
       "core.model.TextData.content"},
      {field<core::DictionaryData>("content"), 0, typeInfo<Dictionary<Any>>(), false, false, false, false, true,
       false, false, "core.model.DictionaryData.content"},
      {field<core::BinaryData>("content"), 0, typeInfo<BinaryBlob>(), false, false, false, false, true, true, false,
       "core.model.BinaryData.content"},
      {field<core::SingletonTag>("singletonIndexKey"), 0, key, true, true, false, true, true, true, true,
       "core.model.SingletonTag.singletonIndexKey"},
      {field<LoadResourceData>("path"), 0, typeInfo<Path>(), false, false, false, false, true, false, true,
       "core.actions.LoadResourceData.path"},
      {field<LoadResourceData>("formatExtension"), 1, typeInfo<std::string>(), false, false, true, false, false,
       false, false, "core.actions.LoadResourceData.formatExtension"},
      {field<LoadResourceData>("types"), 2, typeInfo<TypeSet>(), false, false, false, false, true, false, false,
       "core.actions.LoadResourceData.types"},
      {field<LoadResourceData>("optionalTypes"), 3, typeInfo<TypeSet>(), false, false, false, false, true, false,
       false, "core.actions.LoadResourceData.optionalTypes"},
      {field<LoadResourceData>("forceReload"), 4, typeInfo<bool>(), false, false, false, false, true, true, true,
       "core.actions.LoadResourceData.forceReload"},
      {field<SaveResourceData>("path"), 0, typeInfo<Path>(), false, false, false, false, true, false, true,
       "core.actions.SaveResourceData.path"},
      {field<SaveResourceData>("formatExtension"), 1, typeInfo<std::string>(), false, false, true, false, false,
       false, false, "core.actions.SaveResourceData.formatExtension"},
      {field<SaveResourceData>("types"), 2, typeInfo<TypeSet>(), false, false, false, false, true, false, false,
       "core.actions.SaveResourceData.types"},
      {field<SaveResourceData>("allowOverwrite"), 3, typeInfo<bool>(), false, false, false, false, true, true, true,
       "core.actions.SaveResourceData.allowOverwrite"},
      {field<core::ResourceState>("lastAccessTime"), 0, typeInfo<TimePoint>(), true, false, false, false, true, true,
       false, "core.model.ResourceState.lastAccessTime"},
      {field<detail::ResourceTag>("path"), 0, typeInfo<Path>(), true, true, false, true, true, false, true,
       "core.model.ResourceTag.path"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fullName);
    // An ASSERT, so that ownerType and functions are not followed for a field that was not found.
    ASSERT_TRUE(row.field.isValid());
    EXPECT_EQ(row.field.fullName, row.fullName);
    EXPECT_EQ(row.field.index, row.index);
    EXPECT_EQ(row.field.type, &row.type);
    EXPECT_EQ(row.field.isTransient, row.transient);
    EXPECT_EQ(row.field.isReadOnly, row.readOnly);
    EXPECT_EQ(row.field.isOptional, row.optional);
    EXPECT_EQ(row.field.isIndex, row.index_);
    // The field's own flag and the owner's pointer to its index field must agree in both
    // directions.
    EXPECT_EQ(row.field.ownerType->indexField == &row.field, row.index_);
    EXPECT_EQ(&db().getField(row.fullName), &row.field);
    const FieldFunctions& functions = *row.field.functions;
    EXPECT_NE(functions.getter, nullptr);
    // The setter is there even for the read-only rows, singletonIndexKey and ResourceTag's path,
    // so isReadOnly is a flag for callers to respect and does not remove the function.
    EXPECT_NE(functions.setter, nullptr);
    EXPECT_NE(functions.hasValue, nullptr);
    EXPECT_EQ(functions.equals != nullptr, row.equals);
    EXPECT_EQ(functions.less != nullptr, row.less);
    EXPECT_EQ(functions.hash != nullptr, row.hash);
  }
  // The counts catch a field that gets bound without a row in the table above.
  EXPECT_EQ(typeInfo<LoadResourceData>().fields.size(), 5u) << "resourceHandle is not a field";
  EXPECT_EQ(typeInfo<SaveResourceData>().fields.size(), 4u);
  EXPECT_EQ(typeInfo<detail::ResourceTag>().fields.size(), 1u) << "the lock is not a field";
  EXPECT_EQ(typeInfo<core::SingletonTag>().indexMode, 1u);
  EXPECT_EQ(typeInfo<detail::ResourceTag>().indexMode, 1u);
  EXPECT_EQ(typeInfo<core::TextData>().indexField, nullptr);
  EXPECT_TRUE(typeInfo<debug::ProfilerFrame>().fields.empty());
}

// The key of SingletonTag: anonymous and empty; every tag yields the same key, hashing to
// 1729, and setting it changes nothing.
TEST_F(CoreRecordsTests, SingletonKey) {
  const TypeInfo& key = typeInfo<core::SingletonKey>();
  EXPECT_EQ(key.name, "_unknown");
  EXPECT_EQ(key.flags, 0x107u);
  // The type belongs to no module, so code that follows module must allow for null. It can still
  // be found by its id.
  EXPECT_EQ(key.module, nullptr);
  EXPECT_EQ(&db().getType(key.id), &key);
  EXPECT_EQ(key.functions->hash(Any(core::SingletonKey{})), 1729u);
  EXPECT_TRUE(key.functions->equals(Any(core::SingletonKey{}), Any(core::SingletonKey{})));
  // With all keys equal, neither comes before the other.
  EXPECT_FALSE(key.functions->less(Any(core::SingletonKey{}), Any(core::SingletonKey{})));
  // An absent value sorts before a present one, even when the present one carries no data.
  EXPECT_TRUE(key.functions->less(Any(std::optional<core::SingletonKey>{}), Any(core::SingletonKey{})));

  const FieldFunctions& keyOps = ops<core::SingletonTag>("singletonIndexKey");
  Any first(core::SingletonTag{});
  const Any second(core::SingletonTag{});
  EXPECT_TRUE(keyOps.equals(first, second));
  EXPECT_FALSE(keyOps.less(first, second));
  EXPECT_EQ(keyOps.hash(first), 1729u);
  EXPECT_EQ(keyOps.hash(second), 1729u);
  // The getter is handed an int, which is no SingletonTag at all, and still answers with a key.
  EXPECT_TRUE(keyOps.getter(Any(5)).is<core::SingletonKey>());
  Any newKey(core::SingletonKey{});
  // Accepted although the field is marked read-only; what the setter refuses, as shown next, is a
  // value of another type.
  EXPECT_TRUE(keyOps.setter(first, newKey));
  Any number(1);
  EXPECT_FALSE(keyOps.setter(first, number));
  EXPECT_FALSE(keyOps.equals(first, Any(core::TextData{})));
}

// formatExtension is optional text: text engages it, a disengaged optional or an empty Any
// clears it, another type is refused.
TEST_F(CoreRecordsTests, FormatExtension) {
  const FieldFunctions& extension = ops<LoadResourceData>("formatExtension");
  Any action(LoadResourceData{});
  EXPECT_FALSE(extension.hasValue(action));

  Any text(std::string("txt"));
  EXPECT_TRUE(extension.setter(action, text));
  EXPECT_EQ(action.tryGet<LoadResourceData>()->formatExtension, "txt");
  EXPECT_TRUE(extension.hasValue(action));

  Any number(5);
  EXPECT_FALSE(extension.setter(action, number));
  // A refused set leaves the earlier text in place.
  EXPECT_EQ(action.tryGet<LoadResourceData>()->formatExtension, "txt");

  Any disengaged(std::optional<std::string>{});
  EXPECT_TRUE(extension.setter(action, disengaged));
  EXPECT_FALSE(action.tryGet<LoadResourceData>()->formatExtension.has_value());

  // Engages the field again, so that the empty Any below has something to clear.
  EXPECT_TRUE(extension.setter(action, text));
  Any nothing;
  EXPECT_TRUE(extension.setter(action, nothing));
  EXPECT_FALSE(extension.hasValue(action));

  // The getter belongs to SaveResourceData but is given a TextData. The answer still has the type
  // std::string while holding no value, so is<std::string>() alone does not prove that there is
  // text.
  const Any read = ops<SaveResourceData>("formatExtension").getter(Any(core::TextData{}));
  EXPECT_TRUE(read.is<std::string>()) << "no record: a disengaged optional text";
  EXPECT_FALSE(read.hasValue());
}

// The path fields take only a Path, moved out of the given value, and hash with the name hash
// of the path's text, bytes widened with their sign.
TEST_F(CoreRecordsTests, PathFields) {
  const FieldFunctions& path = ops<detail::ResourceTag>("path");
  Any tag(detail::ResourceTag{});
  // Text does convert to Path through Any::convertTo, but a field setter does not take that route:
  // the caller has to convert first.
  Any text(std::string("res:/a"));
  EXPECT_FALSE(path.setter(tag, text)) << "nothing is converted";
  EXPECT_FALSE(tag.tryGet<detail::ResourceTag>()->path.valid());

  Any value(Path("res:/a"));
  EXPECT_TRUE(path.setter(tag, value));
  EXPECT_EQ(tag.tryGet<detail::ResourceTag>()->path, Path("res:/a"));
  // The setter empties the Any it is given, so a caller that needs the path afterwards has to keep
  // a copy.
  EXPECT_TRUE(value.tryGet<Path>()->text().empty()) << "moved from";
  EXPECT_EQ(path.hash(tag), 0xdcbedbd9u);

  // An engaged optional is accepted like a plain Path. In UTF-8 the é is the bytes C3 A9, both
  // above 7F, where widening with the sign matters: C3 becomes FFFFFFC3 instead of 000000C3. The
  // ASCII path above hashes the same either way and could not show this.
  Any optional(std::optional<Path>(Path("res:/é")));
  EXPECT_TRUE(path.setter(tag, optional));
  EXPECT_EQ(path.hash(tag), 0x4e1b590eu) << "not 0xf55c7d0e, the hash over unsigned bytes";

  const Any other(detail::ResourceTag{Path("res:/é"), nullptr});
  EXPECT_TRUE(path.equals(tag, other));
  EXPECT_FALSE(path.equals(tag, Any(detail::ResourceTag{})));

  const FieldFunctions& loadPath = ops<LoadResourceData>("path");
  const Any read = loadPath.getter(Any(core::TextData{}));
  ASSERT_TRUE(read.is<Path>());
  EXPECT_FALSE(read.tryGet<Path>()->valid()) << "no record: the default, invalid path";
}

// Field operations given another record: get yields the default, equality fails, and order
// and hash are programming errors.
TEST_F(CoreRecordsTests, FieldsOfAnotherRecord) {
  const FieldFunctions& content = ops<core::TextData>("content");
  const Any binary(core::BinaryData{BinaryBlob{1, 2, 3}});
  const Any text(core::TextData{"abc"});
  // The default comes back silently, so a getter result of "" does not tell an empty text from a
  // wrong record.
  const Any read = content.getter(binary);
  EXPECT_EQ(read.tryConvert<std::string>(), "");
  EXPECT_FALSE(content.equals(text, binary));
  EXPECT_TRUE(content.equals(text, Any(core::TextData{"abc"})));
  // The exact number is pinned, so that any change in how text is hashed shows up here.
  EXPECT_EQ(content.hash(text), 0xe71fa2190541574bULL);
  // Text is ordered by unsigned bytes: 'z' is 7A and comes before C3. Read as signed, C3 would be
  // -61 and sort first. The hash of a path, by contrast, widens its bytes with the sign.
  EXPECT_TRUE(content.less(Any(core::TextData{"z"}), Any(core::TextData{"\xC3\xA9"})));

  const FieldFunctions& blob = ops<core::BinaryData>("content");
  // A blob that is a prefix of another sorts first: 1, 2 comes before 1, 2, 3.
  EXPECT_TRUE(blob.less(Any(core::BinaryData{BinaryBlob{1, 2}}), binary));
  EXPECT_EQ(blob.getter(text).tryGet<BinaryBlob>()->size(), 0u);

  const FieldFunctions& overwrite = ops<SaveResourceData>("allowOverwrite");
  SaveResourceData allowed;
  allowed.allowOverwrite = true;
  EXPECT_EQ(overwrite.hash(Any(allowed)), 0xaf63bc4c8601b62cULL);
  EXPECT_TRUE(overwrite.less(Any(SaveResourceData{}), Any(allowed)));
  EXPECT_FALSE(overwrite.less(Any(allowed), Any(SaveResourceData{})));

  const FieldFunctions& dictionary = ops<core::DictionaryData>("content");
  core::DictionaryData data;
  data.content["debug"] = Any(true);
  Any owner(core::DictionaryData{});
  // Built from a copy of the content, so data still has its entry for the comparison below even
  // though the setter receives replacement as something it may change.
  Any replacement(data.content);
  EXPECT_TRUE(dictionary.setter(owner, replacement));
  EXPECT_TRUE(dictionary.equals(owner, Any(data)));
  EXPECT_TRUE(Any(data).equals(owner)) << "records compare field by field";
}

TEST_F(CoreRecordsDeathTest, OrderAndHashOfAnotherRecordAreAssertions) {
  // The statement runs in a child process, so the assertion reporting switched on inside it does
  // not carry over to the other tests. One operand of the wrong type is enough: the left one here
  // is a proper TextData.
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        (void)ops<core::TextData>("content").less(Any(core::TextData{}), Any(core::BinaryData{}));
      },
      ::testing::ExitedWithCode(1), "Assertion \"false\" failed in TypeData.h");
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        (void)ops<detail::ResourceTag>("path").hash(Any(core::TextData{}));
      },
      ::testing::ExitedWithCode(1), "Assertion \"false\" failed in TypeData.h");
}

// The resource actions' own bodies: the wrong value is refused, and an action whose entity
// shows no resource tag fails with the missing tag.
TEST_F(CoreRecordsTests, ResourceActionBodies) {
  // Goes through the type's function table, so the type whose body runs and the type of the action
  // passed in can be chosen separately, as the next call does.
  auto call = [](const TypeInfo& type, const Any& action) { return type.functions->callAsAction(action, context()); };
  const Result<Any> wrong = call(typeInfo<LoadResourceData>(), Any(SaveResourceData{}));
  // An ASSERT, since error() is read right after it.
  ASSERT_TRUE(wrong.hasError());
  EXPECT_EQ(wrong.error().message(), "Invalid Action type");

  for (const TypeInfo* type : {&typeInfo<LoadResourceData>(), &typeInfo<SaveResourceData>()}) {
    SCOPED_TRACE(type->name);
    // The factory makes a default action inside an Any, so the loop needs no static type. Its type
    // matches this time, which gets the body past the first check and on to the one for the
    // resource tag.
    const Any action = type->functions->factory();
    const Result<Any> result = call(*type, action);
    ASSERT_TRUE(result.hasError());
    EXPECT_EQ(result.error().message(), "Resource tag is missing");
  }
}

}  // namespace
}  // namespace fyrne
