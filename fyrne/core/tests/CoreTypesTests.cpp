/*
 * Pins down what the core type registration puts into the type database and how the registered
 * types behave. The fixture registers the core types before each test, and the tests read the
 * result back through typeInfo<T>(), lookups by id and full name, and the module's lists. Names,
 * ids, flags and list order are compared with literals, so a deliberate change in the registration
 * has to be repeated here. The later tests call the function tables of the types, directly or
 * through Any, to check comparison, default construction and conversion, including the inputs a
 * conversion must refuse.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/Array.h"
#include "fyrne/BinaryBlob.h"
#include "fyrne/ByteSize.h"
#include "fyrne/CoreTypes.h"
#include "fyrne/Dictionary.h"
#include "fyrne/LogLevel.h"
#include "fyrne/Nothing.h"
#include "fyrne/ObserverScope.h"
#include "fyrne/Path.h"
#include "fyrne/ResourceHandle.h"
#include "fyrne/SystemContext.h"
#include "fyrne/TimePoint.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeSet.h"
#include "fyrne/core/BinaryData.h"
#include "fyrne/core/DictionaryData.h"
#include "fyrne/core/Events.h"
#include "fyrne/core/ResourceState.h"
#include "fyrne/core/SingletonTag.h"
#include "fyrne/core/TextData.h"
#include "fyrne/core/actions/ResourceActions.h"
#include "fyrne/debug/ProfilerFrame.h"
#include "fyrne/detail/ResourceTag.h"
#include "fyrne/detail/ResourceTombstone.h"
#include "support/TypeDbFixture.h"

namespace fyrne {
namespace {

using Unit = ByteSize::DisplayUnit;

// A fresh database with the module "core" bound by the core registration.
class CoreTypesTest : public testing::TypeDbTest {
protected:
  void SetUp() override {
    // The base set-up has to come first, because the next line already works on db().
    testing::TypeDbTest::SetUp();
    // registerTypes takes no arguments, so the lambda is there to fit the callback signature and
    // leaves its database parameter unused. The name given here must be the one that coreModule()
    // hashes.
    db().bindModule<testing::CoreModuleTag>("core", [](TypeDb&) { core::registerTypes(); });
  }

  // Finds the module by the id hashed from its name and dereferences the result at once, so it can
  // be called only after SetUp has bound the module.
  static const ModuleInfo& coreModule() { return *db().getModule(ModuleId{hashStringId("core")}); }

  // Keeps the order of the input, which is what the list comparisons check. The result holds views
  // of the names rather than copies, so it must not outlive the types it was made from.
  static std::vector<std::string_view> names(const std::vector<const TypeInfo*>& types) {
    std::vector<std::string_view> result;
    for (const TypeInfo* type : types) {
      result.push_back(type->name);
    }
    return result;
  }
};

using CoreTypesTests = CoreTypesTest;

// Every core type in registration order (the display unit directly after ByteSize, which
// registers it): name, id, full name, category, flags, and the parent where there is one.
// Ids are written out, not recomputed, so a change of the id hash shows here; anonymous ids
// depend on the compiler's type names and are checked against them below.
TEST_F(CoreTypesTests, GoldenListingInRegistrationOrder) {
  // A vector can't hold references, and copies would not do: the checks further down compare the
  // address of each entry with what the database returns. The order must match the rows of the
  // expected text one for one, forty of each.
  const std::vector<std::reference_wrapper<const TypeInfo>> catalogue = {
      typeInfo<int>(),
      typeInfo<long long>(),
      typeInfo<unsigned int>(),
      typeInfo<unsigned long long>(),
      typeInfo<float>(),
      typeInfo<double>(),
      typeInfo<std::string>(),
      typeInfo<bool>(),
      typeInfo<std::string_view>(),
      typeInfo<BinaryBlob>(),
      typeInfo<Any>(),
      typeInfo<Dictionary<Any>>(),
      typeInfo<Array<Any>>(),
      typeInfo<EntityId>(),
      typeInfo<ModuleId>(),
      typeInfo<TypeId>(),
      typeInfo<FieldId>(),
      typeInfo<ByteSize>(),
      typeInfo<Unit>(),
      typeInfo<TimePoint>(),
      typeInfo<Path>(),
      typeInfo<TypeSet>(),
      typeInfo<LogLevel>(),
      typeInfo<ObserverScope>(),
      typeInfo<core::events::StartEvent>(),
      typeInfo<core::events::TickEvent>(),
      typeInfo<core::events::ShutdownEvent>(),
      typeInfo<core::TextData>(),
      typeInfo<core::DictionaryData>(),
      typeInfo<core::BinaryData>(),
      typeInfo<core::SingletonTag>(),
      typeInfo<core::actions::LoadResourceData>(),
      typeInfo<core::actions::SaveResourceData>(),
      typeInfo<core::ResourceState>(),
      typeInfo<detail::ResourceTag>(),
      typeInfo<detail::ResourceTombstone>(),
      typeInfo<debug::ProfilerFrame>(),
      typeInfo<SystemContext>(),
      typeInfo<ResourceHandle>(),
      typeInfo<Nothing>(),
  };
  std::string listing;
  for (const TypeInfo& type : catalogue) {
    // The width of ten counts the 0x prefix, which leaves eight digits with leading zeros, as in
    // 0x0573f13f for DictionaryData. The flags below have no width and are printed without
    // padding.
    const std::string id =
        type.isAnonymous() ? std::string("anonymous") : fmt::format("{:#010x}", static_cast<std::uint32_t>(type.id));
    listing += fmt::format("{} {} {} {} {:#x}", type.name, id, type.fullName, type.categoryName(), type.flags);
    // A null parent is written out, so it shows up as a difference: no expected row contains it.
    // The void type stands for "no parent" and adds nothing. A real parent adds its name, as in
    // the row of ByteSizeDisplayUnit.
    if (type.parentType == nullptr) {
      listing += " parent=null";
    } else if (type.parentType != &typeInfo<void>()) {
      listing += fmt::format(" parent={}", type.parentType->name);
    }
    listing += "\n";
  }
  // The registered name need not be the C++ name: debug::ProfilerFrame is listed as ProfilerData.
  // The last three rows are SystemContext, ResourceHandle and Nothing; they share one name, and
  // the first two also share their flags, so their place in the list is what tells them apart.
  EXPECT_EQ(listing,
            "Int32 0x34e3faa1 core.primitives.Int32 primitive 0x400\n"
            "Int64 0xa8eb6d02 core.primitives.Int64 primitive 0x400\n"
            "UInt32 0xfc9f2502 core.primitives.UInt32 primitive 0x400\n"
            "UInt64 0x8c97b8ed core.primitives.UInt64 primitive 0x400\n"
            "Float32 0xfaa7a89e core.primitives.Float32 primitive 0x400\n"
            "Float64 0x72b39e79 core.primitives.Float64 primitive 0x400\n"
            "String 0x7d5b255a core.primitives.String primitive 0x2\n"
            "Bool 0x233cbd0b core.primitives.Bool primitive 0x400\n"
            "StringView 0x4ad9dc73 core.primitives.StringView primitive 0x2\n"
            "BinaryBlob 0x6c804a89 core.primitives.BinaryBlob primitive 0x2\n"
            "Any 0x6fe7ccef core.primitives.Any primitive 0x202\n"
            "Dictionary 0x312332e4 Dictionary container 0x1000\n"
            "Array 0xf903da9d Array container 0x800\n"
            "EntityId 0xc77f73a5 core.primitives.EntityId primitive 0x8\n"
            "ModuleId 0xfea55b16 core.primitives.ModuleId primitive 0x8\n"
            "TypeId 0x667c4a1a core.primitives.TypeId primitive 0x8\n"
            "FieldId 0xf8b02884 core.primitives.FieldId primitive 0x8\n"
            "ByteSize 0x91ff53e4 core.primitives.ByteSize primitive 0x2\n"
            "ByteSizeDisplayUnit 0xdc5d280c core.primitives.ByteSizeDisplayUnit primitive 0x8 parent=ByteSize\n"
            "TimePoint 0xf1482b50 core.primitives.TimePoint primitive 0x2\n"
            "Path 0xb4587148 core.primitives.Path primitive 0x2\n"
            "TypeSet 0xb58ad00d core.primitives.TypeSet primitive 0x2\n"
            "LogLevel 0xcc655d5f core.primitives.LogLevel primitive 0x8\n"
            "ObserverScope 0x7b86a62f core.primitives.ObserverScope primitive 0x8\n"
            "StartEvent 0xfd78c71f core.events.StartEvent event 0x6\n"
            "TickEvent 0x769a64ca core.events.TickEvent event 0x6\n"
            "ShutdownEvent 0x4ee927ef core.events.ShutdownEvent event 0x6\n"
            "TextData 0xd6027540 core.model.TextData model 0x2\n"
            "DictionaryData 0x0573f13f core.model.DictionaryData model 0x2\n"
            "BinaryData 0x3f0ae6d2 core.model.BinaryData model 0x2\n"
            "SingletonTag 0x6ce7209c core.model.SingletonTag model 0x2\n"
            "LoadResourceData 0x8140425b core.actions.LoadResourceData action 0xf3\n"
            "SaveResourceData 0xa3c12a82 core.actions.SaveResourceData action 0xf3\n"
            "ResourceState 0x7f7272cc core.model.ResourceState model 0x3\n"
            "ResourceTag 0x9005b559 core.model.ResourceTag model 0x3\n"
            "ResourceTombstone 0x668b16c6 core.model.ResourceTombstone model 0x7\n"
            "ProfilerData 0x6eb3a996 core.model.ProfilerData model 0x3\n"
            "_unknown anonymous _unknown unknown 0x103\n"
            "_unknown anonymous _unknown unknown 0x103\n"
            "_unknown anonymous _unknown unknown 0x107\n");

  // Named types are found by id and by full name; anonymous ones by the id of their run-time
  // type name only, and belong to no module.
  const ModuleInfo& core = coreModule();
  for (const TypeInfo& type : catalogue) {
    SCOPED_TRACE(type.fullName);
    // Compares addresses, not contents: the lookup has to return the very object that
    // typeInfo<T>() refers to.
    EXPECT_EQ(&db().getType(type.id), &type);
    EXPECT_EQ(type.generation, 0u);
    // Fatal on failure, because the next two lines dereference the table.
    ASSERT_NE(type.functions, nullptr);
    EXPECT_NE(type.functions->factory, nullptr);
    EXPECT_NE(type.functions->hasValue, nullptr);
    if (type.isAnonymous()) {
      EXPECT_EQ(type.id, makeAnonymousTypeId(type.nativeTypeIndex.name()));
      EXPECT_EQ(type.module, nullptr);
    } else {
      EXPECT_EQ(&db().findType(type.fullName), &type);
      // A container has no module pointer, although the module itself lists it under containers,
      // as the next test shows. Code that goes from a type to its module has to expect null here
      // too.
      EXPECT_EQ(type.module, type.isContainer() ? nullptr : &core);
    }
  }
  // The name shared by the anonymous types must not lead to one of them. A search without a match
  // gives an invalid TypeInfo, not a null pointer.
  EXPECT_FALSE(db().findType("_unknown").isValid());
}

// The module's lists by category, in registration order; anonymous rows are in none.
TEST_F(CoreTypesTests, ModuleListsByCategory) {
  const ModuleInfo& core = coreModule();
  EXPECT_EQ(core.name, "core");
  // The lists hold 22 primitives, 2 containers, 3 events, 8 models and 2 actions. That makes 37,
  // and with the three anonymous types the forty rows of the listing above. A newly registered
  // named type therefore needs an entry here as well as there.
  EXPECT_EQ(names(core.primitives),
            (std::vector<std::string_view>{"Int32", "Int64", "UInt32", "UInt64", "Float32", "Float64", "String",
                                           "Bool", "StringView", "BinaryBlob", "Any", "EntityId", "ModuleId",
                                           "TypeId", "FieldId", "ByteSize", "ByteSizeDisplayUnit", "TimePoint",
                                           "Path", "TypeSet", "LogLevel", "ObserverScope"}));
  EXPECT_EQ(names(core.containers), (std::vector<std::string_view>{"Dictionary", "Array"}));
  EXPECT_EQ(names(core.events), (std::vector<std::string_view>{"StartEvent", "TickEvent", "ShutdownEvent"}));
  // ResourceState follows SingletonTag directly here, while in the catalogue the two resource
  // actions stand between them: each list keeps the registration order but skips the other
  // categories.
  EXPECT_EQ(names(core.models),
            (std::vector<std::string_view>{"TextData", "DictionaryData", "BinaryData", "SingletonTag",
                                           "ResourceState", "ResourceTag", "ResourceTombstone", "ProfilerData"}));
  EXPECT_EQ(names(core.actions), (std::vector<std::string_view>{"LoadResourceData", "SaveResourceData"}));
}

TEST_F(CoreTypesTests, ResourceActionsAndContainers) {
  for (const TypeInfo* action :
       {&typeInfo<core::actions::LoadResourceData>(), &typeInfo<core::actions::SaveResourceData>()}) {
    SCOPED_TRACE(action->name);
    EXPECT_TRUE(action->isWorkerSafe());
    EXPECT_NE(action->functions->callAsAction, nullptr);
    // The address is compared because the name alone would not do: three types are called
    // _unknown. The check is fatal, so the two lines after it read the expected type.
    ASSERT_EQ(action->resultType, &typeInfo<Nothing>()) << "the record registered anonymously last";
    EXPECT_EQ(action->resultType->name, "_unknown");
    EXPECT_EQ(action->resultType->category, TypeCategory::kUnknown);
  }
  const TypeInfo& array = typeInfo<Array<Any>>();
  // A container names itself as its container type, so containerType and containedType can be read
  // together from the same TypeInfo.
  EXPECT_EQ(array.containerType, &array);
  EXPECT_EQ(array.containedType, &typeInfo<Any>());
  const TypeInfo& dictionary = typeInfo<Dictionary<Any>>();
  EXPECT_EQ(dictionary.containerType, &dictionary);
  EXPECT_EQ(dictionary.containedType, &typeInfo<Any>());
  // A type without a result refers to the shared invalid TypeInfo rather than to null, unlike the
  // module pointer, which is null when there is none.
  EXPECT_EQ(typeInfo<int>().resultType, &TypeInfo::invalid());
}

// Which operations the tables of the records, events, actions and anonymous types hold:
// records and events compare field by field (no equality of their own), the profiler record
// and resource handles bring theirs.
TEST_F(CoreTypesTests, OperationEntriesOfTheRecordTypes) {
  // The flags say whether an entry is present in the table, not what it returns. The type is held
  // by reference so that its address can be compared with the type of a value made by the factory.
  struct Row {
    const TypeInfo& type;
    bool equals;
    bool less;
    bool hash;
  };
  const Row rows[] = {
      {typeInfo<core::events::StartEvent>(), false, false, false},
      {typeInfo<core::TextData>(), false, false, false},
      {typeInfo<core::DictionaryData>(), false, false, false},
      {typeInfo<core::SingletonTag>(), false, false, false},
      {typeInfo<core::actions::LoadResourceData>(), false, false, false},
      {typeInfo<core::ResourceState>(), false, false, false},
      {typeInfo<detail::ResourceTag>(), false, false, false},
      {typeInfo<detail::ResourceTombstone>(), false, false, false},
      {typeInfo<debug::ProfilerFrame>(), true, false, false},
      {typeInfo<ResourceHandle>(), true, true, false},
      {typeInfo<SystemContext>(), false, false, false},
      {typeInfo<Nothing>(), false, false, false},
  };
  for (const Row& row : rows) {
    // The native type name is added because three of the rows have the same full name and could
    // not be told apart in a failure message.
    SCOPED_TRACE(fmt::format("{} ({})", row.type.fullName, row.type.nativeTypeIndex.name()));
    const TypeFunctions& functions = *row.type.functions;
    // Turns the pointer into a bool first, so the check asks for presence in both directions: an
    // entry that appears unexpectedly fails just like one that is missing.
    EXPECT_EQ(functions.equals != nullptr, row.equals);
    EXPECT_EQ(functions.less != nullptr, row.less);
    EXPECT_EQ(functions.hash != nullptr, row.hash);
    EXPECT_EQ(functions.getEnumValues, nullptr);
    EXPECT_EQ(functions.convertFrom, nullptr);
    // The factory returns an Any, and the value in it must report this very type. This catches a
    // table attached to the wrong TypeInfo.
    EXPECT_EQ(&functions.factory().type(), &row.type);
  }

  // Profiler frames compare their entry counts and totals, not the entries.
  debug::ProfilerFrame first;
  first.entries.push_back({"update", 0, 10});
  first.frameIndex = 3;
  debug::ProfilerFrame second = first;
  // Renaming an entry leaves the number of entries and the totals as they were, so the frames
  // still count as equal.
  second.entries[0].name = "render";
  EXPECT_TRUE(Any(first).equals(Any(second)));
  second.threadId = 1;
  EXPECT_FALSE(Any(first).equals(Any(second)));
  // Copying again resets the thread id, so that the additional entry is the only difference left
  // for the last check.
  second = first;
  second.entries.push_back({});
  EXPECT_FALSE(Any(first).equals(Any(second)));

  // Declared defaults.
  const Any load = typeInfo<core::actions::LoadResourceData>().functions->factory();
  const auto* action = load.tryGet<core::actions::LoadResourceData>();
  ASSERT_NE(action, nullptr);
  EXPECT_FALSE(action->sourcePath.valid());
  EXPECT_FALSE(action->formatExtension.has_value());
  EXPECT_TRUE(action->types.types.empty());
  EXPECT_FALSE(action->forceReload);
  EXPECT_FALSE(action->resourceHandle.has_value());
  const Any context = typeInfo<SystemContext>().functions->factory();
  EXPECT_EQ(context.tryGet<SystemContext>()->storage, nullptr);
  // Two default handles are equal and neither is less than the other, which keeps equals and less
  // consistent with each other.
  EXPECT_TRUE(Any(ResourceHandle{}).equals(Any(ResourceHandle{})));
  EXPECT_FALSE(Any(ResourceHandle{}).less(Any(ResourceHandle{})));
}

TEST_F(CoreTypesTests, ObserverScopeNamesAndConversions) {
  const TypeInfo& scope = typeInfo<ObserverScope>();
  // This array hides the fixture's helper of the same name within the test. Its fourth entry
  // belongs to value 3, which is not an enumerator.
  const std::string_view names[] = {"kSelf", "kSelfAndChildren", "kChildren", ""};
  for (std::uint32_t value = 0; value < 4; ++value) {
    SCOPED_TRACE(value);
    EXPECT_EQ(scope.functions->getEnumName(value), names[value]);
  }
  EXPECT_EQ(scope.functions->getEnumValues(), (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(scope.meta->children().size(), 3u);

  // Text is matched without the leading k and without regard to case, while the conversion to text
  // two lines below gives the full enumerator name.
  EXPECT_EQ(Any("children").tryConvert<ObserverScope>(), ObserverScope::kChildren);
  EXPECT_EQ(Any(3u).tryConvert<ObserverScope>(), std::nullopt);
  EXPECT_EQ(Any(ObserverScope::kSelfAndChildren).tryConvert<std::string>(), "kSelfAndChildren");
  // Called through the table, a failed conversion is reported as an Any of invalid type, whereas
  // tryConvert above gives an empty optional.
  EXPECT_FALSE(scope.functions->convertFrom(Any(BinaryBlob{1, 2})).type().isValid());
  EXPECT_FALSE(scope.functions->canConvertFrom(TypeId{0}));
}

// The display units have gaps: numbers and texts convert only to one of the fourteen units.
TEST_F(CoreTypesTests, DisplayUnitConversions) {
  // The label goes into the trace, since the source is an Any and the cases differ in type as well
  // as in value: 13 is given as Int32, 16 as UInt32 and 2 as UInt64.
  struct Case {
    const char* label;
    Any source;
    std::optional<Unit> expected;
  };
  // Text may be a name or a number. Leading blanks and trailing letters are tolerated in a number,
  // so " 16" gives 16 and "32abc" gives 32, but the number must still be a unit: 6, 7, 14 and 33
  // are not. The wide values guard against cutting to 32 bits before the check: -4294967264 is 32
  // - 2^32, so its low 32 bits are 32 and would pass as kAutoDecimal.
  const Case cases[] = {
      {"text kMiB", Any("kMiB"), Unit::kMiB},
      {"text MIB", Any("MIB"), Unit::kMiB},
      {"text kb", Any("kb"), Unit::kkB},
      {"text KB", Any("KB"), Unit::kkB},
      {"text KiB", Any("KiB"), Unit::kKiB},
      {"text autodecimal", Any("autodecimal"), Unit::kAutoDecimal},
      {"text BytesDecimal", Any("BytesDecimal"), Unit::kBytesDecimal},
      {"text ' 16'", Any(" 16"), Unit::kAutoBinary},
      {"text 32abc", Any("32abc"), Unit::kAutoDecimal},
      {"text 6", Any("6"), std::nullopt},
      {"text 33", Any("33"), std::nullopt},
      {"text -1", Any("-1"), std::nullopt},
      {"text bytes", Any("bytes"), std::nullopt},
      {"empty text", Any(""), std::nullopt},
      {"Int32 -1", Any(-1), std::nullopt},
      {"Int32 13", Any(13), Unit::kPB},
      {"Int32 14", Any(14), std::nullopt},
      {"UInt32 7", Any(7u), std::nullopt},
      {"UInt32 16", Any(16u), Unit::kAutoBinary},
      {"UInt64 4294967296", Any(4294967296ULL), std::nullopt},
      {"UInt64 2", Any(2ULL), Unit::kMiB},
      {"Int64 32", Any(32LL), Unit::kAutoDecimal},
      {"Int64 -4294967264", Any(-4294967264LL), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case takes two routes, tryConvert on the Any and the table entry directly, and both
    // must agree on whether the source is acceptable.
    EXPECT_EQ(c.source.tryConvert<Unit>(), c.expected);
    const Any converted = typeInfo<Unit>().functions->convertFrom(c.source);
    EXPECT_EQ(converted.type().isValid(), c.expected.has_value());
  }

  Any read;
  EXPECT_FALSE(read.fromString("6", typeInfo<Unit>())) << "typed values take the same rules";
  EXPECT_TRUE(read.fromString("kb", typeInfo<Unit>()));
  EXPECT_EQ(read.tryConvert<Unit>(), Unit::kkB);

  EXPECT_EQ(Any(Unit::kMiB).tryConvert<std::string>(), "kMiB");
  // A cast bypasses the check, so an Any can hold a unit without a name. Its text is then the
  // plain number, which the conversion above would not accept back.
  EXPECT_EQ(Any(static_cast<Unit>(7)).tryConvert<std::string>(), "7") << "stored without conversion";
  EXPECT_EQ(Any(Unit::kAutoDecimal).tryConvert<long long>(), 32);
  EXPECT_EQ(Any(Unit::kkB).tryConvert<unsigned int>(), 9u);
}

}  // namespace
}  // namespace fyrne
