-- The privacy page of the settings panel: the two telemetry switches, linked both ways to the
-- data root's PrivacySettings, and "Privacy Policy", which opens the policy's address in the
-- browser.
local dataRoot = require("util/dataRoot")
local links = require("util/links")
local ui = require("util/ui")
local Checkbox = require("elements/Checkbox")
local actions = require("util/actions")

local P = Gui.Props
local S = App.Model.PrivacySettings

local SettingsPrivacyPage = {}

local kSwitches = {
  {
    id = "diagnosticInformation",
    field = S.enableDiagnostics,
    title = "Diagnostic information",
    description = "Share diagnostic information which is sent automatically when something goes wrong to help us "
      .. "identify and fix issues.",
  },
  {
    id = "usageStatistics",
    field = S.enableUsageStatistics,
    title = "Usage statistics",
    description = "Share how you use the app to help us with future improvements.",
  },
}

local function openPolicy()
  local result = actions.run(App.Actions.GetPrivacyPolicyUrl(), 0)
  if result.error == nil then
    links.open(result.value)
  end
end

SettingsPrivacyPage.type = gui.bindElement("SettingsPrivacyPage", function(p)
  p:extend("container")
  p:appendStyle("settingsPageBody")
  local root = dataRoot.entity()
  p.props = {[P.Id] = "settingsPrivacyPage", [P.Entity] = root}
  for _, switch in ipairs(kSwitches) do
    local box = p.children:create(Checkbox)
    box.props = {[P.Id] = switch.id, [P.Text] = switch.title, [P.QethDescription] = switch.description}
    p:link(switch.field, box, P.Value)
  end
  ui.button(p.children, "Privacy Policy", "secondary", openPolicy, "settingsPolicyButton", "privacyPolicy")
end)

return SettingsPrivacyPage
