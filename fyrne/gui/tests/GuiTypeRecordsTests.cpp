#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fyrne/ModuleInfo.h"
#include "fyrne/TypeDb.h"
#include "fyrne/TypeFunctions.h"
#include "fyrne/TypeInfo.h"
#include "fyrne/gfx/HorizontalAlign.h"
#include "fyrne/gfx/Vector2.h"
#include "fyrne/gui/Angle.h"
#include "fyrne/gui/GuiEnums.h"
#include "fyrne/gui/KeyModifierState.h"
#include "fyrne/gui/Length.h"
#include "fyrne/gui/PropId.h"
#include "fyrne/gui/StyleNameSet.h"
#include "support/GuiTypesFixture.h"

namespace fyrne::gui {
namespace {

using testing::GuiModuleTag;
using testing::GuiTypesTest;
using testing::registerGuiTypes;

// The entries of a type's function table that are filled, in table order.
std::string filledEntries(const TypeFunctions& f) {
  std::string entries;
  const auto add = [&entries](bool present, const char* name) {
    if (present) {
      entries += entries.empty() ? "" : " ";
      entries += name;
    }
  };
  add(f.factory != nullptr, "factory");
  add(f.callAsAction != nullptr, "callAsAction");
  add(f.equals != nullptr, "equals");
  add(f.less != nullptr, "less");
  add(f.hash != nullptr, "hash");
  add(f.hasValue != nullptr, "hasValue");
  add(f.getEnumName != nullptr, "getEnumName");
  add(f.getEnumValues != nullptr, "getEnumValues");
  add(f.convertFrom != nullptr, "convertFrom");
  add(f.canConvertFrom != nullptr, "canConvertFrom");
  add(f.toScript != nullptr || f.fromScript != nullptr || f.tryFromScript != nullptr, "script");
  add(f.toJson != nullptr, "toJson");
  add(f.fromJson != nullptr, "fromJson");
  return entries;
}

// Ids are written out, not recomputed, so a change of the id hash or of a registered name shows.
TEST_F(GuiTypesTest, RecordsOfTheGuiModule) {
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TypeInfo& type = c.type;
    EXPECT_EQ(type.name, c.name);
    if (c.id != 0) {
      EXPECT_EQ(static_cast<std::uint32_t>(type.id), c.id);
    }
    EXPECT_EQ(type.id, makeTypeId("gui", c.name));
    EXPECT_EQ(type.fullName, c.fullName);
    EXPECT_EQ(&db().findType(c.fullName), &type);
    EXPECT_EQ(type.category, TypeCategory::kPrimitive);
    EXPECT_EQ(type.flags, c.flags);
    EXPECT_EQ(type.generation, 0u);
    EXPECT_EQ(type.parentType, &detail::typeRecord<void>());  // registered at top level
    ASSERT_NE(type.module, nullptr);
    EXPECT_EQ(type.module->name, "gui");
    EXPECT_EQ(filledEntries(*type.functions), c.entries);
  }
}

// The value types in bind order, the graphics ones between AngleUnit and KeyModifierState,
// then the 24 enumerations.
TEST_F(GuiTypesTest, PrimitivesListInBindOrder) {
  const ModuleInfo& module = *typeInfo<Length>().module;
  std::vector<std::string_view> names;
  for (const TypeInfo* type : module.primitives) {
    names.push_back(type->name);
  }
  EXPECT_EQ(fmt::format("{}", fmt::join(names, " ")),
            "Length LengthUnit Angle AngleUnit Color Vec2F Vec3F RectF Vec2I Vec3I RectI KeyModifierState PropId "
            "TagId StyleNameSet KeyModifier KeyCode Position EventPhase BoxKind BoxSizing MouseButton MouseCursor "
            "MouseDragMode AlignContent FlexAlign JustifyContent FlexDirection FlexWrap Display Overflow TextWrap "
            "TextAlign TextOverflow ObjectFit FontFeatures PositioningRule Tween Ease");
  EXPECT_TRUE(module.models.empty());
  EXPECT_TRUE(module.actions.empty());
  EXPECT_TRUE(module.events.empty());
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
    primitivesAfterFirst = typeDb.currentModule()->primitives.size();
    again = typeDb.registerPrimitive<Length>("Length");
    registerGuiTypes(typeDb);
  });
  EXPECT_TRUE(again);
  const TypeInfo& length = typeInfo<Length>();
  EXPECT_EQ(length.module->primitives.size(), primitivesAfterFirst);
  EXPECT_EQ(length.id, makeTypeId("gui", "Length"));
  EXPECT_EQ(length.fullName, "gui.primitives.Length");
  EXPECT_EQ(typeInfo<Ease>().functions->getEnumValues().size(), 3u);
  EXPECT_EQ(typeInfo<KeyCode>().functions->getEnumValues().size(), 96u);

  db().setFrozen(true);
  EXPECT_TRUE(db().registerPrimitive<Length>("Length"));
  EXPECT_EQ(&db().findType("gui.primitives.Length"), &length);
}

using GuiTypeRegistrationDeathTest = GuiTypeRegistrationTest;

TEST_F(GuiTypeRegistrationDeathTest, RegisteringUnderAnotherNameEndsTheProcess) {
  EXPECT_EXIT(
      {
        fyrne::testing::reportAssertionsToStderr();
        bindCore();
        db().bindModule<GuiModuleTag>("gui", [](TypeDb& typeDb) {
          registerGuiTypes(typeDb);
          typeDb.registerPrimitive<Length>("Distance");
        });
      },
      ::testing::ExitedWithCode(1), "Assertion \"false\" failed in TypeDb.cpp");
}

}  // namespace
}  // namespace fyrne::gui
