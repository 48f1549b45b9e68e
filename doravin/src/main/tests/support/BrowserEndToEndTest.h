#pragma once

#include <SDL3/SDL_keycode.h>
#include <SDL3/SDL_video.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/model/ProductBrowserViewState.h"
#include "app/model/ProductListViewState.h"
#include "fyrne/ByteSize.h"
#include "fyrne/gui/GuiEnums.h"
#include <fyrne/gui/PropNames.h>
#include "support/CatalogEndToEndTest.h"
#include "support/CatalogScenario.h"
#include "support/ProgramDriver.h"

namespace qeth::program::testing {

// The product browser of a signed-in user over the catalog of CatalogScenario: what its list,
// top bar, side bar and tabs show, found by their element ids.
class BrowserEndToEndTest : public CatalogEndToEndTest {
protected:
  using Element = fyrne::gui::Element;
  using Product = CatalogScenario::Product;

  static std::string cardId(long long variantId) { return "product-" + std::to_string(variantId); }
  static std::vector<std::string> cardIds(const std::vector<Product>& products) {
    std::vector<std::string> ids;
    for (const Product& product : products) {
      ids.push_back(cardId(product.variantId));
    }
    return ids;
  }
  // The products of the scenario for which `keep` holds, in the scenario's order.
  template <typename Keep>
  static std::vector<Product> productsWhere(const Keep& keep) {
    std::vector<Product> kept;
    for (const Product& product : CatalogScenario::products()) {
      if (keep(product)) {
        kept.push_back(product);
      }
    }
    return kept;
  }

  // The count text of the top bar for `count` products.
  static std::string countText(std::size_t count) {
    return count == 1 ? "1 product" : std::to_string(count) + " products";
  }
  // A release date as the cards show it: the day in UTC.
  static std::string dateText(long long seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm day{};
    gmtime_r(&time, &day);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &day);
    return text;
  }
  // A size as the cards show it: the core's text in the automatic decimal unit.
  static std::string sizeText(long long bytes) {
    return fyrne::ByteSize(static_cast<unsigned long long>(bytes)).toString(fyrne::ByteSize::DisplayUnit::kAutoDecimal, 3);
  }

  Element grid() { return driver().byId("productList"); }

  // Types into the search field as the user does, after deleting what it holds; an empty text
  // only empties it.
  void search(const std::string& text) {
    const std::string before = ownListState() ? ownListState()->textFilter : std::string();
    driver().click(driver().byId("searchField"));
    driver().frames(2);
    // The click puts the caret where it lands: move it behind the text before erasing it.
    driver().pressKey(SDLK_END);
    for (std::size_t i = 0; i < before.size(); ++i) {
      driver().pressKey(SDLK_BACKSPACE);
    }
    if (!text.empty()) {
      driver().typeText(text);
    }
  }

  // Scrolls the list until the element lies wholly inside it, then clicks it: the window is
  // lower than a card with its buttons.
  void clickInView(const Element& element) {
    const fyrne::gfx::Rect<float> list = ProgramDriver::rect(grid().parent());
    EXPECT_TRUE(driver().waitUntil("the element in view", [&] {
      const fyrne::gfx::Rect<float> box = ProgramDriver::rect(element);
      if (box.xy.y + box.wh.y <= list.xy.y + list.wh.y) {
        return true;
      }
      driver().scroll(grid(), -1);
      driver().frames(3);
      return false;
    }, std::chrono::seconds(10)));
    driver().click(element);
  }
  // The ids of the list's children in their order.
  std::vector<std::string> shownCardIds() {
    std::vector<std::string> ids;
    for (const Element& child : ProgramDriver::children(grid())) {
      ids.push_back(child.hasId() ? std::string(child.id()) : std::string("(no id)"));
    }
    return ids;
  }
  // Waits until the list holds exactly these children, in this order or (unordered) in any.
  bool waitForCards(const std::string& what, std::vector<std::string> expected, bool ordered = false) {
    if (!ordered) {
      std::sort(expected.begin(), expected.end());
    }
    std::vector<std::string> shown;
    const bool reached = driver().waitUntil(what, [&] {
      shown = shownCardIds();
      if (!ordered) {
        std::sort(shown.begin(), shown.end());
      }
      return shown == expected;
    }, std::chrono::seconds(20));
    EXPECT_TRUE(reached) << what << ": shown " << ::testing::PrintToString(shown) << ", expected "
                         << ::testing::PrintToString(expected);
    return reached;
  }
  // Waits until the element of `id` shows `text`.
  bool waitForIdText(const std::string& id, const std::string& text) {
    std::string shown;
    const bool reached = driver().waitUntil("\"" + text + "\" in \"" + id + "\"", [&] {
      shown = ProgramDriver::text(driver().byId(id));
      return shown == text;
    }, std::chrono::seconds(20));
    EXPECT_TRUE(reached) << id << " shows \"" << shown << "\", expected \"" << text << "\"";
    return reached;
  }

  // An entry of a radio group or a part of a card: the element of `id` below the displayed `parentId`.
  Element part(const std::string& parentId, const std::string& id) {
    return ProgramDriver::byId(id, driver().byId(parentId));
  }
  static std::string partText(const Element& parent, const std::string& id) {
    return ProgramDriver::text(ProgramDriver::byId(id, parent));
  }

  static bool displayedFlex(const Element& element) {
    using fyrne::gui::detail::kProp;
    return element.isValid() && ProgramDriver::prop<fyrne::gui::Display>(element, kProp<"display">) ==
                                    fyrne::gui::Display::kFlex;
  }
  static bool disabled(const Element& element) {
    using fyrne::gui::detail::kProp;
    return ProgramDriver::prop<bool>(element, kProp<"disabled">).value_or(false);
  }

  // The ids of the entries of the displayed radio group `groupId` that show as selected.
  std::vector<std::string> selectedEntries(const std::string& groupId) {
    using fyrne::gui::detail::kProp;
    std::vector<std::string> ids;
    for (const Element& entry : ProgramDriver::children(driver().byId(groupId))) {
      if (entry.hasId() && ProgramDriver::prop<bool>(entry, kProp<"selected">).value_or(false)) {
        ids.emplace_back(entry.id());
      }
    }
    return ids;
  }

  std::optional<app::model::ProductListViewState> ownListState() {
    return driver().component<app::model::ProductListViewState>(driver().dataRoot());
  }
  long long selectedPartnerId() {
    const auto state = driver().component<app::model::ProductBrowserViewState>(driver().dataRoot());
    return state ? state->selectedPartnerId : -1;
  }

  // The colour of the picture placeholder: the style document's global.
  static std::optional<std::uint32_t> placeholderColor() {
    std::ifstream in(std::string(FYRNE_SOURCE_DIR) + "/resources/style.fgui");
    const std::string style((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::smatch match;
    if (!std::regex_search(style, match, std::regex(R"re(<global id="productPicturePlaceholder">\s*([^<\s]+)\s*<)re"))) {
      return std::nullopt;
    }
    return ProgramDriver::colorOf(match[1].str());
  }

  // Every card's picture area shows at its centre the colour of the product's picture, or the
  // placeholder for those of `placeholders`. The cards in view are checked as they are; each of
  // the others is brought to the top by searching its name (`search` types into the search field,
  // or with an empty text empties it).
  template <typename Search>
  void expectPictures(const std::vector<Product>& products, const std::set<long long>& placeholders,
                      const Search& search) {
    const std::optional<std::uint32_t> placeholder = placeholderColor();
    ASSERT_TRUE(placeholder) << "no global \"productPicturePlaceholder\" in the style";
    for (const long long id : placeholders) {
      EXPECT_NE(*placeholder, std::stoul(CatalogScenario::pictureColor(id), nullptr, 16)) << "indistinct placeholder";
    }
    std::set<long long> unchecked;
    for (const Product& product : products) {
      unchecked.insert(product.variantId);
    }
    const auto checkShown = [&] {
      int windowWidth = 0;
      int windowHeight = 0;
      SDL_GetWindowSize(driver().sdlWindow(), &windowWidth, &windowHeight);
      const fyrne::gfx::Rect<float> view = ProgramDriver::rect(grid());
      for (const Product& product : products) {
        const Element picture = ProgramDriver::byId("productPicture", ProgramDriver::byId(cardId(product.variantId), grid()));
        if (!unchecked.count(product.variantId) || !picture.displayed()) {
          continue;
        }
        const fyrne::gfx::Rect<float> box = ProgramDriver::rect(picture);
        const float x = box.xy.x + box.wh.x / 2;
        const float y = box.xy.y + box.wh.y / 2;
        // Only centres that show: inside the list and inside the window.
        if (y < view.xy.y + 4 || y > view.xy.y + view.wh.y - 4 || y > static_cast<float>(windowHeight) - 4 ||
            x > static_cast<float>(windowWidth) - 4) {
          continue;
        }
        const std::uint32_t wanted = placeholders.count(product.variantId)
                                         ? *placeholder
                                         : static_cast<std::uint32_t>(std::stoul(CatalogScenario::pictureColor(product.variantId), nullptr, 16));
        std::optional<std::uint32_t> shown;
        EXPECT_TRUE(driver().waitUntil("the picture of " + product.name, [&] {
          shown = driver().pixel(static_cast<int>(x), static_cast<int>(y));
          return shown && closeColors(*shown, wanted);
        }, std::chrono::seconds(15)))
            << product.name << std::hex << ": expected " << wanted << ", shown " << shown.value_or(0);
        unchecked.erase(product.variantId);
      }
    };
    checkShown();
    for (const Product& product : products) {
      if (unchecked.count(product.variantId)) {
        search(product.name);
        ASSERT_TRUE(waitForCards("the card of " + product.name, {cardId(product.variantId)}));
        driver().frames(3);
        checkShown();
        driver().screenshot("picture-" + std::to_string(product.variantId));
      }
    }
    search("");
    EXPECT_TRUE(unchecked.empty()) << unchecked.size() << " pictures never came into view";
  }

  // Clicks the entry `entryId` of the displayed radio group `groupId`.
  bool clickEntry(const std::string& groupId, const std::string& entryId) {
    const Element entry = part(groupId, entryId);
    EXPECT_TRUE(entry.isValid()) << "no entry \"" << entryId << "\" in \"" << groupId << "\"";
    if (!entry.isValid()) {
      return false;
    }
    driver().click(entry);
    return true;
  }
};

}  // namespace qeth::program::testing
