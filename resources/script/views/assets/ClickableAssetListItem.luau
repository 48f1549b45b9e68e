-- A row of the asset table (id "assetRow.{assetId}"): one cell per header column, with the
-- header cell's id, showing the asset's value of that column, or its waveform in the Preview
-- column. A click raises AssetSelectEvent, a double click AssetSelectAndPlayEvent; the asset
-- list handles both.
local assetColumns = require("views/assets/assetColumns")

local P = Gui.Props
local M = App.Model
local E = Gui.Elements

local ClickableAssetListItem = {}

local function entityOf(row)
  local entity = row.props:optGet(P.Entity)
  if entity == nil or entity == 0 then
    return nil
  end
  return entity
end

-- The columns the table's header shows now.
local function columnsOf(row)
  local table = row.parent
  if table == nil or not table.valid or table.state.columns == nil then
    return {}
  end
  return table.state.columns
end

-- Shows the entity's values in the row's cells.
local function fill(row)
  local entity = entityOf(row)
  local state = row.state
  if entity == nil or state.cells == nil then
    return
  end
  local assetId = assetColumns.read(entity, M.ProductAudioAsset, "assetId") or 0
  row.props = {[P.Id] = string.format("assetRow.%d", assetId)}
  for _, cell in ipairs(state.cells) do
    local known = cell.state.column
    if known.kind == "waveform" then
      cell.state.waveform.props = {[P.Id] = string.format("assetWaveform.%d", assetId), [P.Entity] = entity}
    else
      cell.state.text.props = {[P.Text] = assetColumns.cellText(known, entity)}
    end
  end
end

-- Makes one cell per header column, as the header has them now.
local function rebuildCells(row)
  row.children:clear()
  local cells = {}
  for _, known in ipairs(columnsOf(row)) do
    local cell = row.children:create(E.Td)
    cell:appendStyle("assetCell")
    cell.props = {[P.Id] = assetColumns.cellId(known)}
    cell.state.column = known
    if known.kind == "waveform" then
      local waveform = cell.children:create(E.QethWaveformPreview)
      waveform:appendStyle("AssetListItem.waveform")
      cell.state.waveform = waveform
    else
      local text = cell.children:create(E.Text)
      text:appendStyle("assetCellText")
      cell.state.text = text
    end
    cells[#cells + 1] = cell
  end
  row.state.cells = cells
  fill(row)
end

ClickableAssetListItem.type = gui.bindElement("ClickableAssetListItem", function(p)
  p:extend("tr")
  p:appendStyle("assetRow")
  p.state.cells = {}
  p:addListener(Gui.Events.TableHeaderChangeEvent, function()
    rebuildCells(p)
    return false
  end)
  p:addListener(Gui.Events.MouseClickEvent, function(ev)
    if ev.button ~= Gui.MouseButton.kLeft then
      return false
    end
    p:dispatchEvent(App.Events.AssetSelectEvent)
    return true
  end)
  p:addListener(Gui.Events.MouseDoubleClickEvent, function(ev)
    if ev.button ~= Gui.MouseButton.kLeft then
      return false
    end
    p:dispatchEvent(App.Events.AssetSelectAndPlayEvent)
    return true
  end)
  local function refill()
    fill(p)
  end
  p:attachment(M.ProductAudioAsset):onChange(refill)
  p:attachment(Audio.Model.AudioFileDetails):onChange(refill)
  p:attachment(Audio.Model.AudioFileMetaData):onChange(refill)
  -- The table orders its rows by "qeth.sortPosition".
  p:attachment(Common.Model.SortPosition):onChange(function(handle)
    local record = handle:get(Common.Model.SortPosition)
    p.props = {[P.QethSortPosition] = record ~= nil and record.index or 0}
  end)
end)

-- The asset entity behind a row; nil for none.
ClickableAssetListItem.entityOf = entityOf

return ClickableAssetListItem
