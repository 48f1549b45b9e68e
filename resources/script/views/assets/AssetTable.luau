-- The asset table (id "assetTable"): the GUI's "table" with a header built from the data root's
-- AssetListViewState.columns (shown, available and known columns, in list order), sorting by a
-- header click, widths kept in `columnWidths`, and one ClickableAssetListItem per asset that
-- carries ProductAudioAsset, SortPosition and AssetIncludedByFiltersTag, in SortPosition order.
local assetColumns = require("views/assets/assetColumns")
local dataRoot = require("util/dataRoot")
local ui = require("util/ui")
local ClickableAssetListItem = require("views/assets/ClickableAssetListItem")

local P = Gui.Props
local M = App.Model
local View = M.AssetListViewState
local Order = App.ListSortOrder

local AssetTable = {}

local function points(name)
  return Length.points(ui.number(name))
end

-- A header click with the left button sorts by the column, or turns the order when it sorts by
-- it already.
function AssetTable.sortBy(fieldName)
  local root = dataRoot.entity()
  local current = fyrne.storage:get(root, View.sortBy)
  if current ~= fieldName then
    fyrne.storage:set(root, View.sortBy, fieldName)
    return
  end
  local order = fyrne.storage:get(root, View.sortOrder)
  fyrne.storage:set(root, View.sortOrder, order == Order.kAsc and Order.kDesc or Order.kAsc)
end

-- The stored widths keyed by field name; an empty table when there are none.
local function storedWidths()
  return fyrne.storage:get(dataRoot.entity(), View.columnWidths) or {}
end

-- Writes the widths (field name to points) into `columnWidths`, keeping the other entries.
function AssetTable.storeWidths(changes)
  local widths = storedWidths()
  local changed = false
  for fieldName, width in pairs(changes) do
    if widths[fieldName] ~= width then
      widths[fieldName] = width
      changed = true
    end
  end
  if changed then
    fyrne.storage:set(dataRoot.entity(), View.columnWidths, widths)
  end
end

-- The widths of the header's resizable columns, keyed by field name.
local function ownWidths(header)
  local widths = {}
  for cell in pairs(header.children) do
    local known = cell.state.column
    local width = cell.props:optGet(P.Width)
    if known ~= nil and known.fixedWidth == nil and width ~= nil then
      widths[known.fieldName] = width.value
    end
  end
  return widths
end

-- Stores the widths of the columns that the user's drag changed.
local function storeDraggedWidths(header, before)
  local changes = {}
  for fieldName, width in pairs(ownWidths(header)) do
    if before[fieldName] ~= width then
      changes[fieldName] = width
    end
  end
  AssetTable.storeWidths(changes)
end

-- A sizer dragged by the user resizes its column through the table; while the drag lasts, every
-- resize of a header cell writes the widths that changed since the press.
local function addSizer(header, cell)
  local sizer = cell.children:create(Gui.Elements.Tdsizer)
  sizer:appendStyle("assetColumnSizer")
  -- The table gives its sizers a look of their own; the style's values replace it.
  sizer.props = {
    [P.FillColor] = GlobalRef("transparent"),
    [P.Width] = points("assetColumnSizerWidth"),
    [P.Right] = Length.points(-ui.number("assetColumnSizerWidth") / 2),
  }
  cell.state.sizer = sizer
  sizer:addListener(Gui.Events.MouseDownEvent, function()
    header.state.before = ownWidths(header)
    return false
  end)
end

-- Stores the widths while one of the header's sizers is dragged.
local function onHeaderCellResized(header)
  local before = header.state.before
  if before == nil then
    return
  end
  for cell in pairs(header.children) do
    local sizer = cell.state.sizer
    if sizer ~= nil and sizer.valid and sizer.dragged then
      storeDraggedWidths(header, before)
      return
    end
  end
end

-- The field the rows are sorted by: `sortBy`, or the file name when it names no known column.
local function sortFieldOf(view)
  local sortBy = view ~= nil and view.sortBy or ""
  if assetColumns.find(sortBy) == nil then
    return assetColumns.list[1].fieldName
  end
  return sortBy
end

-- The sort column's header shows its label and the sort icon, upside down for kAsc; the others
-- a muted label.
local function showSort(table)
  local view = fyrne.storage:get(dataRoot.entity(), View)
  local sortBy = sortFieldOf(view)
  local ascending = view == nil or view.sortOrder == Order.kAsc
  for cell in pairs(table.state.header.children) do
    local cellState = cell.state
    if cellState.column ~= nil then
      local isSorted = cellState.column.fieldName == sortBy
      local label = cellState.label
      label:removeStyle("assetHeaderLabel")
      label:removeStyle("assetHeaderLabelMuted")
      label:appendStyle(isSorted and "assetHeaderLabel" or "assetHeaderLabelMuted")
      if isSorted and cellState.icon == nil then
        local icon = cell.children:create(Gui.Elements.Svg)
        icon.props = {[P.Id] = "assetSortIcon", [P.Path] = "res:/images/chevron-down.svg"}
        icon:appendStyle("assetSortIcon")
        cellState.icon = icon
      elseif not isSorted and cellState.icon ~= nil then
        cellState.icon:removeSelf()
        cellState.icon = nil
      end
      if cellState.icon ~= nil then
        if ascending then
          cellState.icon:appendStyle("assetSortIconAsc")
        else
          cellState.icon:removeStyle("assetSortIconAsc")
        end
      end
    end
  end
end

local function addHeaderCell(header, known, widths)
  local cell = header.children:create(Gui.Elements.Td)
  cell:appendStyle("assetHeaderCell")
  cell.state.column = known
  local props = {[P.Id] = assetColumns.cellId(known)}
  if known.fixedWidth ~= nil then
    local width = points(known.fixedWidth)
    props[P.Width] = width
    props[P.MinWidth] = width
    props[P.MaxWidth] = width
  else
    props[P.MinWidth] = points(known.minWidth)
    local stored = widths[known.fieldName]
    props[P.Width] = stored ~= nil and Length.points(stored) or points(known.initialWidth)
  end
  cell.props = props
  cell.state.label = ui.text(cell.children, known.label, "assetHeaderLabelMuted")
  if known.fixedWidth == nil then
    addSizer(header, cell)
  end
  cell:addListener(Gui.Events.ElementResizeEvent, function()
    onHeaderCellResized(header)
    return false
  end)
  cell:addListener(Gui.Events.MouseClickEvent, function(ev)
    if ev.button ~= Gui.MouseButton.kLeft or ev.target.tag == "tdsizer" then
      return false
    end
    AssetTable.sortBy(known.fieldName)
    return true
  end)
end

-- Builds the header anew from the view state's columns, with their widths and the sort mark.
local function rebuildHeader(table)
  local state = table.state
  local view = fyrne.storage:get(dataRoot.entity(), View)
  local shown = assetColumns.shown(view ~= nil and view.columns or {})
  state.columns = shown
  state.header.children:clear()
  local widths = storedWidths()
  for _, known in ipairs(shown) do
    addHeaderCell(state.header, known, widths)
  end
  showSort(table)
end

-- Gives each header column that has a stored width that width.
local function applyStoredWidths(table)
  local widths = storedWidths()
  for cell in pairs(table.state.header.children) do
    local known = cell.state.column
    if known ~= nil and known.fixedWidth == nil and widths[known.fieldName] ~= nil then
      local current = cell.props:optGet(P.Width)
      if current == nil or current.value ~= widths[known.fieldName] then
        cell.props = {[P.Width] = Length.points(widths[known.fieldName])}
      end
    end
  end
end

AssetTable.type = gui.bindElement("AssetTable", function(p)
  p:extend("table")
  p:appendStyle("assetTable")
  local root = dataRoot.entity()
  p.props = {
    [P.Id] = "assetTable",
    [P.Entity] = root,
    [P.SortBy] = P.QethSortPosition,
    [P["list.itemSize"]] = ui.number("assetRowHeight"),
  }
  p.state.columns = {}
  p.state.header = p.children:create(Gui.Elements.Th)
  p.state.header:appendStyle("assetHeader")
  p.state.header.props = {[P.Id] = "assetHeader"}
  -- One row per asset that the filter included and the sort placed.
  p:observe(M.AssetIncludedByFiltersTag, ClickableAssetListItem.type, true)
  p.props = {[P["observer.requiredTypes"]] = {typeInfo(M.ProductAudioAsset), typeInfo(Common.Model.SortPosition),
    typeInfo(M.AssetIncludedByFiltersTag)}}
  local attachment = p:attachment(View)
  attachment:onChange(View.columns, function()
    rebuildHeader(p)
  end)
  attachment:onChange(View.sortBy, function()
    showSort(p)
  end)
  attachment:onChange(View.sortOrder, function()
    showSort(p)
  end)
  attachment:onChange(View.columnWidths, function()
    applyStoredWidths(p)
  end)
end)

return AssetTable
