#pragma once

#include "fyrne/TypeDb.h"
#include "fyrne/gfx/ValueTypes.h"
#include "support/TypeDbFixture.h"

namespace fyrne::gfx::testing {

// Stands in for the GUI module class, whose bind step registers the graphics value types.
struct GuiModuleTag {};

// Every test starts with a fresh type database holding the core value types and the module
// "gui" with the graphics value types, as the GUI module's bind step registers them, and leaves
// an empty one behind.
class GfxTypesTest : public fyrne::testing::TypeDbTest {
protected:
  void SetUp() override {
    TypeDbTest::SetUp();
    bindCore();
    db().bindModule<GuiModuleTag>("gui", [](TypeDb& typeDb) { registerValueTypes(typeDb); });
  }
};

}  // namespace fyrne::gfx::testing
