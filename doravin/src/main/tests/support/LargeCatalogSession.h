#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>

#include "app/model/AppStatus.h"
#include "app/model/CatalogSyncState.h"
#include "fyrne/ActionRunner.h"
#include "fyrne/System.h"
#include "fyrne/gui/Element.h"
#include <fyrne/gui/PropNames.h>
#include "support/EndToEndTest.h"
#include "support/LargeCatalogScenario.h"

namespace qeth::program::testing {

// The program signed in at the connected partner of a LargeCatalogScenario, the catalog synced
// and every product a child of the product list's grid. A test fixture, and as well the session of
// a benchmark, which makes one, calls signIn() and ends it with TearDown().
class LargeCatalogSession : public EndToEndTest {
public:
  void TestBody() override {}

  // False (with a failure) when the program did not start, sign in or fill the grid in time.
  bool signIn(int productCount) {
    m_scenario.productCount = productCount;
    prepare(m_scenario.cloud());
    if (!driver().start() || !waitForView("signInView") || !driver().clickText("Sign in with Quarry Instruments")) {
      return false;
    }
    return driver().waitUntil("the main view, online, with every product in the grid", [&] {
      const auto sync = driver().component<app::model::CatalogSyncState>(driver().dataRoot());
      return driver().status() == app::AppStatus::kOnline && sync && sync->phase == app::CatalogSyncPhase::kComplete &&
             driver().system().actionRunner().queueSize("app") == 0 && gridItemCount() == productCount;
    }, std::chrono::seconds(120));
  }

  const LargeCatalogScenario& scenario() const noexcept { return m_scenario; }

  // The product list's grid; invalid while it does not show.
  fyrne::gui::Element grid() { return driver().byId("productList"); }

  // The number of children the grid publishes; none while it does not show.
  std::optional<int> gridItemCount() {
    const fyrne::gui::Element shown = grid();
    if (!shown.isValid()) {
      return std::nullopt;
    }
    const auto* count = shown.getProp(fyrne::gui::detail::kProp<"qeth.itemCount">).tryGet<std::int32_t>();
    return count != nullptr ? std::optional<int>(*count) : std::nullopt;
  }

private:
  LargeCatalogScenario m_scenario;
};

}  // namespace qeth::program::testing
