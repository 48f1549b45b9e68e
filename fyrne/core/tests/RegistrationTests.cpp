#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fyrne/Any.h"
#include "fyrne/Array.h"
#include "fyrne/ByteSize.h"
#include "fyrne/Dictionary.h"
#include "fyrne/Path.h"
#include "fyrne/Result.h"
#include "fyrne/TimePoint.h"
#include "fyrne/TypeDb.h"
#include "support/TypeDbFixture.h"

namespace fyrne {
namespace {

using testing::reportAssertionsToStderr;

// ---- a small application module --------------------------------------------------------------

struct TestModuleTag {};
struct LateModuleTag {};
struct LaterModuleTag {};

enum class Phase : std::uint32_t { kPending, kRunning, kDone };

struct Size {
  int width = 0;
  int height = 0;
};

// Nobody registers these two by name: they become anonymous when used as field types.
struct Hidden {
  int value = 7;
};
struct HiddenTag {};

struct Task {
  long long id = 0;
  std::string name;
  Phase phase = Phase::kPending;
  bool urgent = false;
  std::optional<std::string> note;
  std::optional<Phase> lastPhase;
  Array<Path> files;
  Dictionary<std::string> labels;
  Size size;
  Hidden hidden;
  HiddenTag hiddenTag;
  TimePoint createdAt;
  Path folder;
  int priority = 1;
  Any extra;

  std::string title() const { return name + "!"; }
  int limit() const { return m_limit; }
  void setLimit(int limit) { m_limit = limit; }

private:
  int m_limit = 3;
};

void clampPriority(int& priority) { priority = std::clamp(priority, 1, 4); }

struct SelectedTag {};

struct Started {};

struct Fire {
  void operator()(ActionContext&) const {}
};
struct Compute {
  int input = 0;
  int operator()(ActionContext&) const { return input * 2; }
};
struct Check {
  bool fail = false;
  Result<std::string> operator()(ActionContext&) const {
    if (fail) {
      return Error("Check failed with {}", 42);
    }
    return std::string("fine");
  }
};
struct Load {
  int resource = 0;
  Result<Nothing> operator()(ActionContext&) const { return Nothing{}; }
};
struct Counter {
  int count = 0;
  int operator()(ActionContext&) { return ++count; }  // changes its own record
};

void registerTestTypes(TypeDb& db) {
  db.registerEnum<Phase>("Phase", {{Phase::kPending, "kPending"}, {Phase::kRunning, "kRunning"}, {Phase::kDone, "kDone"}},
                         [](TypeBuilder<Phase>& t) {
                           t.valueLabel(Phase::kPending, "Waiting");
                           t.valueLabel(Phase::kDone, "Finished");
                         });
  db.registerModel<Task>("Task", [](TypeBuilder<Task>& t) {
    t.db().registerModel<Size>("Size", [](TypeBuilder<Size>& s) {
      s.bindField<&Size::width>("width");
      s.bindField<&Size::height>("height");
    });
    t.bindField<&Task::id>("id", FieldOptions::kIndex);
    t.bindField<&Task::name>("name");
    t.bindField<&Task::phase>("phase");
    t.bindField<&Task::urgent>("urgent");
    t.bindField<&Task::note>("note");
    t.bindField<&Task::lastPhase>("lastPhase");
    t.bindField<&Task::files>("files");
    t.bindField<&Task::labels>("labels", FieldOptions::kTransient);
    t.bindField<&Task::size>("size");
    t.bindField<&Task::hidden>("hidden");
    t.bindField<&Task::hiddenTag>("hiddenTag");
    t.bindField<&Task::createdAt>("createdAt");
    t.bindField<&Task::folder>("folder", FieldOptions::kReadOnly);
    t.bindConstrainedField<&Task::priority, &clampPriority>("priority");
    t.bindField<&Task::extra>("extra");
    t.bindDerivedField<&Task::title>("title");
    t.bindProperty<&Task::limit, &Task::setLimit>("limit");
  });
  db.registerModel<SelectedTag>("SelectedTag");
  db.registerEvent<Started>("Started");
  db.registerAction<Fire>("Fire");
  db.registerAction<Compute>("Compute", [](TypeBuilder<Compute>& t) { t.bindField<&Compute::input>("input"); });
  db.registerAction<Check>("Check");
  db.registerAction<Load>("Load", TypeOptions::kTransient | TypeOptions::kWorkerSafe);
  db.registerAction<Counter>("Counter");
}

class RegistrationTest : public testing::TypeDbTest {
protected:
  static void bindTestModule() {
    bindCore();
    db().bindModule<TestModuleTag>("test", &registerTestTypes);
  }
  static const ModuleInfo& testModule() { return *db().getModule(ModuleId{hashStringId("test")}); }
  static const ModuleInfo& coreModule() { return *db().getModule(ModuleId{hashStringId("core")}); }

  // A context that the bodies above never touch.
  static ActionContext& context() {
    static std::byte storage[64];
    return *reinterpret_cast<ActionContext*>(storage);
  }

  static std::vector<std::string_view> names(const std::vector<const TypeInfo*>& types) {
    std::vector<std::string_view> result;
    for (const TypeInfo* type : types) {
      result.push_back(type->name);
    }
    return result;
  }
};

using RegistrationTests = RegistrationTest;
using RegistrationDeathTest = RegistrationTest;

TEST_F(RegistrationTests, NamesCategoriesAndFlags) {
  bindTestModule();
  struct Row {
    const TypeInfo& type;
    std::string_view name;
    std::string_view fullName;
    TypeCategory::Value category;
    std::uint32_t flags;
  };
  const Row rows[] = {
      {typeInfo<Phase>(), "Phase", "test.primitives.Phase", TypeCategory::kPrimitive, 0x8},
      {typeInfo<Task>(), "Task", "test.model.Task", TypeCategory::kModel, 0x2},
      {typeInfo<Size>(), "Size", "test.model.Size", TypeCategory::kModel, 0x2},
      {typeInfo<SelectedTag>(), "SelectedTag", "test.model.SelectedTag", TypeCategory::kModel, 0x6},
      {typeInfo<Started>(), "Started", "test.events.Started", TypeCategory::kEvent, 0x6},
      {typeInfo<Fire>(), "Fire", "test.actions.Fire", TypeCategory::kAction, 0x36},
      {typeInfo<Compute>(), "Compute", "test.actions.Compute", TypeCategory::kAction, 0x12},
      {typeInfo<Check>(), "Check", "test.actions.Check", TypeCategory::kAction, 0x52},
      {typeInfo<Load>(), "Load", "test.actions.Load", TypeCategory::kAction, 0xF3},
      {typeInfo<Array<Path>>(), "PathArray", "PathArray", TypeCategory::kContainer, 0x800},
      {typeInfo<Dictionary<std::string>>(), "StringDictionary", "StringDictionary", TypeCategory::kContainer,
       0x1000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.type.name, row.name);
    EXPECT_EQ(row.type.fullName, row.fullName);
    EXPECT_EQ(row.type.category, row.category);
    EXPECT_EQ(row.type.flags, row.flags);
    const bool container = row.category == TypeCategory::kContainer;
    EXPECT_EQ(row.type.id, makeTypeId(container ? "" : "test", row.name));
    EXPECT_EQ(row.type.module, container ? nullptr : &testModule());
    EXPECT_EQ(&db().getType(row.type.id), &row.type);
    EXPECT_EQ(&db().findType(row.fullName), &row.type);
  }
  EXPECT_EQ(typeInfo<Task>().categoryName(), "model");
  EXPECT_EQ(typeInfo<Fire>().categoryName(), "action");

  EXPECT_EQ(names(testModule().primitives), (std::vector<std::string_view>{"Phase"}));
  EXPECT_EQ(names(testModule().models), (std::vector<std::string_view>{"Task", "Size", "SelectedTag"}));
  EXPECT_EQ(names(testModule().events), (std::vector<std::string_view>{"Started"}));
  EXPECT_EQ(names(testModule().actions), (std::vector<std::string_view>{"Fire", "Compute", "Check", "Load", "Counter"}));
  EXPECT_TRUE(testModule().containers.empty());
  // Containers have no module but are listed with their element's module.
  EXPECT_EQ(names(coreModule().containers),
            (std::vector<std::string_view>{"Dictionary", "Array", "PathArray", "StringDictionary"}));
}

TEST_F(RegistrationTests, ParentsAndResultTypes) {
  bindTestModule();
  EXPECT_EQ(typeInfo<Size>().parentType, &typeInfo<Task>()) << "registered inside Task's member list";
  EXPECT_EQ(typeInfo<Task>().parentType, &typeInfo<void>());
  EXPECT_EQ(typeInfo<Array<Path>>().parentType, &typeInfo<Task>());
  EXPECT_FALSE(typeInfo<void>().isValid());
  EXPECT_NE(&typeInfo<void>(), &TypeInfo::invalid());

  EXPECT_EQ(typeInfo<Fire>().resultType, &typeInfo<void>());
  EXPECT_EQ(typeInfo<Compute>().resultType, &typeInfo<int>());
  EXPECT_EQ(typeInfo<Check>().resultType, &typeInfo<std::string>());
  EXPECT_EQ(typeInfo<Load>().resultType, &typeInfo<Nothing>());
  EXPECT_FALSE(typeInfo<Nothing>().isValid()) << "a result type is referred to, not registered";
  EXPECT_EQ(typeInfo<Task>().resultType, &TypeInfo::invalid());
}

TEST_F(RegistrationTests, ContainerRecords) {
  bindTestModule();
  const TypeInfo& paths = typeInfo<Array<Path>>();
  EXPECT_EQ(paths.containerType, &typeInfo<Array<Any>>());
  EXPECT_EQ(paths.containedType, &typeInfo<Path>());
  EXPECT_EQ(paths.size, sizeof(Array<Path>));
  EXPECT_FALSE(typeInfo<Array<Path>>().isAnonymous());
  const TypeInfo& labels = typeInfo<Dictionary<std::string>>();
  EXPECT_EQ(labels.containerType, &typeInfo<Dictionary<Any>>());
  EXPECT_EQ(labels.containedType, &typeInfo<std::string>());

  // A specialization of a new element type: the element's name, then the base's.
  EXPECT_EQ(typeInfo<Array<long long>>().name, "Int64Array");
  EXPECT_EQ(typeInfo<Array<long long>>().id, makeTypeId("", "Int64Array"));
  EXPECT_EQ(typeInfo<Array<long long>>().containedType, &typeInfo<long long>());
  EXPECT_EQ(typeInfo<Dictionary<Phase>>().name, "PhaseDictionary");
  EXPECT_EQ(names(testModule().containers), (std::vector<std::string_view>{"PhaseDictionary"}));
  EXPECT_EQ(makeTypeId("", "ProductTaskIssueArray"), TypeId{0xd846429eu});
  EXPECT_EQ(typeInfo<Array<Any>>().name, "Array") << "the generic container keeps its own name";
}

TEST_F(RegistrationTests, FieldRecords) {
  bindTestModule();
  const TypeInfo& task = typeInfo<Task>();
  const std::vector<std::string_view> expected{"id",     "name",      "phase",     "urgent", "note",  "lastPhase",
                                               "files",  "labels",    "size",      "hidden", "hiddenTag",
                                               "createdAt", "folder", "priority",  "extra",  "title", "limit"};
  ASSERT_EQ(task.fields.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const FieldInfo& field = *task.fields[i];
    SCOPED_TRACE(field.name);
    EXPECT_EQ(field.name, expected[i]);
    EXPECT_EQ(field.index, i);
    EXPECT_EQ(field.id, FieldId{hashStringId(expected[i])});
    EXPECT_EQ(field.ownerType, &task);
    EXPECT_EQ(field.fullName, "test.model.Task." + std::string(expected[i]));
    EXPECT_EQ(&db().getField(field.fullName), &field);
    EXPECT_EQ(&task.getField(field.id), &field);
    EXPECT_EQ(&task.getField(field.name), &field);
    EXPECT_EQ(field.isIndex, i == 0);
    EXPECT_EQ(field.isOptional, field.name == "note" || field.name == "lastPhase");
    EXPECT_EQ(field.isTransient, field.name == "labels");
    EXPECT_EQ(field.isReadOnly, field.name == "folder" || field.name == "title");
    ASSERT_NE(field.functions, nullptr);
    EXPECT_NE(field.functions->getter, nullptr);
    EXPECT_EQ(field.functions->setter == nullptr, field.name == "title");
    EXPECT_EQ(field.functions->constraint != nullptr, field.name == "priority");
  }
  EXPECT_EQ(task.indexField, task.fields[0]);
  EXPECT_EQ(task.indexMode, 1u);
  EXPECT_EQ(typeInfo<Size>().indexMode, 0u);
  EXPECT_EQ(task.getField("id").type, &typeInfo<long long>());
  EXPECT_EQ(task.getField("note").type, &typeInfo<std::string>()) << "an optional field has its content's type";
  EXPECT_EQ(task.getField("files").type, &typeInfo<Array<Path>>());
  EXPECT_EQ(task.getField("title").type, &typeInfo<std::string>());
  EXPECT_EQ(task.getField("extra").type, &typeInfo<Any>());
  EXPECT_FALSE(task.getField("nope").isValid());
  EXPECT_FALSE(task.getField(FieldId{1}).isValid());
}

TEST_F(RegistrationTests, WhichFieldEntriesAreFilled) {
  bindTestModule();
  // How a field's member is reached in place: a plain data member, an optional one, or not at all
  // (an Any member, a derived value, a property).
  enum class Place { kMember, kOptional, kNone };
  struct Row {
    std::string_view field;
    bool equals;
    bool less;
    bool hash;
    Place place;
  };
  const Row rows[] = {
      {"id", true, true, true, Place::kMember},           {"name", true, true, true, Place::kMember},
      {"phase", true, true, true, Place::kMember},        {"urgent", true, true, true, Place::kMember},
      {"note", false, false, false, Place::kOptional},    {"lastPhase", false, false, false, Place::kOptional},
      {"files", true, false, false, Place::kMember},      {"labels", true, false, false, Place::kMember},
      {"size", false, false, false, Place::kMember},      {"createdAt", true, true, false, Place::kMember},
      {"folder", true, false, true, Place::kMember},      {"priority", true, true, true, Place::kMember},
      {"extra", true, false, true, Place::kNone},         {"title", false, false, false, Place::kNone},
      {"limit", true, true, true, Place::kNone},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    const FieldFunctions& functions = *typeInfo<Task>().getField(row.field).functions;
    EXPECT_EQ(functions.equals != nullptr, row.equals);
    EXPECT_EQ(functions.less != nullptr, row.less);
    EXPECT_EQ(functions.hash != nullptr, row.hash);
    EXPECT_NE(functions.hasValue, nullptr);
    EXPECT_EQ(functions.member != nullptr, row.place == Place::kMember);
    EXPECT_EQ(functions.engage != nullptr, row.place == Place::kOptional);
  }
}

TEST_F(RegistrationTests, RegisteringTwiceIsANoOp) {
  bindCore();
  db().bindModule<TestModuleTag>("test", [](TypeDb& typeDb) {
    registerTestTypes(typeDb);
    const std::size_t fields = typeInfo<Task>().fields.size();
    const std::size_t models = typeDb.currentModule()->models.size();
    EXPECT_TRUE(typeDb.registerModel<Task>("Task"));
    registerTestTypes(typeDb);
    EXPECT_EQ(typeInfo<Task>().fields.size(), fields);
    EXPECT_EQ(typeDb.currentModule()->models.size(), models);
  });
  EXPECT_FALSE(db().bindModule<TestModuleTag>("test", &registerTestTypes)) << "the module is bound already";
  EXPECT_EQ(names(testModule().actions), (std::vector<std::string_view>{"Fire", "Compute", "Check", "Load", "Counter"}));
}

TEST_F(RegistrationTests, AnonymousTypes) {
  bindTestModule();
  const TypeInfo& hidden = typeInfo<Hidden>();
  EXPECT_EQ(hidden.name, "_unknown");
  EXPECT_EQ(hidden.fullName, "_unknown");
  EXPECT_EQ(hidden.flags, 0x103u);
  EXPECT_EQ(hidden.category, TypeCategory::kUnknown);
  EXPECT_EQ(hidden.module, nullptr);
  EXPECT_EQ(hidden.id, makeAnonymousTypeId(typeid(Hidden).name()));
  EXPECT_EQ(&db().getType(hidden.id), &hidden);
  EXPECT_FALSE(db().findType("_unknown").isValid()) << "findable by id only";
  EXPECT_TRUE(hidden.fields.empty());
  EXPECT_EQ(typeInfo<HiddenTag>().flags, 0x107u);

  // A container of an anonymous element is anonymous too.
  db().bindModule<LateModuleTag>("late", [](TypeDb&) { (void)typeInfo<Array<Hidden>>(); });
  EXPECT_EQ(typeInfo<Array<Hidden>>().flags, 0x901u);
  EXPECT_EQ(typeInfo<Array<Hidden>>().name, "_unknown");

  // A later registration by name fills the same record; the anonymous id still leads to it.
  const TypeId anonymousId = hidden.id;
  db().bindModule<LaterModuleTag>("later", [](TypeDb& typeDb) {
    typeDb.registerModel<Hidden>("Hidden", [](TypeBuilder<Hidden>& t) { t.bindField<&Hidden::value>("value"); });
    (void)typeInfo<Array<Hidden>>();
  });
  EXPECT_EQ(hidden.name, "Hidden");
  EXPECT_EQ(hidden.fullName, "later.model.Hidden");
  EXPECT_EQ(hidden.flags, 0x2u);
  EXPECT_EQ(hidden.fields.size(), 1u);
  EXPECT_EQ(&db().getType(anonymousId), &hidden);
  EXPECT_EQ(typeInfo<Array<Hidden>>().name, "HiddenArray");
  EXPECT_EQ(typeInfo<Array<Hidden>>().flags, 0x800u);
}

TEST_F(RegistrationTests, EnumValueLabels) {
  bindTestModule();
  const Attributes& meta = *typeInfo<Phase>().meta;
  ASSERT_EQ(meta.children().size(), 3u);
  EXPECT_EQ(meta.findChild(0).get(StringId{"value_label"})->tryConvert<std::string>(), "Waiting");
  EXPECT_FALSE(meta.findChild(1).get(StringId{"value_label"}).has_value());
  EXPECT_EQ(meta.findChild(2).get(StringId{"value_label"})->tryConvert<std::string>(), "Finished");
  EXPECT_TRUE(meta.findChild(9).empty());
}

// ---- field accessors --------------------------------------------------------------------------

class FieldAccessTest : public RegistrationTest {
protected:
  void SetUp() override {
    RegistrationTest::SetUp();
    bindTestModule();
  }
  static const FieldFunctions& field(std::string_view name) { return *typeInfo<Task>().getField(name).functions; }
  static Any taskWith(auto change) {
    Task task;
    change(task);
    return Any(std::move(task));
  }
};

using FieldAccessTests = FieldAccessTest;
using FieldAccessDeathTest = FieldAccessTest;

TEST_F(FieldAccessTests, HashesFollowTheValueType) {
  EXPECT_EQ(field("urgent").hash(taskWith([](Task& t) { t.urgent = true; })), 0xaf63bc4c8601b62cULL);
  EXPECT_EQ(field("urgent").hash(taskWith([](Task& t) { t.urgent = false; })), 0xaf63bd4c8601b7dfULL);
  EXPECT_EQ(field("name").hash(taskWith([](Task& t) { t.name = "abc"; })), 0xe71fa2190541574bULL);
  EXPECT_EQ(field("name").hash(taskWith([](Task&) {})), 0xcbf29ce484222325ULL);
  EXPECT_EQ(field("folder").hash(taskWith([](Task& t) { t.folder = Path("abc"); })), 0x000000001a47e90bULL);
}

TEST_F(FieldAccessTests, OrderFollowsTheValueType) {
  auto less = [](std::string_view name, auto first, auto second) {
    return field(name).less(taskWith(first), taskWith(second));
  };
  EXPECT_TRUE(less("name", [](Task& t) { t.name = "10"; }, [](Task& t) { t.name = "9"; }));
  EXPECT_TRUE(less("name", [](Task& t) { t.name = "ab"; }, [](Task& t) { t.name = "abc"; }));
  EXPECT_TRUE(less("name", [](Task& t) { t.name = "B"; }, [](Task& t) { t.name = "a"; }));
  EXPECT_TRUE(less("id", [](Task& t) { t.id = -1; }, [](Task& t) { t.id = 0; }));
  EXPECT_TRUE(less("createdAt", [](Task& t) { t.createdAt = TimePoint{std::chrono::seconds{-1}}; }, [](Task&) {}));
  EXPECT_TRUE(less("urgent", [](Task&) {}, [](Task& t) { t.urgent = true; }));
  EXPECT_FALSE(less("urgent", [](Task& t) { t.urgent = true; }, [](Task&) {}));
}

TEST_F(FieldAccessTests, MembersReachedInPlace) {
  Any task = taskWith([](Task& t) { t.note = "old"; });
  Task& held = *task.tryGet<Task>();
  EXPECT_EQ(field("name").member(task), &held.name);
  EXPECT_EQ(field("priority").member(task), &held.priority);
  EXPECT_EQ(field("note").engage(task), &*held.note);
  EXPECT_EQ(held.note, std::string()) << "engaging gives a fresh value";
  EXPECT_EQ(field("lastPhase").engage(task), &*held.lastPhase);
  EXPECT_EQ(held.lastPhase, Phase{});

  Any other(5);
  EXPECT_EQ(field("name").member(other), nullptr);
  EXPECT_EQ(field("note").engage(other), nullptr);
}

TEST_F(FieldAccessTests, GetterAndSetterOfPlainFields) {
  const Any empty;
  const Any flag = field("urgent").getter(empty);
  EXPECT_EQ(flag.tryConvert<bool>(), false) << "no record: the default value";
  EXPECT_EQ(&flag.type(), &typeInfo<bool>());

  Any task = taskWith([](Task&) {});
  Any number(5);
  EXPECT_FALSE(field("urgent").setter(task, number)) << "no conversion between kinds";
  Any yes(true);
  EXPECT_TRUE(field("urgent").setter(task, yes));
  EXPECT_TRUE(task.tryGet<Task>()->urgent);
  EXPECT_TRUE(field("urgent").hasValue(empty)) << "a plain field always has a value";

  Any text(std::string("renamed"));
  EXPECT_TRUE(field("name").setter(task, text));
  EXPECT_EQ(task.tryGet<Task>()->name, "renamed");
  EXPECT_EQ(*text.tryGet<std::string>(), "") << "texts are moved out of the value";

  Any files(Array<Path>{Path("a"), Path("b")});
  EXPECT_TRUE(field("files").setter(task, files));
  EXPECT_EQ(task.tryGet<Task>()->files.size(), 2u);
  EXPECT_TRUE(files.tryGet<Array<Path>>()->empty());

  Any engaged(std::optional<std::string>("from optional"));
  EXPECT_TRUE(field("name").setter(task, engaged));
  Any disengaged(std::optional<std::string>{});
  EXPECT_FALSE(field("name").setter(task, disengaged));
  EXPECT_EQ(task.tryGet<Task>()->name, "from optional");

  const Any name = field("name").getter(task);
  EXPECT_EQ(name.tryConvert<std::string>(), "from optional");
  EXPECT_FALSE(field("name").setter(number, text)) << "the owner must hold the record";
}

TEST_F(FieldAccessTests, EnumFieldsAcceptUnsignedNumbersUpToTheLargestValue) {
  Any task = taskWith([](Task&) {});
  Any two(2u);
  EXPECT_TRUE(field("phase").setter(task, two));
  EXPECT_EQ(task.tryGet<Task>()->phase, Phase::kDone);
  Any signedTwo(2);
  EXPECT_FALSE(field("phase").setter(task, signedTwo));
  Any three(3u);
  EXPECT_FALSE(field("phase").setter(task, three)) << "no value of the enum: refused";
  EXPECT_EQ(task.tryGet<Task>()->phase, Phase::kDone);
  Any running(Phase::kRunning);
  EXPECT_TRUE(field("phase").setter(task, running));
  EXPECT_EQ(task.tryGet<Task>()->phase, Phase::kRunning);

  EXPECT_FALSE(field("lastPhase").setter(task, three)) << "optional enum fields refuse it too";
  EXPECT_FALSE(task.tryGet<Task>()->lastPhase.has_value());
  Any one(1u);
  EXPECT_TRUE(field("lastPhase").setter(task, one));
  EXPECT_EQ(task.tryGet<Task>()->lastPhase, Phase::kRunning);
}

TEST_F(FieldAccessTests, OptionalFields) {
  Any task = taskWith([](Task& t) { t.note = "old"; });
  Any nothing;
  EXPECT_TRUE(field("note").setter(task, nothing));
  EXPECT_FALSE(task.tryGet<Task>()->note.has_value());
  EXPECT_FALSE(field("note").hasValue(task));

  Any text(std::string("new"));
  EXPECT_TRUE(field("note").setter(task, text));
  EXPECT_EQ(task.tryGet<Task>()->note, "new");
  EXPECT_EQ(*text.tryGet<std::string>(), "new") << "a plain value is copied into an optional field";
  EXPECT_TRUE(field("note").hasValue(task));

  Any disengaged(std::optional<std::string>{});
  EXPECT_TRUE(field("note").setter(task, disengaged));
  EXPECT_FALSE(task.tryGet<Task>()->note.has_value());

  Any number(5);
  EXPECT_FALSE(field("note").setter(task, number));
  EXPECT_FALSE(field("note").hasValue(Any(5))) << "no record: no value";

  const Any read = field("note").getter(task);
  EXPECT_TRUE(read.is<std::string>());
  EXPECT_FALSE(read.hasValue());
  EXPECT_EQ(&read.type(), &typeInfo<std::string>());
}

TEST_F(FieldAccessTests, DerivedPropertyConstrainedAndAnyFields) {
  Any task = taskWith([](Task& t) { t.name = "Job"; });
  EXPECT_EQ(field("title").getter(task).tryConvert<std::string>(), "Job!");
  const Any none = field("title").getter(Any(5));
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(none.type().isValid());

  Any limit(9);
  EXPECT_TRUE(field("limit").setter(task, limit));
  EXPECT_EQ(task.tryGet<Task>()->limit(), 9);
  EXPECT_EQ(field("limit").getter(task).tryConvert<int>(), 9);

  Any priority(12);
  EXPECT_TRUE(field("priority").setter(task, priority));
  task.applyFieldConstraints();
  EXPECT_EQ(task.tryGet<Task>()->priority, 4);

  Any extra(std::string("anything"));
  EXPECT_TRUE(field("extra").setter(task, extra));
  const Any read = field("extra").getter(task);
  EXPECT_EQ(&read.type(), &typeInfo<std::string>()) << "an Any field carries its value's own type";
  EXPECT_TRUE(field("extra").hasValue(task));
  Any cleared;
  EXPECT_TRUE(field("extra").setter(task, cleared));
  EXPECT_FALSE(field("extra").hasValue(task));
}

TEST_F(FieldAccessTests, RecordsCompareFieldByField) {
  const Any a = taskWith([](Task& t) { t.name = "same"; t.note = "one"; });
  const Any b = taskWith([](Task& t) { t.name = "same"; t.note = "two"; });
  const Any c = taskWith([](Task& t) { t.name = "other"; });
  EXPECT_TRUE(a.equals(b)) << "optional fields do not compare";
  EXPECT_FALSE(a.equals(c));
  EXPECT_FALSE(field("name").equals(a, Any(5)));
  EXPECT_TRUE(Any(SelectedTag{}).equals(Any(SelectedTag{}))) << "values of a tag are always equal";
}

TEST_F(FieldAccessDeathTest, OrderAndHashNeedTheRecord) {
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        (void)field("name").less(Any(5), Any(5));
      },
      ::testing::ExitedWithCode(1), "Assertion \"false\" failed in TypeData.h");
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        (void)field("name").hash(Any());
      },
      ::testing::ExitedWithCode(1), "Assertion \"false\" failed in TypeData.h");
}

// ---- actions ----------------------------------------------------------------------------------

TEST_F(RegistrationTests, CallAsActionWrapsWhatTheBodyReturns) {
  bindTestModule();
  auto call = [](const TypeInfo& type, const Any& action) { return type.functions->callAsAction(action, context()); };

  const Result<Any> wrong = call(typeInfo<Fire>(), Any(Compute{}));
  ASSERT_TRUE(wrong.hasError());
  EXPECT_EQ(wrong.error().message(), "Invalid Action type");

  const Result<Any> fired = call(typeInfo<Fire>(), Any(Fire{}));
  ASSERT_TRUE(fired.hasValue());
  EXPECT_TRUE(fired.value().empty()) << "a body without result gives an empty Any";
  EXPECT_FALSE(fired.value().type().isValid());

  const Result<Any> computed = call(typeInfo<Compute>(), Any(Compute{21}));
  EXPECT_EQ(computed.value().tryConvert<int>(), 42);

  const Result<Any> checked = call(typeInfo<Check>(), Any(Check{}));
  EXPECT_EQ(checked.value().tryConvert<std::string>(), "fine");
  const Result<Any> failed = call(typeInfo<Check>(), Any(Check{true}));
  ASSERT_TRUE(failed.hasError());
  EXPECT_EQ(failed.error().message(), "Check failed with 42");

  const Result<Any> loaded = call(typeInfo<Load>(), Any(std::optional<Load>(Load{})));
  ASSERT_TRUE(loaded.hasValue());
  EXPECT_TRUE(loaded.value().is<Nothing>());
  EXPECT_EQ(&loaded.value().type(), &typeInfo<Nothing>());

  const Any counter(Counter{5});
  EXPECT_EQ(call(typeInfo<Counter>(), counter).value().tryConvert<int>(), 6);
  EXPECT_EQ(call(typeInfo<Counter>(), counter).value().tryConvert<int>(), 6) << "runs on a copy";
}

// ---- registration failures --------------------------------------------------------------------

TEST_F(RegistrationDeathTest, RegisteringUnderAnotherNameIsAnAssertion) {
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        bindTestModule();
        db().registerModel<Task>("Renamed");
      },
      ::testing::ExitedWithCode(1), "Assertion \"false\" failed in TypeDb.cpp");
}

TEST_F(RegistrationDeathTest, BindingAFieldOnAnUnregisteredTypeIsAnAssertion) {
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        db().bindField<&Size::width>("width");
      },
      ::testing::ExitedWithCode(1),
      "Assertion \"typeInfo<ClassT>\\(\\).isValid\\(\\)\" failed in TypeDb.h line [0-9]+! \"Tried to bind field on "
      "unregistered type\"");
}

TEST_F(RegistrationDeathTest, ASecondIndexFieldIsAnAssertion) {
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        db().registerModel<Size>("Size", [](TypeBuilder<Size>& t) {
          t.bindField<&Size::width>("width", FieldOptions::kIndex);
          t.bindField<&Size::height>("height", FieldOptions::kIndex);
        });
      },
      ::testing::ExitedWithCode(1),
      "type.indexField == nullptr \\|\\| type.indexField == &field\" failed in TypeDb.cpp line [0-9]+! \"Can only "
      "bind one index field\"");
}

TEST_F(RegistrationDeathTest, AContainerBeforeItsBaseIsAnAssertion) {
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        (void)typeInfo<Array<Path>>();
      },
      ::testing::ExitedWithCode(1),
      "Assertion \"containerType->isValid\\(\\)\" failed in TypeDb.h line [0-9]+! \"  Can't bind container "
      "specialization, base type must be valid!\"");
}

TEST_F(RegistrationDeathTest, RegistrationAfterTheFreezeIsAnAssertion) {
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        bindCore();
        db().setFrozen(true);
        db().registerModel<Size>("Size");
      },
      ::testing::ExitedWithCode(1), "Assertion \"!isFrozen\\(\\)\" failed in TypeDb.cpp");
  EXPECT_EXIT(
      {
        reportAssertionsToStderr();
        bindCore();
        db().setFrozen(true);
        (void)typeInfo<Array<Size>>();
      },
      ::testing::ExitedWithCode(1), "Assertion \"!isFrozen\\(\\)\" failed in TypeDb.h");
}

TEST_F(RegistrationTests, AFrozenDatabaseAnswersRegisteredTypesWithoutChange) {
  bindTestModule();
  db().setFrozen(true);
  EXPECT_TRUE(db().registerModel<Task>("Task"));
  EXPECT_EQ(typeInfo<Array<Path>>().name, "PathArray");
}

TEST_F(RegistrationTests, AFieldNameWithABlankThrowsBeforeAnythingIsWritten) {
  bindCore();
  db().registerModel<Size>("Size");
  EXPECT_THROW(db().bindField<&Size::width>("the width"), std::logic_error);
  EXPECT_TRUE(typeInfo<Size>().fields.empty());
}

// An enum whose values leave gaps, as status codes do.
enum class Status : std::uint32_t { kNone = 0, kOk = 200, kNotFound = 404 };
struct Reply {
  Status status = Status::kNone;
  std::optional<Status> previous;
};
struct GapModuleTag {};

TEST_F(RegistrationTests, EnumFieldsRefuseNumbersInTheGaps) {
  bindCore();
  db().bindModule<GapModuleTag>("gaps", [](TypeDb& types) {
    types.registerEnum<Status>("Status",
                               {{Status::kNone, "kNone"}, {Status::kOk, "kOk"}, {Status::kNotFound, "kNotFound"}});
    types.registerModel<Reply>("Reply", [](TypeBuilder<Reply>& t) {
      t.bindField<&Reply::status>("status");
      t.bindField<&Reply::previous>("previous");
    });
  });
  for (const char* name : {"status", "previous"}) {
    SCOPED_TRACE(name);
    const FieldFunctions& field = *typeInfo<Reply>().getField(name).functions;
    Any reply{Reply{}};
    Any found(404u);
    ASSERT_TRUE(field.setter(reply, found));
    for (unsigned int number : {150u, 201u, 600u}) {
      Any gap(number);
      EXPECT_FALSE(field.setter(reply, gap)) << number;
    }
    const Reply* kept = reply.tryGet<Reply>();
    EXPECT_TRUE(kept->status == Status::kNotFound || kept->previous == Status::kNotFound) << "the field keeps 404";
  }
}

}  // namespace
}  // namespace fyrne
