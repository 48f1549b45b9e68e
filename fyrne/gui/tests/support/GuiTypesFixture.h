#pragma once

#include "fyrne/TypeDb.h"
#include "fyrne/gui/FrameworkRecords.h"
#include "fyrne/gui/GuiTypes.h"
#include "support/TypeDbFixture.h"

namespace fyrne::gui::testing {

// Stands in for the GUI module class until the module exists; its bind step registers the
// GUI's value types, enumerations, handle types and events in this order, and fills the GUI
// database with the framework's props and tags (once per process).
struct GuiModuleTag {};

inline void registerGuiTypes(TypeDb& db) {
  registerGuiValueTypes(db);
  registerGuiEnums(db);
  registerGuiHandleTypes(db);
  registerGuiEvents(db);
  registerFrameworkProps();
  registerFrameworkTags();
}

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
