#pragma once

#include <gtest/gtest.h>

#include "app/AppTypes.h"
#include "fyrne/TypeDb.h"
#include "fyrne/core/CoreModule.h"
#include "fyrne/detail/ModuleBinding.h"
#include "fyrne/net/NetModule.h"

namespace qeth::app::testing {

// Stands in for the application module class until it exists; bound under its name "app",
// which type ids and full names hash.
struct AppModuleStandIn {};

// Every test starts with a fresh type database: the modules "core" and "net" bound, then "app"
// with the application's types. It is emptied again afterwards.
class AppTypesTest : public ::testing::Test {
protected:
  void SetUp() override {
    fyrne::TypeDb::resetForTesting();
    fyrne::detail::bindModuleTypes<fyrne::core::CoreModule>();
    fyrne::detail::bindModuleTypes<fyrne::net::NetModule>();
    db().bindModule<AppModuleStandIn>("app", &registerAppTypes);
  }
  void TearDown() override { fyrne::TypeDb::resetForTesting(); }

  static fyrne::TypeDb& db() { return fyrne::TypeDb::instance(); }
};

}  // namespace qeth::app::testing
