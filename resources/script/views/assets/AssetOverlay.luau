-- The overlay over the asset table (id "assetOverlay") while the asset list loads or could not
-- be loaded: the text of the sync's phase (id "assetOverlayText") and, while loading, a spinner.
local ui = require("util/ui")

local P = Gui.Props
local Phase = App.AssetSyncStatePhase

local AssetOverlay = {}

local kFailed = "Failed to load product assets"

function AssetOverlay.isLoading(phase)
  return phase == Phase.kPending or phase == Phase.kActive
end

-- The overlay's text for a phase; nil when the list is there (kComplete).
function AssetOverlay.textOf(phase)
  if AssetOverlay.isLoading(phase) then
    return "Loading product assets"
  elseif phase == Phase.kComplete then
    return nil
  elseif phase == Phase.kCancelled then
    return kFailed .. " - request was canceled"
  elseif phase == Phase.kNetworkError then
    return kFailed .. " - please check your internet connection"
  end
  return kFailed
end

AssetOverlay.type = gui.bindElement("AssetOverlay", function(p)
  p:extend("container")
  p:useDefaultStyle()
  p.props = {[P.Id] = "assetOverlay"}
  p.state.spinner = ui.spinner(p.children)
  p.state.text = ui.text(p.children, "", "assetOverlayText", "assetOverlayText")
end)

-- Shows the overlay for the phase (nil: no sync state yet); whether it shows.
function AssetOverlay.show(overlay, phase)
  local text = phase ~= nil and AssetOverlay.textOf(phase) or nil
  ui.setShown(overlay, text ~= nil)
  if text ~= nil then
    overlay.state.text.props = {[P.Text] = text}
    ui.setShown(overlay.state.spinner, AssetOverlay.isLoading(phase))
  end
  return text ~= nil
end

return AssetOverlay
