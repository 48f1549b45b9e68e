-- The asset list: the asset table, the overlay over it while the list loads or failed to load,
-- and the asset player under it. A row's click binds the player to the row's asset and fades
-- it in, or out for an asset without a preview; a double click also plays it.
local assetColumns = require("views/assets/assetColumns")
local dataRoot = require("util/dataRoot")
local ui = require("util/ui")
local AssetOverlay = require("views/assets/AssetOverlay")
local AssetPlayer = require("views/assets/AssetPlayer")
local AssetTable = require("views/assets/AssetTable")
local ClickableAssetListItem = require("views/assets/ClickableAssetListItem")

local P = Gui.Props
local M = App.Model
local Events = App.Events

local AssetList = {}

-- Fades the player to the opacity; `after(player)` runs at the end.
local function fade(player, opacity, duration, after)
  local sequence = player.props:sequence("fade"):animate(P.Opacity, opacity, duration, Gui.Tween.kLin)
  if after ~= nil then
    sequence:next():call(after)
  end
end

-- A player that has just become visible takes the focus, for the space key.
local function focus(player)
  if player.valid then
    player:focus(false)
  end
end

-- Binds the player to the row's asset and fades it in; for an asset without a preview, fades
-- it out. True when the player shows the asset.
local function select(list, row)
  local player = list.state.player
  local entity = ClickableAssetListItem.entityOf(row)
  list.state.playerShown = entity ~= nil and assetColumns.read(entity, M.ProductAudioAsset, "previewFileId") ~= nil
  if not list.state.playerShown then
    fade(player, 0, ui.number("assetPlayerFadeOutTime"))
    return false
  end
  player.props = {[P.Entity] = entity}
  fade(player, 1, ui.number("assetPlayerFadeInTime"), focus)
  focus(player)
  return true
end

-- Whether the event comes from a row of the table (not from the player it is passed on to).
local function fromRow(ev)
  local target = ev.target
  return target ~= nil and target.valid and target.tag == "ClickableAssetListItem"
end

-- Whether `element` lies inside `container`.
local function inside(element, container)
  local at = element
  while at ~= nil and at.valid do
    if at == container then
      return true
    end
    at = at.parent
  end
  return false
end

-- Empties and hides the player: the list of another product is coming.
function AssetList.clearPlayer(list)
  list.state.playerShown = false
  local player = list.state.player
  AssetPlayer.clear(player)
  fade(player, 0, ui.number("assetPlayerFadeOutTime"))
end

AssetList.type = gui.bindElement("AssetList", function(p)
  p:extend("container")
  p:useDefaultStyle()
  p.props = {[P.Id] = "assetList"}
  local state = p.state
  local body = ui.box(p.children, "assetListBody")
  state.table = body.children:create(AssetTable.type)
  state.overlay = body.children:create(AssetOverlay.type)
  state.player = p.children:create(AssetPlayer.type)
  state.player.props = {[P.Opacity] = 0}

  p:addListener(Events.AssetSelectEvent, function(ev)
    if not fromRow(ev) then
      return false
    end
    select(p, ev.target)
    return true
  end)
  p:addListener(Events.AssetSelectAndPlayEvent, function(ev)
    if not fromRow(ev) then
      return false
    end
    if select(p, ev.target) then
      state.player:dispatchEvent(Events.AssetSelectAndPlayEvent)
    end
    return true
  end)
  -- The player takes the focus once it has faded in (a hidden element cannot have it); until
  -- then the table keeps it from the row's click, and Space there plays and pauses as well.
  p:addListener(Gui.Events.KeyDownEvent, function(ev)
    if ev.keyCode ~= Gui.KeyCode.kSpace or not state.playerShown or not inside(ev.target, state.table) then
      return false
    end
    AssetPlayer.toggle(state.player)
    return true
  end)

  dataRoot.follow(p, M.AssetSyncState, function(handle)
    local record = handle:get(M.AssetSyncState)
    local phase = record ~= nil and record.phase or nil
    local covered = AssetOverlay.show(state.overlay, phase)
    ui.setShown(state.table, not covered)
  end)
end)

return AssetList
