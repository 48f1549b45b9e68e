#pragma once

#include "fyrne/TypeDb.h"
#include "fyrne/gui/GuiModule.h"
#include "support/TypeDbFixture.h"

namespace fyrne::gui::testing {

// Binds the GUI module's types under the name "gui" without the module class, so that tests
// of the element layer can add their own records to the same module.
struct GuiModuleTag {};

inline void registerGuiTypes(TypeDb& db) { GuiModule::bindTypes(db); }

// Every test starts with a fresh type database holding the module "core" with the core value
// types and the module "gui" with the GUI's types, so ids and full names come out as the GUI
// module gives them, and leaves an empty one behind.
class GuiTypesTest : public fyrne::testing::TypeDbTest {
protected:
  void SetUp() override {
    TypeDbTest::SetUp();
    bindCore();
    db().bindModule<GuiModuleTag>("gui", &registerGuiTypes);
  }
};

}  // namespace fyrne::gui::testing
