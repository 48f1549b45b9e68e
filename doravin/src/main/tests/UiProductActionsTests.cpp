// What a user does with a product from its card and the list's top bar: the card's buttons for
// the product's state, its context menu and store link, the selection by Ctrl+click and the
// list's action button, the card held while the product has a task, and the card of a product
// whose folder went away. The requests travel up
// as the application's GUI events; a listener on the root view records them.
#include <gtest/gtest.h>

#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_keycode.h>
#include <SDL3/SDL_video.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gui/DoravinEvents.h"
#include "app/model/BrowsableProductVariantVersions.h"
#include "app/model/LocalProductVariant.h"
#include "app/model/ProductFolderMissingTag.h"
#include "app/model/ProductPartnerUrl.h"
#include "app/model/ProductSelectedTag.h"
#include "app/model/ProductTask.h"
#include "app/model/ProductTaskSuspendedTag.h"
#include "app/model/ProductUpdateAvailableTag.h"
#include "fyrne/Any.h"
#include "fyrne/EventListener.h"
#include "fyrne/TypeDb.h"
#include "support/BrowserEndToEndTest.h"
#include "support/ElementGeometry.h"
#include "support/FoundNotice.h"

namespace qeth::program::testing {
namespace {

using fyrne::gui::Element;
using fyrne::gui::detail::kProp;
namespace events = app::gui::DoravinEvents;

// One request that reached the root view: the event's type name and, for the asset browser,
// the version id it carries.
struct Request {
  std::string type;
  long long versionId = 0;
  bool operator==(const Request&) const = default;
};

void PrintTo(const Request& request, std::ostream* out) { *out << request.type << "(" << request.versionId << ")"; }

// Records the product requests of one event type that reach the root view into a shared list. A
// listener stays connected for one type only, so each type has its own. Every listener of the
// element runs, so the record does not depend on which flows the root view runs for them.
class RequestRecorder final : public fyrne::EventListener<fyrne::Any> {
public:
  explicit RequestRecorder(std::vector<Request>& requests) : m_requests(requests) {}
  void handle(const fyrne::Any& event) override {
    Request request;
    if (const auto* browse = event.tryGet<events::OpenAssetBrowserEvent>()) {
      request = {"OpenAssetBrowserEvent", browse->versionId};
    } else if (event.tryGet<events::DownloadProductEvent>() != nullptr) {
      request.type = "DownloadProductEvent";
    } else if (event.tryGet<events::UpdateProductEvent>() != nullptr) {
      request.type = "UpdateProductEvent";
    } else if (event.tryGet<events::OpenProductFolderEvent>() != nullptr) {
      request.type = "OpenProductFolderEvent";
    } else if (event.tryGet<events::DownloadSelectedProductsEvent>() != nullptr) {
      request.type = "DownloadSelectedProductsEvent";
    } else if (event.tryGet<events::UpdateSelectedProductsEvent>() != nullptr) {
      request.type = "UpdateSelectedProductsEvent";
    }
    m_requests.push_back(request);
  }

private:
  std::vector<Request>& m_requests;
};

class UiProductActionsTest : public BrowserEndToEndTest {
protected:
  void SetUp() override {
    BrowserEndToEndTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(signInWithCatalog());
    // The sign-in's last changes (the installed product) start one more filter pass, which would
    // clear a selection made before it: wait until the queue has stayed empty for a while.
    int idleFrames = 0;
    ASSERT_TRUE(driver().waitUntil("the list settled", [&] {
      idleFrames = driver().system().actionRunner().queueSize("app") == 0 ? idleFrames + 1 : 0;
      return idleFrames >= 20;
    }, std::chrono::seconds(20)));
    m_rootView = driver().byId("rootView");
    ASSERT_TRUE(m_rootView.isValid()) << "no root view";
    for (const fyrne::TypeInfo* type :
         {&fyrne::typeInfo<events::DownloadProductEvent>(), &fyrne::typeInfo<events::UpdateProductEvent>(),
          &fyrne::typeInfo<events::OpenProductFolderEvent>(), &fyrne::typeInfo<events::OpenAssetBrowserEvent>(),
          &fyrne::typeInfo<events::DownloadSelectedProductsEvent>(),
          &fyrne::typeInfo<events::UpdateSelectedProductsEvent>()}) {
      m_rootView.connectEventListener(*type, m_recorders.emplace_back(std::make_unique<RequestRecorder>(m_requests)).get());
    }
  }

  std::vector<Request>& requests() { return m_requests; }

  fyrne::EntityId product(long long variantId) {
    const std::optional<fyrne::EntityId> entity = ownProduct(variantId);
    EXPECT_TRUE(entity) << "no product " << variantId;
    return entity.value_or(fyrne::EntityId{});
  }

  // The element's "userData" as a whole number: scripts store small numbers as 32-bit ones.
  static std::optional<long long> userData(const Element& element) {
    if (const auto value = ProgramDriver::prop<long long>(element, kProp<"userData">)) {
      return value;
    }
    if (const auto value = ProgramDriver::prop<std::int32_t>(element, kProp<"userData">)) {
      return *value;
    }
    return std::nullopt;
  }

  // Shows the one card of `variantId` by searching its name; its element.
  Element showOnly(long long variantId) {
    std::string name;
    for (const Product& product : CatalogScenario::products()) {
      if (product.variantId == variantId) {
        name = product.name;
      }
    }
    search(name);
    EXPECT_TRUE(waitForCards("the card of " + name, {cardId(variantId)}));
    driver().frames(3);
    return ProgramDriver::byId(cardId(variantId), grid());
  }

  // The ids of the card's buttons that are displayed, in the card's order.
  static std::vector<std::string> shownButtons(const Element& card) {
    std::vector<std::string> shown;
    for (const char* id : {"productDownloadButton", "productUpdateButton", "productDownloadedButton",
                           "productStoreButton", "productContextButton"}) {
      if (displayedFlex(ProgramDriver::byId(id, card))) {
        shown.push_back(id);
      }
    }
    return shown;
  }

  // Opens the card's context menu; the ids of its entries (none when it did not open).
  std::vector<std::string> openMenu(const Element& card) {
    clickInView(ProgramDriver::byId("productContextButton", card));
    std::vector<std::string> ids;
    driver().waitUntil("the context menu", [&] { return driver().byId("productContextMenu").isValid(); },
                       std::chrono::seconds(5));
    const Element entries = ProgramDriver::byId("dropDownItems", driver().byId("productContextMenu"));
    for (const Element& item : ProgramDriver::children(entries)) {
      ids.push_back(item.hasId() ? std::string(item.id()) : "(no id)");
    }
    return ids;
  }

  // The root view's flows handle the requests too: closes the dialog or notice a request's flow
  // opened, so that the next step meets the list again. The flow's work (a request to the cloud)
  // ends first: its notice may open only then.
  void closeFlowDialogs() {
    int idlePasses = 0;
    EXPECT_TRUE(driver().waitUntil("the request's work done", [&] {
      idlePasses = driver().system().actionRunner().queueSize("app") == 0 ? idlePasses + 1 : 0;
      return idlePasses >= 5;
    }, std::chrono::seconds(20)));
    for (const char* id : {"noticePopup", "downloadDialog", "selectionDialog", "locateDialog", "progressPopup"}) {
      if (driver().byId(id).isValid()) {
        driver().pressKey(SDLK_ESCAPE);
        EXPECT_TRUE(driver().waitUntil(std::string(id) + " closed", [&] { return !driver().byId(id).isValid(); },
                                       std::chrono::seconds(5)));
      }
    }
  }

  void closeMenu() {
    driver().pressKey(SDLK_ESCAPE);
    EXPECT_TRUE(driver().waitUntil("the menu closed", [&] { return !driver().byId("productContextMenu").isValid(); },
                                   std::chrono::seconds(5)));
  }

  // Lists the version as browsable under the connected partner.
  void makeBrowsable(long long variantId, std::vector<long long> versionIds) {
    const std::optional<fyrne::EntityId> partner = partnerEntity(CatalogScenario::kConnectedPartnerId);
    ASSERT_TRUE(partner);
    fyrne::Storage& storage = driver().storage();
    const fyrne::EntityId entry = storage.create();
    ASSERT_TRUE(storage.setParent(entry, *partner));
    ASSERT_TRUE(driver().assign(entry, app::model::BrowsableProductVariantVersions{variantId, versionIds}));
  }

  Element m_rootView;
  std::vector<Request> m_requests;
  std::vector<std::unique_ptr<RequestRecorder>> m_recorders;
};

// For each state of a product: the card's buttons, the entries of its context menu and the
// request a chosen entry raises. "Browse assets" exists only for a browsable version and carries
// its id; a listed version that is not the one the product offers gives no entry.
TEST_F(UiProductActionsTest, ButtonsAndMenuFollowTheProductsState) {
  const long long kUpdatable = 510;
  driver().assign(product(kUpdatable), app::model::ProductUpdateAvailableTag{});
  // Only the updatable product's tag and the browsable versions set the scene; the installed
  // product (506) comes from the sign-in.
  ASSERT_NO_FATAL_FAILURE(makeBrowsable(503, {5030}));
  ASSERT_NO_FATAL_FAILURE(makeBrowsable(504, {5041}));
  struct Case {
    const char* name;
    long long variantId;
    std::vector<std::string> buttons;
    std::vector<std::string> items;
    std::string choose;  // the entry to click, or none
    Request raised;
  };
  const std::vector<Case> cases = {
      {"not installed", 501, {"productDownloadButton", "productContextButton"}, {"download"}, "download",
       {"DownloadProductEvent"}},
      {"installed", CatalogScenario::kInstalledVariantId, {"productDownloadedButton", "productContextButton"},
       {"reveal"}, "reveal", {"OpenProductFolderEvent"}},
      {"update available", kUpdatable, {"productDownloadButton", "productUpdateButton", "productContextButton"},
       {"update", "download"}, "update", {"UpdateProductEvent"}},
      {"browsable", 503, {"productDownloadButton", "productContextButton"}, {"download", "explore"}, "explore",
       {"OpenAssetBrowserEvent", 5030}},
      {"another version browsable", 504, {"productDownloadButton", "productContextButton"}, {"download"}, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Element card = showOnly(c.variantId);
    ASSERT_TRUE(card.isValid());
    EXPECT_EQ(shownButtons(card), c.buttons);
    EXPECT_EQ(openMenu(card), c.items);
    driver().screenshot(std::string("menu-") + std::to_string(c.variantId));
    if (c.choose.empty()) {
      closeMenu();
      continue;
    }
    const Element item = ProgramDriver::byId(c.choose, driver().byId("productContextMenu"));
    if (c.choose == "explore") {
      EXPECT_EQ(userData(item), std::optional<long long>(c.raised.versionId));
    }
    requests().clear();
    driver().click(item);
    EXPECT_TRUE(driver().waitUntil("the request", [&] { return !requests().empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(requests(), std::vector<Request>{c.raised});
    EXPECT_FALSE(driver().byId("productContextMenu").isValid()) << "the menu stays open";
    driver().frames(3);
    closeFlowDialogs();
    if (c.choose == "explore") {
      // The request opened the asset browser; the next cards are in the product grid.
      driver().click(driver().byId("backToProducts"));
      ASSERT_TRUE(driver().waitUntil("the product grid", [&] { return !driver().byId("assetBrowser").isValid(); },
                                     std::chrono::seconds(5)));
    }
  }
}

// The card's own buttons raise their requests; the folder button says what it does.
TEST_F(UiProductActionsTest, CardButtonsRaiseTheirRequests) {
  Element card = showOnly(501);
  clickInView(ProgramDriver::byId("productDownloadButton", card));
  EXPECT_TRUE(driver().waitUntil("the first request", [&] { return !requests().empty(); }, std::chrono::seconds(5)));
  driver().frames(3);
  closeFlowDialogs();
  card = showOnly(CatalogScenario::kInstalledVariantId);
  const Element folder = ProgramDriver::byId("productDownloadedButton", card);
  EXPECT_EQ(ProgramDriver::prop<std::string>(folder, kProp<"title">), std::optional<std::string>("Open folder"));
  clickInView(folder);
  EXPECT_TRUE(driver().waitUntil("two requests", [&] { return requests().size() >= 2; }, std::chrono::seconds(5)));
  EXPECT_EQ(requests(), (std::vector<Request>{{"DownloadProductEvent"}, {"OpenProductFolderEvent"}}));
}

// The store button shows only with a purchase address and opens only https ones: the stand-in
// opener records the https address; a plain http one is refused with the warning.
TEST_F(UiProductActionsTest, StoreButtonOpensOnlyHttpsAddresses) {
  const std::string secure = "https://store.example.test/products/502?ref=card";
  const std::string plain = "http://store.example.test/products/503";
  driver().assign(product(502), app::model::ProductPartnerUrl{secure});
  driver().assign(product(503), app::model::ProductPartnerUrl{plain});

  EXPECT_FALSE(displayedFlex(ProgramDriver::byId("productStoreButton", showOnly(501))));

  Element card = showOnly(502);
  Element store = ProgramDriver::byId("productStoreButton", card);
  ASSERT_TRUE(displayedFlex(store));
  EXPECT_TRUE(driver().byText("View in store", card).isValid());
  clickInView(store);
  driver().screenshot("store-button");
  EXPECT_TRUE(driver().waitUntil("the store page opened", [&] {
    const std::vector<std::string> opened = opener().opened();
    return std::find(opened.begin(), opened.end(), secure) != opened.end();
  }, std::chrono::seconds(15))) << ::testing::PrintToString(opener().opened());

  card = showOnly(503);
  store = ProgramDriver::byId("productStoreButton", card);
  ASSERT_TRUE(displayedFlex(store));
  clickInView(store);
  const std::string warning = "Not opening " + plain + ": only https addresses are opened";
  EXPECT_TRUE(driver().waitUntil("the warning", [&] {
    for (const std::string& line : driver().logLines()) {
      if (line.find(warning) != std::string::npos && line.find("script.app") != std::string::npos) {
        return true;
      }
    }
    return false;
  }, std::chrono::seconds(10))) << driver().lastLogLines();
  driver().frames(10);
  for (const std::string& opened : opener().opened()) {
    EXPECT_EQ(opened.find("http://"), std::string::npos) << opened;
  }
}

// Ctrl+click selects and deselects cards (a check mark shows it); the list's action button counts
// the selection and raises the selection requests; a new search clears the selection.
TEST_F(UiProductActionsTest, CtrlClickSelectsAndTheListButtonRaisesSelectionRequests) {
  const std::vector<long long> picked = {509, 504, 502};  // the first three cards by name
  const Element button = driver().byId("listActionButton");
  EXPECT_FALSE(displayedFlex(button));
  const auto ctrlClick = [&](long long variantId) {
    SDL_SetModState(SDL_KMOD_LCTRL);
    driver().click(ProgramDriver::byId("productPicture", ProgramDriver::byId(cardId(variantId), grid())));
    driver().frames(3);
    SDL_SetModState(SDL_KMOD_NONE);
  };
  for (const long long id : picked) {
    ctrlClick(id);
  }
  ctrlClick(504);
  const auto selected = [&](long long id) { return has<app::model::ProductSelectedTag>(product(id)); };
  EXPECT_TRUE(driver().waitUntil("two selected", [&] { return selected(509) && selected(502) && !selected(504); },
                                 std::chrono::seconds(5)));
  for (const long long id : picked) {
    const Element mark = ProgramDriver::byId("productSelectedMark", ProgramDriver::byId(cardId(id), grid()));
    EXPECT_EQ(displayedFlex(mark), id != 504) << id;
  }
  ASSERT_TRUE(waitForIdText("listActionLabel", "2 selected"));
  EXPECT_EQ(ProgramDriver::prop<std::int32_t>(driver().byId("listActionButton"), kProp<"qeth.selectedItemCount">),
            std::optional<std::int32_t>(2));
  // A plain click selects nothing.
  driver().click(ProgramDriver::byId("productPicture", ProgramDriver::byId(cardId(504), grid())));
  driver().frames(3);
  EXPECT_FALSE(selected(504));
  driver().screenshot("selection");

  for (const auto& [item, raised] : {std::pair<std::string, std::string>{"downloadselected", "DownloadSelectedProductsEvent"},
                                     {"updateselected", "UpdateSelectedProductsEvent"}}) {
    SCOPED_TRACE(item);
    requests().clear();
    driver().click(driver().byId("listActionButton"));
    ASSERT_TRUE(driver().waitUntil("the action menu", [&] { return driver().byId("listActionMenu").isValid(); },
                                   std::chrono::seconds(5)));
    EXPECT_EQ(ProgramDriver::text(ProgramDriver::byId(item, driver().byId("listActionMenu"))),
              item == "downloadselected" ? "Download selected" : "Update selected");
    driver().click(ProgramDriver::byId(item, driver().byId("listActionMenu")));
    EXPECT_TRUE(driver().waitUntil("the request", [&] { return !requests().empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(requests(), std::vector<Request>{{raised}});
    // Whatever flow the request started, it is not this test's: close what it opened.
    driver().frames(3);
    closeFlowDialogs();
  }

  showOnly(501);
  EXPECT_TRUE(driver().waitUntil("the selection cleared by the search",
                                 [&] { return !selected(509) && !selected(502); }, std::chrono::seconds(10)));
  EXPECT_TRUE(driver().waitUntil("the action button hidden",
                                 [&] { return !displayedFlex(driver().byId("listActionButton")); },
                                 std::chrono::seconds(5)));
}

// While the product has a task its buttons are disabled and the card shows the task's phase; a
// click then raises nothing. Once the task is gone the card is usable again.
TEST_F(UiProductActionsTest, ATaskHoldsTheCard) {
  const fyrne::EntityId entity = product(501);
  ASSERT_TRUE(driver().assign(entity, app::model::ProductTaskSuspendedTag{}));
  app::model::ProductTask task;
  task.kind = app::ProductTaskKind::kDownload;
  task.phase = app::ProductTaskPhase::kSuspended;
  ASSERT_TRUE(driver().assign(entity, task));
  const Element card = showOnly(501);
  ASSERT_TRUE(waitForIdText("productTaskPhase", "Paused"));
  for (const char* id : {"productDownloadButton", "productContextButton"}) {
    EXPECT_TRUE(disabled(ProgramDriver::byId(id, card))) << id;
  }
  requests().clear();
  clickInView(ProgramDriver::byId("productDownloadButton", card));
  driver().screenshot("paused-task");
  clickInView(ProgramDriver::byId("productContextButton", card));
  driver().frames(5);
  EXPECT_TRUE(requests().empty());
  EXPECT_FALSE(driver().byId("productContextMenu").isValid());

  driver().storage().remove(entity, fyrne::typeInfo<app::model::ProductTask>().id);
  driver().storage().remove(entity, fyrne::typeInfo<app::model::ProductTaskSuspendedTag>().id);
  EXPECT_TRUE(driver().waitUntil("the card free again", [&] {
    return !disabled(ProgramDriver::byId("productDownloadButton", card)) &&
           !displayedFlex(ProgramDriver::byId("productTaskPhase", card));
  }, std::chrono::seconds(5)));
  clickInView(ProgramDriver::byId("productDownloadButton", card));
  EXPECT_TRUE(driver().waitUntil("the request", [&] { return !requests().empty(); }, std::chrono::seconds(5)));
}

// The installed product's folder moved away: a Refresh, the list shown again and the folder
// button each find it gone. The card says "Folder missing", its menu offers "Locate…" and
// "Forget", the folder button says why before it asks for a folder, and the store's tab shows
// the same.
TEST_F(UiProductActionsTest, AFolderMovedAwayIsMissingUntilLocatedOrForgotten) {
  namespace fs = std::filesystem;
  const long long id = CatalogScenario::kInstalledVariantId;
  const fyrne::EntityId entity = product(id);
  const fs::path folder(std::string(driver().component<app::model::LocalProductVariant>(entity)->installPath.text()));
  const fs::path moved = m_folders.root() / "moved" / folder.filename();
  fs::create_directories(moved.parent_path());
  const auto stateShows = [&](const Element& card, const std::string& text) {
    return driver().waitUntil("the card reading \"" + text + "\"", [&] { return partText(card, "productState") == text; },
                              std::chrono::seconds(10));
  };
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(driver().sdlWindow(), &width, &height);
  const ElementGeometry::Rect window{{0, 0}, {static_cast<float>(width), static_cast<float>(height)}};

  Element card = showOnly(id);
  ASSERT_TRUE(stateShows(card, "Installed"));
  fs::rename(folder, moved);
  driver().click(driver().byId("refreshButton"));
  ASSERT_TRUE(stateShows(card, "Folder missing")) << partText(card, "productState");
  const Element state = ProgramDriver::byId("productState", card);
  EXPECT_TRUE(ElementGeometry::inside(ProgramDriver::rect(state), ProgramDriver::rect(ProgramDriver::byId("productInfo", card))))
      << ElementGeometry::describe(ProgramDriver::rect(state));
  EXPECT_TRUE(ElementGeometry::inside(ProgramDriver::rect(state), window)) << ElementGeometry::describe(ProgramDriver::rect(state));
  EXPECT_EQ(shownButtons(card), (std::vector<std::string>{"productDownloadedButton", "productContextButton"}));
  EXPECT_EQ(ProgramDriver::prop<std::string>(ProgramDriver::byId("productDownloadedButton", card), kProp<"title">),
            std::optional<std::string>("Folder missing: locate or forget"));
  driver().screenshot("folder-missing");
  EXPECT_EQ(openMenu(card), (std::vector<std::string>{"locate", "forget"}));
  const Element menu = driver().byId("productContextMenu");
  EXPECT_TRUE(driver().byText("Locate…", menu).isValid());
  EXPECT_TRUE(ElementGeometry::inside(ProgramDriver::rect(menu), window)) << ElementGeometry::describe(ProgramDriver::rect(menu));
  driver().screenshot("folder-missing-menu");

  // "Locate…" asks for the folder; the one it lies in now is found and the product is installed
  // again.
  driver().answerNextDialog(std::vector<std::string>{moved.string()});
  driver().click(ProgramDriver::byId("locate", menu));
  ASSERT_TRUE(driver().waitUntil("the found notice", [&] { return driver().byId("noticePopup").isValid(); }));
  driver().frames(2);
  expectFoundNotice(driver(), "Synth Bass Standard", moved);
  closeFlowDialogs();
  EXPECT_TRUE(stateShows(card, "Installed"));
  EXPECT_FALSE(has<app::model::ProductFolderMissingTag>(entity));
  EXPECT_EQ(openMenu(card), std::vector<std::string>{"reveal"});
  closeMenu();

  // Gone again and the list shown anew (another tab and back): the store's card reads the same.
  fs::remove_all(moved);
  ASSERT_TRUE(clickEntry("tabBar", std::to_string(CatalogScenario::kConnectedPartnerId)));
  ASSERT_TRUE(driver().waitUntil("the store's tab", [&] { return selectedPartnerId() == CatalogScenario::kConnectedPartnerId; }));
  search("Synth Bass");
  ASSERT_TRUE(waitForCards("the store's card", {cardId(id)}));
  driver().frames(3);
  Element storeCard = ProgramDriver::byId(cardId(id), grid());
  EXPECT_TRUE(stateShows(storeCard, "Folder missing"));
  driver().screenshot("folder-missing-store-tab");
  ASSERT_TRUE(clickEntry("tabBar", "0"));
  ASSERT_TRUE(driver().waitUntil("the own tab", [&] { return selectedPartnerId() == 0; }));
  card = showOnly(id);
  EXPECT_TRUE(stateShows(card, "Folder missing"));

  // The folder button says why it cannot open the folder; cancelling leaves the card saying so.
  clickInView(ProgramDriver::byId("productDownloadedButton", card));
  ASSERT_TRUE(driver().waitUntil("the folder-missing dialog", [&] { return driver().byId("folderMissingDialog").isValid(); }));
  driver().frames(2);
  const Element dialog = driver().byId("folderMissingDialog");
  EXPECT_TRUE(driver().byText("The folder " + moved.string() + " of Synth Bass Standard is not there any more. "
                              "Locate it where it lies now.", dialog).isValid())
      << ::testing::PrintToString(driver().texts(dialog));
  for (const char* button : {"popupConfirm", "forgetButton"}) {
    EXPECT_TRUE(ElementGeometry::inside(ProgramDriver::rect(ProgramDriver::byId(button, dialog)), window)) << button;
  }
  EXPECT_EQ(ProgramDriver::text(ProgramDriver::byId("popupConfirm", dialog)), "Locate…");
  driver().screenshot("folder-missing-dialog");
  driver().pressKey(SDLK_ESCAPE);
  ASSERT_TRUE(driver().waitUntil("the dialog closed", [&] { return !driver().byId("folderMissingDialog").isValid(); }));
  EXPECT_EQ(partText(card, "productState"), "Folder missing");
  // The same at 1920 x 1080, the window at the screen's corner so that it can be read whole.
  SDL_SetWindowPosition(driver().sdlWindow(), 0, 0);
  SDL_SetWindowSize(driver().sdlWindow(), 1920, 1080);
  ASSERT_TRUE(driver().waitUntil("the window at 1920 x 1080", [&] {
    return ProgramDriver::rect(driver().root()).wh == fyrne::gfx::Vector2<float>{1920, 1080};
  }));
  driver().frames(5);
  const Element largeState = ProgramDriver::byId("productState", card);
  EXPECT_TRUE(ElementGeometry::inside(ProgramDriver::rect(largeState),
                                      ProgramDriver::rect(ProgramDriver::byId("productInfo", card))))
      << ElementGeometry::describe(ProgramDriver::rect(largeState));
  driver().screenshot("folder-missing-1920x1080");

  // "Forget" in the menu: the product is offered for download again.
  EXPECT_EQ(openMenu(card), (std::vector<std::string>{"locate", "forget"}));
  driver().click(ProgramDriver::byId("forget", driver().byId("productContextMenu")));
  ASSERT_TRUE(driver().waitUntil("the product forgotten", [&] { return !has<app::model::LocalProductVariant>(entity); }));
  EXPECT_TRUE(stateShows(card, ""));
  EXPECT_TRUE(driver().waitUntil("the download button", [&] {
    return shownButtons(card) == std::vector<std::string>{"productDownloadButton", "productContextButton"};
  }));
  EXPECT_FALSE(has<app::model::ProductFolderMissingTag>(entity));
  driver().screenshot("forgotten");
}

}  // namespace
}  // namespace qeth::program::testing
