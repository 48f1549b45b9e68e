-- The settings panel under the main view's top bar.
local SettingsPanel = {}

SettingsPanel.type = gui.bindElement("SettingsPanel", function(p)
  p:extend("container")
  p:useDefaultStyle()
  p.props = {[Gui.Props.Id] = "settingsPanel"}
end)

-- Called once by the main view after it made the panel.
function SettingsPanel.attach(mainView, panel)
end

return SettingsPanel
