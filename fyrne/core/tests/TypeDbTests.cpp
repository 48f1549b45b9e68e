/*
 * Checks what TypeDb stores and returns for modules, types, fields and attribute groups: which
 * record wins when an id or name repeats, what a failed lookup yields and what a frozen database
 * still accepts. The database keeps the addresses of the records it is given, so many expectations
 * compare pointers, and a record must live as long as it can be looked up. Tests that need the
 * built-in types call bindCore() first, which fills the records that typeInfo<T>() returns. The
 * death tests send assertion text to stderr inside the child process so that their patterns can
 * match it.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/Array.h"
#include "fyrne/BinaryBlob.h"
#include "fyrne/ByteSize.h"
#include "fyrne/Dictionary.h"
#include "fyrne/LogLevel.h"
#include "fyrne/Path.h"
#include "fyrne/TimePoint.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeSet.h"
#include "support/TypeDbFixture.h"

namespace fyrne {
namespace {

using testing::reportAssertionsToStderr;
using TypeDbTests = testing::TypeDbTest;
using TypeDbDeathTest = testing::TypeDbTest;

// A tag type stands for a module in bindModule and also gives access to its attribute group
// through metaData<Tag>().
struct OtherModuleTag {};
struct LateModuleTag {};

TEST_F(TypeDbTests, FailedLookupsYieldTheInvalidRecords) {
  // Covers both the reserved id 0 and an id that was never registered; they must give the same
  // result.
  for (TypeId id : {TypeId{0}, TypeId{12345}}) {
    const TypeInfo& type = db().getType(id);
    // Compares addresses, because a failed lookup returns the one shared invalid record. Callers
    // can read its members without a null check and test isValid() instead.
    EXPECT_EQ(&type, &TypeInfo::invalid());
    EXPECT_EQ(type.id, TypeId{0});
    EXPECT_EQ(type.category, TypeCategory::kUnknown);
    EXPECT_TRUE(type.fields.empty());
    EXPECT_EQ(type.functions, nullptr);
    EXPECT_EQ(type.nativeTypeIndex, std::type_index(typeid(void)));
    EXPECT_EQ(type.categoryName(), "unknown");
    EXPECT_FALSE(type.isValid());
  }
  const FieldInfo& field = db().getField("core.model.Nothing.here");
  EXPECT_EQ(&field, &FieldInfo::invalid());
  EXPECT_FALSE(field.type->isValid()) << "the invalid field's type is a record, not a null pointer";
  EXPECT_FALSE(field.ownerType->isValid());
  EXPECT_FALSE(db().findType("core.primitives.Nothing").isValid());
}

TEST_F(TypeDbTests, CategoryWords) {
  struct Case {
    int category;
    std::string_view singular;
    std::string_view plural;
  };
  // Besides the six real categories 0 to 5, the table tries 6, the first value past the end, and
  // 255, the largest that fits the uint8_t parameter. Both must fall back to "unknown". The plural
  // of "model" is "model" as well.
  const Case cases[] = {
      {0, "unknown", "unknown"},   {1, "model", "model"},           {2, "action", "actions"},
      {3, "event", "events"},      {4, "primitive", "primitives"}, {5, "container", "containers"},
      {6, "unknown", "unknown"},   {255, "unknown", "unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    EXPECT_EQ(TypeCategory::singularName(static_cast<std::uint8_t>(c.category)), c.singular);
    EXPECT_EQ(TypeCategory::pluralName(static_cast<std::uint8_t>(c.category)), c.plural);
  }
}

TEST_F(TypeDbTests, AddModuleKeepsTheFirstRecordOfAnId) {
  auto module = [](std::uint32_t id, std::string_view name) {
    ModuleInfo info;
    info.id = ModuleId{id};
    info.name = name;
    return info;
  };
  // Named locals, because getModule() hands back the address of the record that was added.
  ModuleInfo first = module(7, "first");
  ModuleInfo second = module(7, "second");
  ModuleInfo none = module(0, "none");
  db().addModule(first);
  db().addModule(second);
  // Id 0 marks an invalid module, so this record is ignored and the lookup below stays null.
  db().addModule(none);
  EXPECT_EQ(db().getModule(ModuleId{7}), &first);
  EXPECT_EQ(db().getModule(ModuleId{0}), nullptr);
}

TEST_F(TypeDbTests, ModulesAreListedInTheOrderTheyWereBound) {
  struct ZetaTag {};
  struct AlphaTag {};
  db().bindModule<ZetaTag>("zeta", [](TypeDb&) {});
  db().bindModule<AlphaTag>("alpha", [](TypeDb&) {});
  // Binding zeta again neither adds a second entry nor moves it behind alpha. The names are not in
  // alphabetical order, so a sorted list would fail the check.
  db().bindModule<ZetaTag>("zeta", [](TypeDb&) {});
  std::vector<std::string_view> names;
  for (const ModuleInfo* module : db().modules()) {
    names.push_back(module->name);
  }
  EXPECT_EQ(names, (std::vector<std::string_view>{"zeta", "alpha"}));
}

TEST_F(TypeDbTests, AddTypeKeepsTheFirstRecordOfAnIdAndOfAFullName) {
  TypeInfo first;
  first.id = TypeId{42};
  first.fullName = "x.model.A";
  // The copy shares the id, full name and generation of the first, so neither lookup may switch to
  // it.
  TypeInfo second = first;
  Attributes metaFirst;
  Attributes metaSecond;
  db().addType(first, metaFirst);
  db().addType(second, metaSecond);
  EXPECT_EQ(&db().getType(TypeId{42}), &first);
  EXPECT_EQ(&db().findType("x.model.A"), &first);
  EXPECT_EQ(db().getMetaData(TypeId{42}), &metaSecond) << "the latest attribute group replaces";

  TypeInfo newer = first;
  // The generation affects the name lookup only. From here on the two lookups disagree for the
  // same type: findType("x.model.A") gives the newer record, while getType(TypeId{42}) still gives
  // the first.
  newer.generation = 1;
  db().addType(newer, metaFirst);
  EXPECT_EQ(&db().findType("x.model.A"), &newer) << "a larger generation replaces the name entry";
  EXPECT_EQ(&db().getType(TypeId{42}), &first);
}

TEST_F(TypeDbTests, AFrozenDatabaseRecordsNewTypesByIdOnly) {
  db().setFrozen(true);
  TypeInfo late;
  late.id = TypeId{77};
  late.fullName = "late";
  Attributes meta;
  // Adding a type while frozen is accepted, unlike adding a field or binding a module. The record
  // can be found by id, but its name and attribute group are not stored.
  db().addType(late, meta);
  EXPECT_EQ(&db().getType(TypeId{77}), &late);
  EXPECT_FALSE(db().findType("late").isValid());
  EXPECT_EQ(db().getMetaData(TypeId{77}), nullptr);

  db().setFrozen(false);
  // Registered outside any module, so the full name is plain "Again" with no module prefix.
  EXPECT_TRUE(db().registerModel<Nothing>("Again"));
  EXPECT_TRUE(db().findType("Again").isValid()) << "after the stop the database accepts registrations";
}

TEST_F(TypeDbDeathTest, AFrozenDatabaseRefusesFieldsAndModules) {
  // The freeze happens in the child process, so the database of the parent stays open for the
  // second check.
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        db().setFrozen(true);
        FieldInfo field;
        db().addField(field);
      },
      ::testing::ExitedWithCode(1), "Assertion \"!isFrozen\\(\\)\" failed in TypeDb.cpp");
  // The core module is bound before the freeze, since binding it afterwards would already trigger
  // the message and the late module would prove nothing.
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        bindCore();
        db().setFrozen(true);
        db().bindModule<LateModuleTag>("late", [](TypeDb&) {});
      },
      ::testing::ExitedWithCode(1), "Must bind all modules before starting the first system!");
}

TEST_F(TypeDbDeathTest, ACategoryAboveFiveIsAnAssertion) {
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        db().bindModule<OtherModuleTag>("other", [](TypeDb& typeDb) {
          // Static, because the database keeps the address of the record and of its attributes
          // after the registration function returns.
          static TypeInfo odd;
          odd.id = TypeId{99};
          // One past kContainer, the highest category, which is 5.
          odd.category = static_cast<TypeCategory::Value>(6);
          static Attributes meta;
          typeDb.addType(odd, meta);
        });
      },
      ::testing::ExitedWithCode(1), "typeInfo->category == TypeCategory::kUnknown");
}

TEST_F(TypeDbTests, BindingAModuleTwiceReturnsAtOnce) {
  int runs = 0;
  // Counts its runs, to show that the second bind skips the registrations instead of just
  // returning false.
  auto registrations = [&runs](TypeDb&) { ++runs; };
  EXPECT_TRUE(db().bindModule<OtherModuleTag>("other", registrations));
  EXPECT_FALSE(db().bindModule<OtherModuleTag>("other", registrations));
  EXPECT_EQ(runs, 1);
  // A module's id is the hash of its name, so it can be looked up without keeping anything from
  // the bind.
  const ModuleInfo* module = db().getModule(ModuleId{hashStringId("other")});
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->name, "other");
  EXPECT_EQ(module->meta, &TypeDb::metaData<OtherModuleTag>());
  // The current module is set only while registrations run; left set, it would claim types
  // registered later.
  EXPECT_EQ(db().currentModule(), nullptr);
}

TEST_F(TypeDbTests, BindingAModuleNameWithABlankThrows) {
  // A bad name raises a catchable exception, whereas a late bind ends the process.
  EXPECT_THROW(db().bindModule<OtherModuleTag>("two words", [](TypeDb&) {}), std::logic_error);
}

// The core value types: ids, names, categories, flags and module lists.
TEST_F(TypeDbTests, CoreValueTypes) {
  bindCore();
  // Holds a reference to the record itself, so the address checks below compare the registered
  // object and not a copy.
  struct Row {
    const TypeInfo& type;
    std::string_view name;
    std::string_view fullName;
    TypeCategory::Value category;
    std::uint32_t flags;
  };
  // Primitives carry the "core.primitives." prefix in their full name, while the two containers
  // use their bare name. The loop below derives the expected id and module from that difference.
  const Row rows[] = {
      {typeInfo<int>(), "Int32", "core.primitives.Int32", TypeCategory::kPrimitive, 0x400},
      {typeInfo<long long>(), "Int64", "core.primitives.Int64", TypeCategory::kPrimitive, 0x400},
      {typeInfo<unsigned int>(), "UInt32", "core.primitives.UInt32", TypeCategory::kPrimitive, 0x400},
      {typeInfo<unsigned long long>(), "UInt64", "core.primitives.UInt64", TypeCategory::kPrimitive, 0x400},
      {typeInfo<float>(), "Float32", "core.primitives.Float32", TypeCategory::kPrimitive, 0x400},
      {typeInfo<double>(), "Float64", "core.primitives.Float64", TypeCategory::kPrimitive, 0x400},
      {typeInfo<std::string>(), "String", "core.primitives.String", TypeCategory::kPrimitive, 0x2},
      {typeInfo<bool>(), "Bool", "core.primitives.Bool", TypeCategory::kPrimitive, 0x400},
      {typeInfo<std::string_view>(), "StringView", "core.primitives.StringView", TypeCategory::kPrimitive, 0x2},
      {typeInfo<BinaryBlob>(), "BinaryBlob", "core.primitives.BinaryBlob", TypeCategory::kPrimitive, 0x2},
      {typeInfo<Any>(), "Any", "core.primitives.Any", TypeCategory::kPrimitive, 0x202},
      {typeInfo<Dictionary<Any>>(), "Dictionary", "Dictionary", TypeCategory::kContainer, 0x1000},
      {typeInfo<Array<Any>>(), "Array", "Array", TypeCategory::kContainer, 0x800},
      {typeInfo<EntityId>(), "EntityId", "core.primitives.EntityId", TypeCategory::kPrimitive, 0x8},
      {typeInfo<ModuleId>(), "ModuleId", "core.primitives.ModuleId", TypeCategory::kPrimitive, 0x8},
      {typeInfo<TypeId>(), "TypeId", "core.primitives.TypeId", TypeCategory::kPrimitive, 0x8},
      {typeInfo<FieldId>(), "FieldId", "core.primitives.FieldId", TypeCategory::kPrimitive, 0x8},
      {typeInfo<ByteSize>(), "ByteSize", "core.primitives.ByteSize", TypeCategory::kPrimitive, 0x2},
      {typeInfo<ByteSize::DisplayUnit>(), "ByteSizeDisplayUnit", "core.primitives.ByteSizeDisplayUnit",
       TypeCategory::kPrimitive, 0x8},
      {typeInfo<TimePoint>(), "TimePoint", "core.primitives.TimePoint", TypeCategory::kPrimitive, 0x2},
      {typeInfo<Path>(), "Path", "core.primitives.Path", TypeCategory::kPrimitive, 0x2},
      {typeInfo<TypeSet>(), "TypeSet", "core.primitives.TypeSet", TypeCategory::kPrimitive, 0x2},
      {typeInfo<LogLevel>(), "LogLevel", "core.primitives.LogLevel", TypeCategory::kPrimitive, 0x8},
  };
  const ModuleInfo* core = db().getModule(ModuleId{hashStringId("core")});
  ASSERT_NE(core, nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const bool container = row.category == TypeCategory::kContainer;
    EXPECT_EQ(row.type.name, row.name);
    EXPECT_EQ(row.type.fullName, row.fullName);
    EXPECT_EQ(row.type.category, row.category);
    EXPECT_EQ(row.type.flags, row.flags);
    EXPECT_EQ(row.type.id, makeTypeId(container ? "" : "core", row.name));
    EXPECT_EQ(&db().getType(row.type.id), &row.type);
    EXPECT_EQ(&db().findType(row.fullName), &row.type);
    // A container has no module pointer, yet the core module still lists it in its containers, as
    // checked further down.
    EXPECT_EQ(row.type.module, container ? nullptr : core);
    EXPECT_EQ(row.type.generation, 0u);
    // Unset type links point to the invalid record and not to null, so they can be followed
    // without a check.
    EXPECT_EQ(row.type.resultType, &TypeInfo::invalid());
    // Fatal, because the next lines dereference the pointer.
    ASSERT_NE(row.type.functions, nullptr);
    EXPECT_NE(row.type.functions->factory, nullptr);
    EXPECT_NE(row.type.functions->hasValue, nullptr);
    EXPECT_EQ(db().getMetaData(row.type.id), row.type.meta);
    // DisplayUnit is nested in ByteSize and has it as parent. The other types have the record of
    // void as parent, which is again not a null pointer.
    if (row.name == "ByteSizeDisplayUnit") {
      EXPECT_EQ(row.type.parentType, &typeInfo<ByteSize>());
    } else {
      EXPECT_EQ(row.type.parentType, &typeInfo<void>());
    }
  }
  // The loop computes its expected ids with makeTypeId() itself and would not notice a change in
  // the hashing. These fixed numbers would.
  EXPECT_EQ(db().getType(TypeId{0x34e3faa1u}).name, "Int32");
  EXPECT_EQ(db().getType(TypeId{0xf903da9du}).name, "Array");
  EXPECT_EQ(typeInfo<int>().size, 4u);
  EXPECT_EQ(typeInfo<ByteSize>().size, 8u);

  // The module lists, in registration order; the display unit follows ByteSize directly.
  std::vector<std::string_view> primitives;
  // Of the 23 rows above, 21 are primitives and appear here; the other two are in the separate
  // containers list. The order matters, so moving a registration breaks this check.
  for (const TypeInfo* type : core->primitives) {
    primitives.push_back(type->name);
  }
  EXPECT_EQ(primitives, (std::vector<std::string_view>{
                            "Int32", "Int64", "UInt32", "UInt64", "Float32", "Float64", "String", "Bool",
                            "StringView", "BinaryBlob", "Any", "EntityId", "ModuleId", "TypeId", "FieldId",
                            "ByteSize", "ByteSizeDisplayUnit", "TimePoint", "Path", "TypeSet", "LogLevel"}));
  ASSERT_EQ(core->containers.size(), 2u);
  EXPECT_EQ(core->containers[0]->name, "Dictionary");
  EXPECT_EQ(core->containers[1]->name, "Array");

  // The generic containers hold Any values and belong to themselves.
  const TypeInfo& array = typeInfo<Array<Any>>();
  // The generic container is its own container type, and its contained type is Any.
  EXPECT_EQ(array.containerType, &array);
  EXPECT_EQ(array.containedType, &typeInfo<Any>());
  EXPECT_EQ(typeInfo<Dictionary<Any>>().containerType, &typeInfo<Dictionary<Any>>());
  EXPECT_TRUE(typeInfo<Any>().isAny());
}

TEST_F(TypeDbTests, EnumValuesGetChildAttributeGroups) {
  bindCore();
  const TypeInfo& logLevel = typeInfo<LogLevel>();
  ASSERT_NE(logLevel.functions->getEnumValues, nullptr);
  const std::vector<std::uint32_t>& values = logLevel.functions->getEnumValues();
  EXPECT_EQ(values, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6}));
  ASSERT_EQ(logLevel.meta->children().size(), 7u);
  for (std::uint32_t value : values) {
    // Indexing the children by value works because the LogLevel values run from 0 to 6 without a
    // gap. In DisplayUnit, for example, value 8 is at position 6 of the list.
    EXPECT_EQ(logLevel.meta->children()[value].key, value);
  }
  EXPECT_EQ(logLevel.functions->getEnumName(3), "kWarning");
  // 7 is the first value past the last level; an unknown value gives an empty name and no error.
  EXPECT_EQ(logLevel.functions->getEnumName(7), "");
  // Id types are not enums but still provide both functions, which return an empty list and an
  // empty name.
  EXPECT_TRUE(typeInfo<TypeId>().functions->getEnumValues().empty());
  EXPECT_EQ(typeInfo<EntityId>().functions->getEnumName(0), "");

  const TypeInfo& unit = typeInfo<ByteSize::DisplayUnit>();
  // The values jump from 5 to 8 and from 13 to 16 and 32, so code must walk this list and not
  // count up from 0.
  EXPECT_EQ(unit.functions->getEnumValues(),
            (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 16, 32}));
  EXPECT_EQ(unit.functions->getEnumName(32), "kAutoDecimal");
  EXPECT_EQ(unit.functions->getEnumName(6), "") << "a gap has no name";
}

TEST_F(TypeDbTests, TypeSetFromRegisteredRecords) {
  bindCore();
  const TypeSet set{typeInfo<bool>(), typeInfo<int>(), typeInfo<std::string>()};
  std::vector<TypeId> expected{typeInfo<bool>().id, typeInfo<int>().id, typeInfo<std::string>().id};
  // The set keeps its ids sorted, whatever the order of the arguments, so the expected list has to
  // be sorted before the comparison.
  std::ranges::sort(expected);
  EXPECT_EQ(set.types, expected);
}

TEST_F(TypeDbDeathTest, TypeSetFromAnUnregisteredRecordIsAnAssertion) {
  // Nothing calls bindCore() here, so the record of int is still unregistered and the set refuses
  // it.
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        const TypeSet set{typeInfo<int>()};
      },
      ::testing::ExitedWithCode(1), "Assertion \"type\" failed in TypeSet.cpp");
}

TEST_F(TypeDbTests, ResetForgetsEveryRegistration) {
  bindCore();
  ASSERT_TRUE(typeInfo<int>().isValid());
  TypeDb::resetForTesting();
  // The reset also clears the record behind typeInfo<int>(), not just the lookup tables; otherwise
  // it would still claim to be valid.
  EXPECT_FALSE(typeInfo<int>().isValid());
  EXPECT_FALSE(db().getType(makeTypeId("core", "Int32")).isValid());
  EXPECT_EQ(db().getModule(ModuleId{hashStringId("core")}), nullptr);
  EXPECT_TRUE(TypeDb::metaData<LogLevel>().empty());
  EXPECT_FALSE(Any(5).tryConvert<std::string>().has_value()) << "conversions are forgotten too";
  // Works only because the reset also forgot that the core module was bound; a repeated bind would
  // otherwise return at once and leave the records empty.
  bindCore();
  EXPECT_EQ(typeInfo<int>().fullName, "core.primitives.Int32");
  // The conversion from int to string that failed after the reset is back, so binding the core
  // restores conversions along with the types.
  EXPECT_EQ(Any(5).tryConvert<std::string>(), "5");
}

}  // namespace
}  // namespace fyrne
