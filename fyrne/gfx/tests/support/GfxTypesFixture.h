#pragma once

#include <gtest/gtest.h>

#include "fyrne/CoreTypes.h"
#include "fyrne/TypeDb.h"
#include "fyrne/gfx/ValueTypes.h"

namespace fyrne::gfx::testing {

// Stand in for the module classes whose bind steps register the types.
struct CoreModuleTag {};
struct GuiModuleTag {};

// Every test starts with a fresh type database holding the core value types and the module
// "gui" with the graphics value types, as the GUI module's bind step registers them, and leaves
// an empty one behind.
class GfxTypesTest : public ::testing::Test {
protected:
  void SetUp() override {
    TypeDb::resetForTesting();
    db().bindModule<CoreModuleTag>("core", [](TypeDb& typeDb) { core::registerValueTypes(typeDb); });
    db().bindModule<GuiModuleTag>("gui", [](TypeDb& typeDb) { registerValueTypes(typeDb); });
  }
  void TearDown() override { TypeDb::resetForTesting(); }

  static TypeDb& db() { return TypeDb::instance(); }
};

}  // namespace fyrne::gfx::testing
