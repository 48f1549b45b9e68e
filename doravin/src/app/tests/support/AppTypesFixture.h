#pragma once

#include <gtest/gtest.h>

#include "app/AppModule.h"
#include "fyrne/TypeDb.h"
#include "fyrne/core/CoreModule.h"
#include "fyrne/detail/ModuleBinding.h"
#include "fyrne/net/NetModule.h"

namespace qeth::app::testing {

// Every test starts with a fresh type database: the modules "core" and "net" bound, then the
// application module "app" with its metadata and types. It is emptied again afterwards.
class AppTypesTest : public ::testing::Test {
protected:
  void SetUp() override {
    fyrne::TypeDb::resetForTesting();
    fyrne::detail::bindModuleTypes<fyrne::core::CoreModule>();
    fyrne::detail::bindModuleTypes<fyrne::net::NetModule>();
    fyrne::detail::bindModuleTypes<AppModule>();
  }
  void TearDown() override { fyrne::TypeDb::resetForTesting(); }

  static fyrne::TypeDb& db() { return fyrne::TypeDb::instance(); }
};

}  // namespace qeth::app::testing
