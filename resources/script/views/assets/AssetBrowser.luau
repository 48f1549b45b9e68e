-- The asset browser: the main view's second sub-view (id "assetBrowser"). Its top bar has the
-- way back to the products, the title of the opened product, the search field linked to the
-- asset list's text filter, the number of results and the column button; below it the asset
-- list. The top bar's controls are disabled while the list loads or failed to load.
local assetColumns = require("views/assets/assetColumns")
local dataRoot = require("util/dataRoot")
local ui = require("util/ui")
local Checkbox = require("elements/Checkbox")
local TextInput = require("elements/TextInput")
local AssetList = require("views/assets/AssetList")

local P = Gui.Props
local M = App.Model
local View = M.AssetListViewState

local AssetBrowser = {}

-- The browser made last, and the title it shows.
local current = nil
local currentTitle = ""

function AssetBrowser.setTitle(title)
  currentTitle = title
  if current ~= nil and current.valid then
    current.state.title.props = {[P.Text] = title}
  end
end

-- Empties the player of the browser made last: it opens another product's list.
function AssetBrowser.clearPlayer()
  if current ~= nil and current.valid then
    AssetList.clearPlayer(current.state.list)
  end
end

-- "1 result", "{count} results", "{count}+ results" when the filter stopped at its limit; 0 without counts.
function AssetBrowser.resultText(filterState)
  if filterState == nil then
    return "0 results"
  end
  local count = filterState.filteredItemCount
  if count == 1 and not filterState.isTruncated then
    return "1 result"
  end
  return tostring(count) .. (filterState.isTruncated and "+" or "") .. " results"
end

-- Flips `show` of the column entry with the field name and writes the list back.
local function toggleColumn(fieldName)
  local root = dataRoot.entity()
  local columns = fyrne.storage:get(root, View.columns) or {}
  for _, entry in ipairs(columns) do
    if entry.fieldName == fieldName then
      entry.show = not entry.show
    end
  end
  fyrne.storage:set(root, View.columns, columns)
end

-- The pop-up of the column button: one toggle per available column.
local function showColumnChoice(anchor)
  local root = dataRoot.entity()
  local columns = fyrne.storage:get(root, View.columns) or {}
  local list = anchor.document:create(Gui.Elements.Container)
  list:appendStyle("assetColumnChoice")
  list.props = {[P.Id] = "assetColumnChoice"}
  list:addListener(Gui.Events.MouseDownEvent, function()
    return true
  end)
  local entries = ui.scrolled(list.children, "assetColumnChoiceEntries")
  for _, offered in ipairs(assetColumns.offered(columns)) do
    local known = offered.column
    local toggle = entries.children:create(Checkbox)
    toggle.props = {[P.Id] = "assetColumnToggle." .. known.label, [P.Text] = known.label, [P.Value] = offered.show}
    toggle:addListener(Gui.Events.ValueChangeEvent, function()
      toggleColumn(known.fieldName)
      return true
    end)
  end
  anchor:appendModal(list, Gui.PositioningRule.kBelowOrAbove, true)
  return list
end

local function buildTopBar(p, slot)
  local state = p.state
  local bar = ui.box(slot, "assetBrowserTopBar", "assetBrowserTopBar")
  local back = ui.button(bar.children, "Back to products", "secondary", function()
    fyrne.storage:set(dataRoot.entity(), M.MainViewState.currentView, App.SubView.kProducts)
  end)
  back.props = {[P.Id] = "backToProducts"}
  state.title = ui.text(bar.children, currentTitle, "assetBrowserTitle", "assetBrowserTitle")
  ui.box(bar.children, "viewSpacer")

  local search = bar.children:create(TextInput)
  search:appendStyle("assetSearchField")
  search.props = {[P.Id] = "assetSearch", [P.QethPlaceholderText] = "Search"}
  p:link(View.textFilter, search, P.Value)
  state.search = search

  state.count = ui.text(bar.children, AssetBrowser.resultText(nil), "assetResultCount", "assetResultCount")
  local columnsButton
  columnsButton = ui.button(bar.children, "Columns", "secondary", function()
    showColumnChoice(columnsButton)
  end)
  columnsButton.props = {[P.Id] = "assetColumnsButton"}
  state.columnsButton = columnsButton
end

AssetBrowser.type = gui.bindElement("AssetBrowser", function(p)
  p:extend("container")
  p:useDefaultStyle()
  local root = dataRoot.entity()
  p.props = {[P.Id] = "assetBrowser", [P.Entity] = root}
  current = p
  -- The asset list is not kept between runs: a new main view starts with the products, not
  -- with an empty browser that the saved view state would show.
  if fyrne.storage:has(root, M.MainViewState)
    and fyrne.storage:get(root, M.MainViewState.currentView) == App.SubView.kAssets then
    fyrne.storage:set(root, M.MainViewState.currentView, App.SubView.kProducts)
  end
  local state = p.state
  buildTopBar(p, p.children)
  state.list = p.children:create(AssetList.type)

  dataRoot.follow(p, M.AssetListFilterState, function(handle)
    state.count.props = {[P.Text] = AssetBrowser.resultText(handle:get(M.AssetListFilterState))}
  end)
  -- The controls wait for the list.
  p:attachment(M.AssetSyncState):onChange(function(handle)
    local record = handle:get(M.AssetSyncState)
    local ready = record == nil or record.phase == App.AssetSyncStatePhase.kComplete
    state.search.props = {[P.Disabled] = not ready}
    state.columnsButton.props = {[P.Disabled] = not ready}
  end)
end)

return AssetBrowser
