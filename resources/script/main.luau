-- The main module: readies the data root's view states and puts the root view into the
-- document's element tree.
local dataRoot = require("util/dataRoot")
local RootView = require("RootView")

local P = Gui.Props

local main = {}

-- The records of the data root that the views and panels work on; user data that was loaded
-- keeps its values.
local kViewStates = {
  App.Model.MainViewState,
  App.Model.SettingsViewState,
  App.Model.ProductBrowserViewState,
  App.Model.AssetListViewState,
  App.Model.TaskListViewState,
  App.Model.DownloadSettings,
}

function main.onLoad(event)
  local root = dataRoot.entity()
  for _, record in ipairs(kViewStates) do
    fyrne.storage:getOrAssign(root, record)
  end
  local view = event.current.children:create(RootView.type)
  view.props = {[P.Id] = "rootView", [P.Entity] = root}
  return true
end

return main
