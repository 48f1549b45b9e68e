/*
 * Checks the type records that the gui module puts into the type database. Most tests take a
 * record with typeInfo<T>(), compare its names, id, flags and module with written-out values, and
 * call its function table, which works on values wrapped in Any. Named types must be found again
 * by their full name, types without a name by their id. The last two tests bind the module
 * themselves, because what happens on a repeated registration inside one bind step is the thing
 * under test.
 */
#include <fmt/format.h>
#include <fyrne/gui/Window.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "fyrne/ModuleInfo.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/gfx/FontRef.h"
#include "fyrne/gfx/HorizontalAlign.h"
#include "fyrne/gfx/Image.h"
#include "fyrne/gfx/TextureRef.h"
#include "fyrne/gfx/Vector2.h"
#include "fyrne/gui/Angle.h"
#include "fyrne/gui/Document.h"
#include "fyrne/gui/Element.h"
#include "fyrne/gui/GlobalRef.h"
#include "fyrne/gui/GuiEnums.h"
#include "fyrne/gui/KeyModifierState.h"
#include "fyrne/gui/Length.h"
#include "fyrne/gui/PropId.h"
#include "fyrne/gui/ScriptElementContext.h"
#include "fyrne/gui/StyleNameSet.h"
#include "registry/DragEnded.h"
#include "registry/DragStarted.h"
#include "dom/Dom.h"
#include "support/GuiTypesFixture.h"
#include "support/TypeEntries.h"

namespace fyrne::gui {
namespace {

using testing::GuiModuleTag;
using testing::GuiTypesTest;
using testing::filledEntries;
using testing::registerGuiTypes;

// Ids are written out, not recomputed, so a change of the id hash or of a registered name shows.
TEST_F(GuiTypesTest, RecordsOfTheGuiModule) {
  // An id of 0 means that no literal id is given for the type. The entries string holds the names
  // of the filled functions, separated by spaces, and is compared as a whole, so a missing, extra
  // or reordered entry fails.
  struct Case {
    const TypeInfo& type;
    const char* name;
    std::uint32_t id;
    const char* fullName;
    std::uint32_t flags;
    const char* entries;
  };
  const char* const kEnumEntries = "factory equals less hash hasValue getEnumName getEnumValues convertFrom canConvertFrom";
  const Case cases[] = {
      {typeInfo<Length>(), "Length", 0xc1fa3813, "gui.primitives.Length", TypeFlags::kStruct,
       "factory equals hasValue convertFrom canConvertFrom"},
      {typeInfo<Angle>(), "Angle", 0, "gui.primitives.Angle", TypeFlags::kStruct,
       "factory equals hasValue convertFrom canConvertFrom"},
      {typeInfo<gfx::Vector2<float>>(), "Vec2F", 0x64f5b973, "gui.primitives.Vec2F", TypeFlags::kStruct,
       "factory equals hasValue convertFrom canConvertFrom toJson fromJson"},
      {typeInfo<KeyModifierState>(), "KeyModifierState", 0, "gui.primitives.KeyModifierState", TypeFlags::kStruct,
       "factory hasValue"},
      {typeInfo<StyleNameSet>(), "StyleNameSet", 0x9284e72d, "gui.primitives.StyleNameSet", TypeFlags::kStruct,
       "factory equals hasValue convertFrom canConvertFrom toJson fromJson"},
      {typeInfo<PropId>(), "PropId", 0, "gui.primitives.PropId", TypeFlags::kEnum, kEnumEntries},
      {typeInfo<gfx::HorizontalAlign>(), "TextAlign", 0x81c8b099, "gui.primitives.TextAlign", TypeFlags::kEnum,
       kEnumEntries},
      {typeInfo<Ease>(), "Ease", 0x51fcc3a9, "gui.primitives.Ease", TypeFlags::kEnum, kEnumEntries},
      {typeInfo<Document>(), "GuiDocument", 0, "gui.primitives.GuiDocument", TypeFlags::kStruct,
       "factory equals hasValue"},
      {typeInfo<Element>(), "GuiElement", 0, "gui.primitives.GuiElement", TypeFlags::kStruct,
       "factory equals hash hasValue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TypeInfo& type = c.type;
    EXPECT_EQ(type.name, c.name);
    // Rows without a literal id are still covered by the makeTypeId comparison below, which needs
    // only the module's name and the type's.
    if (c.id != 0) {
      EXPECT_EQ(static_cast<std::uint32_t>(type.id), c.id);
    }
    EXPECT_EQ(type.id, makeTypeId("gui", c.name));
    EXPECT_EQ(type.fullName, c.fullName);
    // Compares addresses: the lookup by full name has to end at the very record typeInfo returned,
    // not at an equal one.
    EXPECT_EQ(&db().findType(c.fullName), &type);
    EXPECT_EQ(type.category, TypeCategory::kPrimitive);
    EXPECT_EQ(type.flags, c.flags);
    EXPECT_EQ(type.generation, 0u);
    EXPECT_EQ(type.parentType, &fyrne::detail::typeRecord<void>());  // registered at top level
    // Has to be an ASSERT, since the next line reads through the pointer. A failure ends the whole
    // test, so the remaining rows are not checked.
    ASSERT_NE(type.module, nullptr);
    EXPECT_EQ(type.module->name, "gui");
    EXPECT_EQ(filledEntries(*type.functions), c.entries);
  }
}

// The value types in bind order, the graphics ones between AngleUnit and KeyModifierState,
// then the 24 enumerations and the scroll box's two.
TEST_F(GuiTypesTest, PrimitivesListInBindOrder) {
  const ModuleInfo& module = *typeInfo<Length>().module;
  std::vector<std::string_view> names;
  for (const TypeInfo* type : module.primitives) {
    names.push_back(type->name);
  }
  // Joined into one string, so a single comparison covers the order, the spelling and the number
  // of the names. The two handle types, GuiDocument and GuiElement, come after the scroll box's
  // enumerations.
  EXPECT_EQ(fmt::format("{}", fmt::join(names, " ")),
            "Length LengthUnit Angle AngleUnit Color Vec2F Vec3F RectF Vec2I Vec3I RectI KeyModifierState PropId "
            "TagId StyleNameSet KeyModifier KeyCode Position EventPhase BoxKind BoxSizing MouseButton MouseCursor "
            "MouseDragMode AlignContent FlexAlign JustifyContent FlexDirection FlexWrap Display Overflow TextWrap "
            "TextAlign TextOverflow ObjectFit FontFeatures PositioningRule Tween Ease ScrollBoxControlMode ScrollBarDirection "
            "GuiDocument GuiElement");
  EXPECT_EQ(module.models.size(), 1U) << "WindowState";
  EXPECT_EQ(module.actions.size(), 13U);
  EXPECT_EQ(module.events.size(), 54U) << "AppStartEvent and the 53 element events";
}

// Element handles compare and hash by entity alone; document handles by the DOM they view.
TEST_F(GuiTypesTest, HandlesCompareAndHashThroughTheirRecords) {
  const TypeFunctions& elements = *typeInfo<Element>().functions;
  detail::GuiRegistry first;
  detail::GuiRegistry second;
  // The same entity number in two registries, so the equality below can only hold if the registry
  // is left out of the comparison.
  const auto entity = static_cast<detail::GuiEntity>(7);
  const Any a{Element(&first, entity)};
  const Any b{Element(&second, entity)};
  EXPECT_TRUE(elements.equals(a, b));
  EXPECT_EQ(elements.hash(a), elements.hash(b));
  // 64-bit FNV-1a over the entity's four bytes, lowest first: 7 gives the bytes 7, 0, 0, 0. The
  // zero bytes count too, as each still multiplies the hash.
  std::uint64_t expected = 0xcbf29ce484222325ULL;
  for (unsigned byte : {7U, 0U, 0U, 0U}) {
    expected = (expected ^ byte) * 0x100000001b3ULL;
  }
  EXPECT_EQ(elements.hash(a), expected);
  // The factory's element holds the null entity, which is a value of its own and differs from
  // entity 0.
  Any invalid = elements.factory();
  EXPECT_EQ(invalid.tryGet<Element>()->entity(), detail::kNullEntity);
  EXPECT_FALSE(elements.equals(invalid, Any{Element(&first, static_cast<detail::GuiEntity>(0))}));

  const TypeFunctions& documents = *typeInfo<Document>().functions;
  detail::Dom dom(nullptr);
  detail::Dom other(nullptr);
  EXPECT_TRUE(documents.equals(Any{Document(dom)}, Any{Document(dom)}));
  EXPECT_FALSE(documents.equals(Any{Document(dom)}, Any{Document(other)}));
  // An empty Any compares as unequal to a document.
  EXPECT_FALSE(documents.equals(Any{Document(dom)}, Any{}));
}

// 32-bit FNV-1a over the type's run-time name. That name depends on the compiler, so these ids are
// computed here and not written out. The cast to signed char fixes the sign extension on every
// platform: a byte 0x80 enters the XOR as 0xffffff80, whether or not plain char is signed.
template <typename T>
std::uint32_t runtimeNameId() {
  std::uint32_t id = 0x811c9dc5U;
  for (const char c : std::string_view(typeid(T).name())) {
    id = (id ^ static_cast<std::uint32_t>(static_cast<signed char>(c))) * 16777619U;
  }
  return id;
}

// Holds a function instead of a record, so typeInfo is called inside the loop. The label is needed
// for the trace because these records all share one name.
struct AnonymousCase {
  const TypeInfo& (*record)();
  std::uint32_t id;
  const char* label;
  bool isStruct;
};

// The eight types that travel in Anys without a name: found by their run-time name's id only.
TEST_F(GuiTypesTest, AnonymousTypesAreFoundByIdOnly) {
  const AnonymousCase cases[] = {
      {&typeInfo<ScriptElementContext>, runtimeNameId<ScriptElementContext>(), "ScriptElementContext", true},
      {&typeInfo<Window>, runtimeNameId<Window>(), "Window", true},
      {&typeInfo<GlobalRef>, runtimeNameId<GlobalRef>(), "GlobalRef", true},
      {&typeInfo<gfx::FontRef>, runtimeNameId<gfx::FontRef>(), "FontRef", true},
      {&typeInfo<gfx::TextureRef>, runtimeNameId<gfx::TextureRef>(), "TextureRef", true},
      {&typeInfo<gfx::Image>, runtimeNameId<gfx::Image>(), "Image", true},
      {&typeInfo<detail::DragStarted>, runtimeNameId<detail::DragStarted>(), "DragStarted", true},
      {&typeInfo<detail::DragEnded>, runtimeNameId<detail::DragEnded>(), "DragEnded", true},
  };
  for (const AnonymousCase& c : cases) {
    SCOPED_TRACE(c.label);
    const TypeInfo& type = c.record();
    EXPECT_EQ(static_cast<std::uint32_t>(type.id), c.id);
    EXPECT_EQ(&db().getType(type.id), &type);
    EXPECT_EQ(type.name, "_unknown");
    EXPECT_EQ(type.fullName, "_unknown");
    // The shared name must not lead to this record: looking it up gives a record with a different
    // id.
    EXPECT_TRUE(db().findType(type.fullName).id != type.id);
    EXPECT_TRUE(type.isAnonymous());
    EXPECT_TRUE(type.isTransient());
    EXPECT_EQ(type.isStruct(), c.isStruct);
    ASSERT_NE(type.functions->factory, nullptr);
    EXPECT_TRUE(type.functions->hasValue(type.functions->factory()));
  }
  // A later lookup only reads.
  const TypeInfo& context = typeInfo<ScriptElementContext>();
  // The flags are copied out before the second lookup. Comparing through the reference afterwards
  // would only compare the record with itself.
  const TypeInfo* before = &context;
  const std::uint32_t flags = static_cast<std::uint32_t>(context.flags);
  EXPECT_EQ(&typeInfo<ScriptElementContext>(), before);
  EXPECT_EQ(static_cast<std::uint32_t>(typeInfo<ScriptElementContext>().flags), flags);

  EXPECT_NE(typeInfo<gfx::TextureRef>().id, typeInfo<std::uint32_t>().id);
  EXPECT_TRUE(typeInfo<gfx::TextureRef>().functions->equals(Any{gfx::TextureRef{3}}, Any{gfx::TextureRef{3}}));
  EXPECT_FALSE(typeInfo<gfx::TextureRef>().functions->equals(Any{gfx::TextureRef{3}}, Any{gfx::TextureRef{4}}));

  // An Any holds a copy of an image with pixels of its own.
  gfx::Image image;
  image.format = gfx::kPixelFormatR8;
  image.resize({2, 1});
  Any held{image};
  Any copy = held;
  // Writes through the copy's data pointer. Had the copy kept the source's pointer, the 9 would
  // land in the pixels of held and the next check would fail; the last one confirms that data
  // points at the copy's own pixels.
  copy.tryGet<gfx::Image>()->data[0] = 9;
  EXPECT_EQ(held.tryGet<gfx::Image>()->pixels[0], 0);
  EXPECT_EQ(copy.tryGet<gfx::Image>()->data, copy.tryGet<gfx::Image>()->pixels.data());
}

// The registrations run twice in one bind step, as a second bind of the module would: the
// records, the lists and the conversions stay as they are.
using GuiTypeRegistrationTest = fyrne::testing::TypeDbTest;

TEST_F(GuiTypeRegistrationTest, RegisteringAgainUnderTheSameNameChangesNothing) {
  bindCore();
  std::size_t primitivesAfterFirst = 0;
  bool again = false;
  db().bindModule<GuiModuleTag>("gui", [&](TypeDb& typeDb) {
    registerGuiTypes(typeDb);
    // Counted between the two passes, so that entries added by the second one would show in the
    // comparison after the bind.
    primitivesAfterFirst = typeDb.currentModule()->primitives.size();
    again = typeDb.registerPrimitive<Length>("Length");
    registerGuiTypes(typeDb);
  });
  EXPECT_TRUE(again);
  const TypeInfo& length = typeInfo<Length>();
  EXPECT_EQ(length.module->primitives.size(), primitivesAfterFirst);
  EXPECT_EQ(length.id, makeTypeId("gui", "Length"));
  EXPECT_EQ(length.fullName, "gui.primitives.Length");
  // A second pass that appended its values would give 6 here and 192 for KeyCode.
  EXPECT_EQ(typeInfo<Ease>().functions->getEnumValues().size(), 3u);
  EXPECT_EQ(typeInfo<KeyCode>().functions->getEnumValues().size(), 96u);

  // Repeating a known registration still succeeds once the database is frozen, and the name still
  // leads to the same record.
  db().setFrozen(true);
  EXPECT_TRUE(db().registerPrimitive<Length>("Length"));
  EXPECT_EQ(&db().findType("gui.primitives.Length"), &length);
}

using GuiTypeRegistrationDeathTest = GuiTypeRegistrationTest;

// EXPECT_EXIT runs the block in a child process and matches only what that process writes to
// stderr, hence the redirection of assertions first. Binding inside the block leaves the parent's
// database alone. GoogleTest runs suites whose name ends in DeathTest before the others, which is
// what the alias is good for.
TEST_F(GuiTypeRegistrationDeathTest, RegisteringUnderAnotherNameEndsTheProcess) {
  EXPECT_EXIT(
      {
        fyrne::testing::reportAssertionsToStderr();
        bindCore();
        db().bindModule<GuiModuleTag>("gui", [](TypeDb& typeDb) {
          // Gives Length its first name; the conflict arises only when the next line registers the
          // same type under a second one.
          registerGuiTypes(typeDb);
          typeDb.registerPrimitive<Length>("Distance");
        });
      },
      ::testing::ExitedWithCode(1), "Assertion \"false\" failed in TypeDb.cpp");
}

}  // namespace
}  // namespace fyrne::gui
