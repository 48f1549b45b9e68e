-- The product browser in the main view: the tab bar on top, below it the side bar and the
-- product list. The data root's ProductBrowserViewState says whose catalog shows: with 0 the
-- user's own products (the data root), otherwise the partner entity whose Partner record has
-- that id. A saved id that names no partner entity is logged and the list keeps its catalog.
-- Whenever the list shows anew (another tab, back from the asset browser) the install folders
-- of the user's products are looked at.
local dataRoot = require("util/dataRoot")
local products = require("util/products")
local ui = require("util/ui")
local ProductListView = require("views/browser/ProductListView")
local SideBar = require("views/browser/SideBar")
local TabBar = require("views/browser/TabBar")

local P = Gui.Props

local logger = Logger("app")
local kSelected = App.Model.ProductBrowserViewState.selectedPartnerId

local ProductBrowser = {}

-- The catalog entity that the selected id names; nil when no partner entity has that id.
local function catalogOf(root, partnerId)
  if partnerId == nil or partnerId == 0 then
    return root
  end
  return fyrne.storage:find(root, Cloud.Model.Partner, partnerId)
end

ProductBrowser.type = gui.bindElement("ProductBrowser", function(p)
  p:extend("container")
  p:useDefaultStyle()
  local root = dataRoot.entity()
  p.props = {[P.Id] = "productBrowser", [P.Entity] = root}
  local tabBar = p.children:create(TabBar.type)
  local body = ui.box(p.children, "productBrowserBody")
  local sideBar = body.children:create(SideBar.type)
  local list = body.children:create(ProductListView.type)

  local function show(catalog)
    if catalog ~= p.state.catalog then
      p.state.catalog = catalog
      products.checkFolders()
      ProductListView.setCatalog(list, catalog)
      SideBar.setCatalog(sideBar, catalog)
    end
  end

  -- Shows the selected catalog; `quiet` skips the log when it is still missing.
  local function choose(quiet)
    local partnerId = fyrne.storage:get(root, kSelected)
    local catalog = catalogOf(root, partnerId)
    if catalog == nil then
      if not quiet then
        logger:error("ERROR: no partnerEntity found")
      end
      return
    end
    show(catalog)
  end

  show(root)
  p:link(kSelected, tabBar, P.Value)
  p:link(kSelected, p, P.QethSelectedPartnerId)
  p:link(kSelected, function()
    choose(false)
  end)
  -- Offline, the line under the list's top bar says why a partner's tab does not open.
  tabBar.state.onOfflineClick = function(text)
    ProductListView.sayOffline(list, text)
  end
  -- A partner that arrives after its id was selected is shown then.
  tabBar.state.onPartnersChanged = function()
    choose(true)
  end
  -- Back from the asset browser, the list shows again: its installed products' folders are
  -- looked at anew.
  dataRoot.follow(p, App.Model.MainViewState, function(handle)
    local view = handle:get(App.Model.MainViewState.currentView)
    if view ~= App.SubView.kAssets and p.state.view == App.SubView.kAssets then
      products.checkFolders()
    end
    p.state.view = view
  end)
end)

return ProductBrowser
