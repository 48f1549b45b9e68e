// The application's GUI vocabulary as the registration leaves it: its two enums, its 27 props
// and its ten GUI events with their fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/gui/AlertBoxKind.h"
#include "app/gui/AppGuiTypes.h"
#include "app/gui/DoravinEvents.h"
#include "app/gui/GuiTypes.h"
#include "app/gui/IconPlacement.h"
#include "app/model/AvailableProductVariantVersion.h"
#include "app/model/ProductListViewState.h"
#include "app/model/TaskListViewState.h"
#include "fyrne/Any.h"
#include "fyrne/Attributes.h"
#include "fyrne/FieldFunctions.h"
#include "fyrne/audio/Sound.h"
#include "fyrne/FieldInfo.h"
#include "fyrne/Identifiers.h"
#include "fyrne/ModuleInfo.h"
#include "fyrne/StringId.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/gfx/Color4.h"
#include "fyrne/gfx/Vector2.h"
#include "fyrne/gui/GuiDb.h"
#include "fyrne/gui/GuiEventInfo.h"
#include "fyrne/gui/ElementType.h"
#include "fyrne/gui/GuiEventRegistration.h"
#include "fyrne/gui/PropType.h"
#include "support/AppTypesFixture.h"

namespace qeth::app::gui {
namespace {

using fyrne::Any;
using fyrne::typeInfo;
using namespace DoravinEvents;  // NOLINT(google-build-using-namespace)

// A second module record named "app", to run a registration again as the application's
// binding runs it.
struct RepeatedAppBinding {};

class AppGuiVocabularyTest : public testing::AppTypesTest {
protected:
  // Callers note addresses, counts or copies of the records before this call and compare them
  // afterwards, so a registration that replaces or doubles a record shows up.
  template <typename Registration>
  static void registerAgain(Registration registration) {
    EXPECT_TRUE(db().bindModule<RepeatedAppBinding>("app", registration));
  }

  // Finds a field by its name. An unknown name fails the test but still returns the type's first
  // field, so the caller has a valid reference; this requires a type with at least one field.
  static const fyrne::FieldInfo& field(const fyrne::TypeInfo& type, std::string_view name) {
    for (const fyrne::FieldInfo* f : type.fields) {
      if (f->name == name) {
        return *f;
      }
    }
    ADD_FAILURE() << "no field " << name << " in " << type.name;
    return *type.fields.front();
  }
  // Looks the prop up by the hash of its name, not by the name itself. The table test therefore
  // checks record.name before it trusts the rest of the record.
  static const fyrne::gui::PropType& prop(std::string_view name) {
    return fyrne::gui::GuiDb::instance().getPropType(static_cast<fyrne::gui::PropId>(fyrne::hashStringId(name)));
  }
};

TEST_F(AppGuiVocabularyTest, TextIntoAlertBoxKind) {
  struct Case {
    std::string text;
    std::optional<AlertBoxKind> expected;
  };
  // A name is taken exactly, or without its k in any letter case, so "SUCCESS" works while
  // "ksuccess" does not. Numbers may have a leading blank or trailing text: "2abc" reads as 2.
  // 4294967298 is 2^32 + 2 and would become 2 if it were cut to 32 bits, so the range has to be
  // checked first.
  const Case cases[] = {
      {"kSuccess", AlertBoxKind::kSuccess}, {"success", AlertBoxKind::kSuccess}, {"SUCCESS", AlertBoxKind::kSuccess},
      {"2", AlertBoxKind::kSuccess},        {" 2", AlertBoxKind::kSuccess},      {"2abc", AlertBoxKind::kSuccess},
      {"-0", AlertBoxKind::kAlert},         {"3", std::nullopt},                 {"-1", std::nullopt},
      {"4294967298", std::nullopt},         {"", std::nullopt},                  {"Success ", std::nullopt},
      {"ksuccess", std::nullopt},
  };
  const fyrne::TypeInfo& kind = typeInfo<AlertBoxKind>();
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    const Any converted = Any(c.text).convertTo(&kind);
    // A refused text gives an empty Any rather than some fallback enumerator, so both outcomes can
    // be compared with the same equals call.
    EXPECT_TRUE(converted.equals(c.expected ? Any(*c.expected) : Any())) << "got a value of " << converted.type().name;
  }
}

TEST_F(AppGuiVocabularyTest, EnumsToTextAndFromNumbers) {
  const fyrne::TypeInfo& text = typeInfo<std::string>();
  EXPECT_TRUE(Any(AlertBoxKind::kNeutral).convertTo(&text).equals(Any("kNeutral")));
  // A value without an enumerator still turns into text, as its number. The way back is stricter:
  // text with a number out of range is refused.
  EXPECT_TRUE(Any(static_cast<AlertBoxKind>(5)).convertTo(&text).equals(Any("5")));

  const fyrne::TypeInfo& placement = typeInfo<IconPlacement>();
  EXPECT_TRUE(Any(1LL).convertTo(&placement).equals(Any(IconPlacement::kRight)));
  // The last value is 2^32, whose low 32 bits are zero. Narrowing before the range check would
  // turn it into 0 instead of a refusal.
  for (const Any& refused : {Any(2LL), Any(-1LL), Any(4294967296ULL)}) {
    SCOPED_TRACE(refused.type().name);
    EXPECT_FALSE(refused.convertTo(&placement).hasValue());
  }

  // The erased equality looks through an optional on either side, so a plain kLeft equals an
  // engaged optional of kLeft. An empty optional equals neither of them.
  const fyrne::TypeFunctions& ops = *placement.functions;
  const Any plain(IconPlacement::kLeft);
  const Any engaged{std::optional<IconPlacement>(IconPlacement::kLeft)};
  const Any empty(std::optional<IconPlacement>{});
  EXPECT_TRUE(ops.equals(plain, engaged));
  EXPECT_TRUE(ops.equals(engaged, plain));
  EXPECT_FALSE(ops.equals(empty, plain));
  EXPECT_FALSE(ops.equals(empty, engaged));

  EXPECT_EQ(placement.fullName, "app.primitives.IconPlacement");
  EXPECT_EQ(typeInfo<AlertBoxKind>().fullName, "app.primitives.AlertBoxKind");
  EXPECT_EQ(typeInfo<AlertBoxKind>().size, 4U);
}

TEST_F(AppGuiVocabularyTest, TheTwentySevenProps) {
  struct Row {
    std::string_view name;
    const fyrne::TypeInfo& type;
    Any defaultValue;  // empty: none
  };
  // An empty Any means the prop has no default, which differs from a default of false or zero:
  // qeth.collapsed has none, while qeth.selectable starts as false. The numbers are spelled in the
  // prop's exact type, such as 0.0F for a float, because the loop compares the default's type too.
  const Row rows[] = {
      {"qeth.productListLayout", typeInfo<ProductListLayout>(), Any()},
      {"qeth.availabilityFilter", typeInfo<AvailabilityFilter>(), Any()},
      {"qeth.selectedPartnerId", typeInfo<long long>(), Any()},
      {"qeth.iconPlacement", typeInfo<IconPlacement>(), Any(IconPlacement::kLeft)},
      {"qeth.label", typeInfo<std::string>(), Any()},
      {"qeth.defaultValue", typeInfo<Any>(), Any()},
      {"qeth.buttonStyle", typeInfo<std::string>(), Any()},
      {"qeth.description", typeInfo<std::string>(), Any()},
      {"qeth.errorHint", typeInfo<std::string>(), Any()},
      {"qeth.url", typeInfo<std::string>(), Any()},
      {"qeth.editorType", typeInfo<fyrne::TypeId>(), Any()},
      {"qeth.placeholderText", typeInfo<std::string>(), Any()},
      {"qeth.placeholderColor", typeInfo<fyrne::gfx::Color4<float>>(), Any()},
      {"qeth.sortPosition", typeInfo<std::int32_t>(), Any(std::int32_t{0})},
      {"qeth.treeIndent", typeInfo<double>(), Any(0.0)},
      {"qeth.collapsed", typeInfo<bool>(), Any()},
      {"qeth.itemCount", typeInfo<std::int32_t>(), Any(std::int32_t{0})},
      {"qeth.selectedItemCount", typeInfo<std::int32_t>(), Any(std::int32_t{0})},
      {"qeth.alertBoxKind", typeInfo<AlertBoxKind>(), Any(AlertBoxKind::kAlert)},
      {"qeth.productVersion", typeInfo<model::AvailableProductVariantVersion>(), Any()},
      {"qeth.progress", typeInfo<float>(), Any(0.0F)},
      {"qeth.selectable", typeInfo<bool>(), Any(false)},
      {"qeth.taskListLayout", typeInfo<TaskListLayout>(), Any(TaskListLayout::kCompact)},
      {"qeth.historySample", typeInfo<float>(), Any()},
      {"qeth.historyMax", typeInfo<float>(), Any()},
      {"qeth.historyMin", typeInfo<float>(), Any()},
      {"qeth.sound", typeInfo<fyrne::audio::Sound>(), Any()},
  };
  // Addresses of the records as first registered, in the order of rows, for the comparison after
  // the second registration.
  std::vector<const fyrne::gui::PropType*> records;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fyrne::gui::PropType& record = prop(row.name);
    records.push_back(&record);
    // Leaves the test on a mismatch. Without that, the checks below would describe some other
    // prop, and the later loop relies on records having one entry per row.
    ASSERT_EQ(record.name, row.name);
    // Type records are compared by address: a type has one record, so an equal name in a second
    // record would not do.
    EXPECT_EQ(record.valueType, &row.type) << record.valueType->name;
    EXPECT_TRUE(row.type.isValid());
    EXPECT_EQ(record.defaultValue.hasValue(), row.defaultValue.hasValue());
    if (row.defaultValue.hasValue()) {
      EXPECT_TRUE(record.defaultValue.equals(row.defaultValue));
      EXPECT_EQ(&record.defaultValue.type(), &row.type) << "the default is a value of the prop's type";
    }
    // The invalid element type as owner marks a prop that belongs to no particular element. The
    // card grid's itemSize is the contrast, with its own tag as owner.
    EXPECT_EQ(record.owner, &fyrne::gui::ElementType::invalid());
    EXPECT_FALSE(record.hidden);
  }

  // Whoever keeps a reference to a PropType depends on this: the lookup must lead to the same
  // address afterwards, and the default must be neither lost nor added.
  registerAgain(&registerGuiTypes);
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(&prop(rows[i].name), records[i]) << "a second registration keeps the records";
    EXPECT_EQ(records[i]->defaultValue.hasValue(), rows[i].defaultValue.hasValue());
  }
}

// The four element types in their order, with the TagIds of their names, and the card grid's
// own prop after the 27, owned by its tag; a second registration keeps every record.
TEST_F(AppGuiVocabularyTest, TheFourElementTypesAndTheCardGridsProp) {
  const fyrne::gui::GuiDb& guiDb = fyrne::gui::GuiDb::instance();
  // Lists element types first and props after them, as pairs of name and address. The address is a
  // void pointer so that both kinds fit in one vector, and a single comparison of two listings
  // covers names, order, count and identity.
  const auto listing = [&guiDb] {
    std::vector<std::pair<std::string_view, const void*>> records;
    guiDb.forEachElementType([&](const fyrne::gui::ElementType& type) {
      // The prefix leaves out types and props registered under other names, such as the
      // framework's own.
      if (type.name.starts_with("qeth.")) {
        EXPECT_EQ(type.id, static_cast<fyrne::gui::TagId>(fyrne::hashStringId(type.name))) << type.name;
        EXPECT_NE(type.setUp, nullptr) << type.name;
        records.emplace_back(type.name, &type);
      }
    });
    guiDb.forEachPropType([&](const fyrne::gui::PropType& record) {
      if (record.name.starts_with("qeth.")) {
        records.emplace_back(record.name, &record);
      }
    });
    return records;
  };
  const auto records = listing();
  std::vector<std::string_view> names;
  for (const auto& [name, record] : records) {
    names.push_back(name);
  }
  // 28 is the 27 props of the table plus the card grid's one. Being an ASSERT, it also guards
  // begin() + 4 and back() below, which need that many entries.
  ASSERT_EQ(names.size(), 4U + 28U);
  EXPECT_EQ(std::vector<std::string_view>(names.begin(), names.begin() + 4),
            (std::vector<std::string_view>{"qeth.radioGroup", "qeth.cardGrid", "qeth.historyGraph",
                                           "qeth.waveformPreview"}));
  EXPECT_EQ(names.back(), "qeth.cardGrid.itemSize");
  const fyrne::gui::PropType& itemSize = prop("qeth.cardGrid.itemSize");
  EXPECT_EQ(itemSize.owner->name, "qeth.cardGrid");
  EXPECT_EQ(itemSize.valueType, &typeInfo<fyrne::gfx::Vector2<int>>());
  // tryConvert gives an optional, so a missing default or one of another type fails the comparison
  // instead of being read.
  EXPECT_EQ(itemSize.defaultValue.tryConvert<fyrne::gfx::Vector2<int>>(), (fyrne::gfx::Vector2<int>{256, 256}));

  registerAgain(&registerAppGuiTypes);
  EXPECT_EQ(listing(), records) << "the same records, none added";
}

TEST_F(AppGuiVocabularyTest, EventFieldsFollowTheirOwnField) {
  // Pairs each field's stored index with its name, which checks that the index agrees with the
  // position in the list.
  auto names = [](const fyrne::TypeInfo& type) {
    std::vector<std::string> result;
    for (const fyrne::FieldInfo* f : type.fields) {
      result.push_back(std::to_string(f->index) + " " + std::string(f->name));
    }
    return result;
  };
  using Names = std::vector<std::string>;
  // An event's own fields come before those of GuiEvent. version takes index 0 and moves current
  // to 1; an event without own fields has current at 0.
  EXPECT_EQ(names(typeInfo<UpdateProductEvent>()), (Names{"0 version", "1 current", "2 target", "3 phase"}));
  EXPECT_EQ(names(typeInfo<RequestLogoutEvent>()), (Names{"0 current", "1 target", "2 phase"}));

  const fyrne::FieldInfo& target = db().getField("app.events.AssetSelectEvent.target");
  ASSERT_TRUE(target.isValid());
  // The field is inherited, yet its owner is the event type it was looked up on, not the base.
  EXPECT_EQ(target.ownerType, &typeInfo<AssetSelectEvent>());
  EXPECT_TRUE(target.isReadOnly);
  EXPECT_FALSE(target.isOptional);
  // A read-only field has no setter at all, so the pointer must be checked before it is called.
  EXPECT_EQ(target.functions->setter, nullptr);

  // The event's own group holds the record and the base name, nothing else.
  const fyrne::TypeInfo& type = typeInfo<AssetSelectEvent>();
  const fyrne::gui::GuiEventInfo& info = fyrne::gui::detail::guiEventInfo<AssetSelectEvent>();
  std::vector<std::uint32_t> keys;
  for (const fyrne::Attributes::ValueEntry& entry : type.meta->values()) {
    keys.push_back(entry.key);
  }
  std::vector<std::uint32_t> expectedKeys{0xb7b707b4U, fyrne::gui::detail::kGuiEventBaseKey.value};
  // The expected keys are sorted and the actual ones are not, so the test also holds values() to
  // ascending key order.
  std::sort(expectedKeys.begin(), expectedKeys.end());
  EXPECT_EQ(keys, expectedKeys);
  EXPECT_TRUE(type.meta->children().empty());
  const std::optional<Any> record = type.meta->get(0xb7b707b4U);
  ASSERT_TRUE(record.has_value());
  ASSERT_NE(record->tryGet<const fyrne::gui::GuiEventInfo*>(), nullptr);
  // The attribute holds a pointer to the event's record, and it must be the same object that
  // guiEventInfo returns, not an equal copy.
  EXPECT_EQ(*record->tryGet<const fyrne::gui::GuiEventInfo*>(), &info);
  EXPECT_EQ(type.meta->get(fyrne::gui::detail::kGuiEventBaseKey.value)->tryConvert<std::string>(), "GuiEvent");
  EXPECT_EQ(info.type, &type);
  EXPECT_TRUE(info.bubbles);
  EXPECT_TRUE(info.cancelable);
  EXPECT_EQ(info.owner, &fyrne::gui::ElementType::invalid());
  // Starting from an erased event, the lookup has to end at the same record; this is the way in
  // for code that doesn't know the event's type.
  EXPECT_EQ(&fyrne::gui::findGuiEventInfo(Any(AssetSelectEvent{})), &info);
}

TEST_F(AppGuiVocabularyTest, FactoryGivesAnEventOutsideAnyDispatch) {
  // An event made here has no current or target element and a null handledFlag. Code that marks an
  // event as handled must therefore check the pointer, as it is set for the time of a dispatch.
  const Any made = typeInfo<OpenAssetBrowserEvent>().functions->factory();
  const auto* event = made.tryGet<OpenAssetBrowserEvent>();
  ASSERT_NE(event, nullptr);
  EXPECT_FALSE(event->current.isValid());
  EXPECT_FALSE(event->target.isValid());
  EXPECT_EQ(event->phase, fyrne::gui::EventPhase::kNone);
  EXPECT_EQ(event->handledFlag, nullptr);
  EXPECT_EQ(event->versionId, 0);
  // The event counts as a value although its fields still have their defaults.
  EXPECT_TRUE(typeInfo<OpenAssetBrowserEvent>().functions->hasValue(made));
}

TEST_F(AppGuiVocabularyTest, RegisteringTheEventsAgainChangesNothing) {
  const fyrne::TypeInfo& type = typeInfo<DownloadProductEvent>();
  const fyrne::ModuleInfo* app = type.module;
  ASSERT_NE(app, nullptr);
  const std::size_t events = app->events.size();
  // Copies of the field list and, below, of the event record. References would follow whatever the
  // second registration changed, and the comparison would then be of a thing with itself.
  const std::vector<const fyrne::FieldInfo*> fields = type.fields;
  const fyrne::gui::GuiEventInfo info = fyrne::gui::detail::guiEventInfo<DownloadProductEvent>();
  const std::size_t entries = type.meta->values().size();

  registerAgain(&registerDoravinEvents);
  EXPECT_EQ(app->events.size(), events);
  EXPECT_EQ(type.fields, fields);
  EXPECT_EQ(type.meta->values().size(), entries);
  const fyrne::gui::GuiEventInfo& again = fyrne::gui::detail::guiEventInfo<DownloadProductEvent>();
  EXPECT_EQ(again.type, info.type);
  // Equal function pointers mean that the record still sends and connects through the same code as
  // before.
  EXPECT_EQ(again.dispatch, info.dispatch);
  EXPECT_EQ(again.connect, info.connect);
}

TEST_F(AppGuiVocabularyTest, BaseOfAnEventInAnOptional) {
  const fyrne::gui::GuiEventInfo& info = fyrne::gui::detail::guiEventInfo<UpdateProductEvent>();
  const Any engaged(std::optional<UpdateProductEvent>(UpdateProductEvent{}));
  // tryGet looks through the engaged optional and points at the event inside it.
  const auto* held = engaged.tryGet<UpdateProductEvent>();
  ASSERT_NE(held, nullptr);
  // The cast makes no copy: it points into the Any itself, so the result is good only while that
  // Any lives and keeps its value.
  EXPECT_EQ(info.castErasedToBase(&engaged), static_cast<const fyrne::gui::events::GuiEvent*>(held));
  const Any empty(std::optional<UpdateProductEvent>{});
  // An empty optional and a null pointer both give null, so a caller has one check to make before
  // using the base.
  EXPECT_EQ(info.castErasedToBase(&empty), nullptr);
  EXPECT_EQ(info.castErasedToBase(nullptr), nullptr);
}

TEST_F(AppGuiVocabularyTest, OwnFieldFunctions) {
  model::AvailableProductVariantVersion version;
  version.variantId = 3;
  version.version.versionStr = "1.2.0";
  const fyrne::FieldFunctions& versionOps = *field(typeInfo<DownloadProductEvent>(), "version").functions;

  // One assignment to the version field through its erased setter: accepted is what the setter
  // must return, and stored is what the event must hold afterwards.
  struct SetCase {
    const char* label;
    Any value;
    bool accepted;
    std::optional<std::string> stored;  // the version text afterwards; none for an empty field
  };
  const SetCase cases[] = {
      {"a record", Any(version), true, "1.2.0"},
      {"an engaged optional", Any(std::optional<model::AvailableProductVariantVersion>(version)), true, "1.2.0"},
      {"an empty Any empties it", Any(), true, std::nullopt},
      {"an Int32 is refused", Any(std::int32_t{7}), false, "0.9"},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.label);
    DownloadProductEvent start;
    // Each case starts from "0.9", a text no accepted value has. It can then be told apart whether
    // the setter replaced the version, emptied it or, on refusal, left it alone.
    start.version.emplace().version.versionStr = "0.9";
    Any owner(start);
    Any value = c.value;
    EXPECT_EQ(versionOps.setter(owner, value), c.accepted);
    const auto& held = owner.tryGet<DownloadProductEvent>()->version;
    // Has to be an ASSERT: once both sides agree, a held version means that c.stored has a text to
    // compare with.
    ASSERT_EQ(held.has_value(), c.stored.has_value());
    if (held) {
      EXPECT_EQ(held->version.versionStr, *c.stored);
    }
    // The question is about the field, not its owner: after an empty Any was stored, owner still
    // holds an event but the field has no value.
    EXPECT_EQ(versionOps.hasValue(owner), c.stored.has_value());
    const Any read = versionOps.getter(owner);
    const auto* optional = read.tryGet<std::optional<model::AvailableProductVariantVersion>>();
    ASSERT_NE(optional, nullptr) << "the getter gives the optional, engaged or not";
    EXPECT_EQ(optional->has_value(), c.stored.has_value());
  }

  // The comparison functions take whole events and look at versionId within them, so 5 against 7
  // is unequal and less in one direction only.
  const fyrne::FieldFunctions& idOps = *field(typeInfo<OpenAssetBrowserEvent>(), "versionId").functions;
  OpenAssetBrowserEvent five;
  five.versionId = 5;
  OpenAssetBrowserEvent seven;
  seven.versionId = 7;
  EXPECT_FALSE(idOps.equals(Any(five), Any(seven)));
  EXPECT_TRUE(idOps.less(Any(five), Any(seven)));
  EXPECT_FALSE(idOps.less(Any(seven), Any(five)));
  std::uint64_t zeroBytes = 0xcbf29ce484222325ULL;  // FNV-1a 64 of eight zero bytes
  for (int i = 0; i < 8; ++i) {
    // The exclusive or with zero changes nothing, so each round only multiplies, and the unsigned
    // product wraps at 64 bits. Eight rounds stand for the eight bytes of a versionId of 0.
    zeroBytes = (zeroBytes ^ 0U) * 0x100000001b3ULL;
  }
  EXPECT_EQ(idOps.hash(Any(OpenAssetBrowserEvent{})), zeroBytes);
  Any owner(five);
  Any wide(7LL);
  EXPECT_TRUE(idOps.setter(owner, wide));
  // The value would fit, but the setter takes the field's exact type and doesn't widen an Int32.
  // The same owner is used for both calls, so the final 7 shows that the first was stored and the
  // refused 9 changed nothing.
  Any narrow(std::int32_t{9});
  EXPECT_FALSE(idOps.setter(owner, narrow));
  EXPECT_EQ(owner.tryGet<OpenAssetBrowserEvent>()->versionId, 7);
}

}  // namespace
}  // namespace qeth::app::gui
