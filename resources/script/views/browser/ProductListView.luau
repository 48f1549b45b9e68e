-- The product list view (id "productListView"): the top bar with the search field, the layout
-- switch, the action button of the selected products, the sort drop-down, the sort order toggle,
-- the product count and the refresh button, under it the line that says why the last refresh
-- failed (while it did) or, offline, why what was asked for does not happen, and below them the
-- grid of the catalog's products that pass the list's filters, in the order the sort writes.
-- Everything follows the view state (`ProductListViewState`) of the catalog
-- entity that `ProductListView.setCatalog` names; the controller filters and sorts the catalog
-- when that record changes.
local DropDown = require("elements/DropDown")
local IconButton = require("elements/IconButton")
local ProductCard = require("views/browser/ProductCard")
local ProductListActionButton = require("views/browser/ProductListActionButton")
local ProductListRefreshButton = require("views/browser/ProductListRefreshButton")
local Spinner = require("elements/Spinner")
local Switch = require("elements/Switch")
local TextInput = require("elements/TextInput")
local text = require("util/ProductCardText")
local ui = require("util/ui")

local P = Gui.Props
local E = Gui.Elements
local M = App.Model
local View = M.ProductListViewState
local Layout = App.ProductListLayout

local ProductListView = {}

-- The sort keys in the order of their values, with their display texts.
local SORT_KEYS = {App.ProductListSortBy.kName, App.ProductListSortBy.kReleaseDate, App.ProductListSortBy.kFileSize,
  App.ProductListSortBy.kBrand}
local SORT_TEXTS = {"Name", "Release Date", "Size", "Brand"}

local function global(name)
  return tonumber(GlobalRef(name).value)
end

-- The display text of a sort key ("Name", "Release Date", ...).
local function sortText(sortBy)
  for index, key in ipairs(SORT_KEYS) do
    if key == sortBy then
      return SORT_TEXTS[index]
    end
  end
  return SORT_TEXTS[1]
end

local function layoutOf(grid)
  return grid.props:optGet(P.QethProductListLayout) or Layout.kGrid
end

-- Gives every card the grid's layout and sort key.
local function relayoutCards(grid)
  for card in pairs(grid.children) do
    ProductCard.setLayout(card, layoutOf(grid), grid.state.sortBy)
  end
end

-- The grid's cells follow the layout: fixed cards that wrap, or rows as wide as the grid.
local function applyLayout(grid, layout)
  if layout == Layout.kList then
    grid.props = {[P.QethCardGridItemSize] = Vec2(global("productCardWidth"), global("productRowHeight")),
      [P.FlexWrap] = Gui.FlexWrap.kNoWrap}
  else
    grid.props = {[P.QethCardGridItemSize] = Vec2(global("productCardWidth"), global("productCardHeight")),
      [P.FlexWrap] = Gui.FlexWrap.kWrap}
  end
  relayoutCards(grid)
end

-- `onCount()` runs whenever the grid publishes its number of children.
-- The grid sits in a scroll box, which turns the wheel into the grid's scroll offset; the grid
-- then displays only the rows in view.
local function buildGrid(slot, onCount)
  local scroller = slot:create(E.Scrollbox)
  scroller:appendStyle("productListScroller")
  local grid
  grid = scroller.children:create(function(o)
    o:extend("qeth.cardGrid")
    o:appendStyle("productList")
    o.props = {[P.Id] = "productList", [P.SortBy] = P.QethSortPosition}
    -- One card per product of the catalog entity that passes the filters; a card that leaves
    -- is kept and given the next product that enters.
    o:observe(M.ProductIncludedByFiltersTag, ProductCard.type, true)
    o:onChildAppended(function(card)
      ProductCard.setLayout(card, layoutOf(grid), grid.state.sortBy)
    end)
    o:onPropChanged(P.QethProductListLayout, function()
      applyLayout(grid, layoutOf(grid))
    end)
    o:onPropChanged(P.QethItemCount, onCount)
    o:addListener(Gui.Events.MouseClickEvent, ProductCard.onGridClick)
  end)
  applyLayout(grid, layoutOf(grid))
  return grid
end

local function buildTopBar(p, slot, state)
  local bar = ui.box(slot, "listTopBar", "listTopBar")

  local search = bar.children:create(TextInput)
  search:appendStyle("productSearchField")
  search.props = {[P.Id] = "searchField", [P.QethPlaceholderText] = "Search"}
  p:link(View.textFilter, search, P.Value)

  local layout = bar.children:create(Switch)
  layout.props = {[P.Id] = "layoutSwitch"}
  -- The options take no clicks of their own: the switch handles them.
  for index, icon in ipairs({"res:images/grid.svg", "res:images/list.svg"}) do
    local option = layout.children:create(IconButton)
    option.props = {[P.Id] = tostring(index - 1), [P.Path] = Path(icon)}
  end
  p:link(View.layout, layout, P.Value)

  ui.box(bar.children, "viewSpacer")

  state.action = bar.children:create(ProductListActionButton.type)
  ProductCard.onSelectionChanged = function()
    ProductListActionButton.recount(state.action, state.catalog)
  end

  local sortButton
  sortButton = ui.button(bar.children, "sort by: Name", "secondary", function()
    local items = {}
    for index, key in ipairs(SORT_KEYS) do
      items[index] = {id = "sortItem-" .. (index - 1), text = sortText(key)}
    end
    DropDown.show({anchor = sortButton, id = "sortMenu", items = items, onChoose = function(index)
      fyrne.storage:set(state.catalog, View.sortBy, SORT_KEYS[index])
    end})
  end, "productSortButton", "sortButton")
  local order = ui.button(bar.children, "", "secondary", function()
    local current = fyrne.storage:get(state.catalog, View.sortOrder)
    local flipped = current == App.ListSortOrder.kAsc and App.ListSortOrder.kDesc or App.ListSortOrder.kAsc
    fyrne.storage:set(state.catalog, View.sortOrder, flipped)
  end, "productSortOrderButton", "sortOrderButton")

  local attachment = p:attachment(View)
  attachment:onChange(View.sortBy, function(handle)
    local sortBy = handle:get(View.sortBy)
    sortButton.props = {[P.Text] = "sort by: " .. sortText(sortBy)}
    -- A row keeps the column of the sort key longest.
    if state.grid ~= nil then
      state.grid.state.sortBy = sortBy
      relayoutCards(state.grid)
    end
  end)
  attachment:onChange(View.sortOrder, function(handle)
    local ascending = handle:get(View.sortOrder) == App.ListSortOrder.kAsc
    order.props = {[P.Text] = ascending and "↑" or "↓"}
  end)

  state.count = ui.text(bar.children, "", "productCount", "itemCount")
  state.refresh = bar.children:create(ProductListRefreshButton.type)
  ProductListRefreshButton.hides(state.refresh, state.count)
  -- Why the last refresh failed, on a line of its own under the bar: the bar keeps its room for
  -- the count and the button.
  local problem = ui.text(slot, "", "listSyncProblem", "listSyncProblem")
  ProductListRefreshButton.reports(state.refresh, problem)
end

ProductListView.type = gui.bindElement("ProductListView", function(p)
  p:extend("container")
  p:appendStyle("productListView")
  p.props = {[P.Id] = "productListView"}
  local state = p.state
  buildTopBar(p, p.children, state)

  local body = ui.box(p.children, "productListBody")
  local grid
  local empty
  local loading

  -- An empty catalog whose first answer has not come yet is loading, not empty.
  local function catalogLoading()
    if state.catalog == nil then
      return true
    end
    -- A catalog that no sync has taken up yet (nor will) is not loading.
    if not fyrne.storage:has(state.catalog, M.CatalogSyncState) then
      return false
    end
    local phase = fyrne.storage:get(state.catalog, M.CatalogSyncState).phase
    return phase == nil or phase == App.CatalogSyncPhase.kPending or phase == App.CatalogSyncPhase.kActive
  end

  local function showCount()
    if grid == nil or empty == nil or loading == nil then
      return
    end
    local n = grid.props:get(P.QethItemCount) or 0
    local waiting = n == 0 and catalogLoading()
    state.count.props = {[P.Text] = waiting and "" or text.count(n)}
    ui.setShown(loading, waiting)
    -- The spinner turns every frame: it exists only while the catalog loads.
    if waiting and state.spinner == nil then
      state.spinner = loading.children:create(Spinner)
      state.spinner.props = {[P.Id] = "productListSpinner"}
    elseif not waiting and state.spinner ~= nil then
      loading.children:clear()
      state.spinner = nil
      ui.text(loading.children, "Loading the catalog…", "productListLoadingText")
    end
    ui.setShown(empty, n == 0 and not waiting)
    if n == 0 and state.catalog ~= nil then
      local filter = fyrne.storage:get(state.catalog, View.textFilter)
      empty.props = {[P.Text] = (filter ~= nil and filter ~= "") and "No products match your search."
        or "No products yet."}
    end
  end
  grid = buildGrid(body.children, showCount)
  empty = ui.text(body.children, "", "productListEmpty", "emptyListText")
  loading = ui.box(body.children, "productListLoading", "productListLoading")
  ui.text(loading.children, "Loading the catalog…", "productListLoadingText")
  p:attachment(M.CatalogSyncState):onChange(showCount)
  state.grid = grid
  p:link(View.layout, grid, P.QethProductListLayout)
  p:link(View.availability, grid, P.QethAvailabilityFilter)
  p:attachment(View):onChange(View.textFilter, showCount)
  -- Each filter pass ends with this record, after it has cleared the selection.
  p:attachment(M.ProductListFilterState):onChange(function()
    ProductListActionButton.recount(state.action, state.catalog)
  end)
  showCount()
end)

-- Shows the catalog of `entity` (the data root or a partner entity): makes sure it has its view
-- state, then points the controls, the grid and the refresh button at it.
function ProductListView.setCatalog(element, entity)
  local state = element.state
  if state.catalog == entity then
    return
  end
  fyrne.storage:getOrAssign(entity, View)
  state.catalog = entity
  element.props = {[P.Entity] = entity}
  state.grid.props = {[P.Entity] = entity}
  state.refresh.props = {[P.Entity] = entity}
  ProductListActionButton.recount(state.action, entity)
end

-- Says on the line under the top bar why something asked for while offline does not happen,
-- until the application is online.
function ProductListView.sayOffline(element, text)
  ProductListRefreshButton.sayOffline(element.state.refresh, text)
end

return ProductListView
