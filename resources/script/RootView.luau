-- The root view: the one child of the main document's element tree. It follows the application
-- status on the data root and shows the view of that status, and it runs the flows one at a
-- time. A view stays while the status moves within it (the start view only changes its line)
-- and is replaced when the status moves to another view; kUnknown and kShutdown show the bare
-- background.
local dataRoot = require("util/dataRoot")
local flows = require("util/flowRunner")
local ui = require("util/ui")
local StartView = require("views/StartView")
local SignInView = require("views/SignInView")
local ConnectionView = require("views/ConnectionView")
local UpdateView = require("views/UpdateView")
local ErrorView = require("views/ErrorView")
local MainView = require("views/MainView")
-- Registers the product flows before the root view is made.
require("flows/ProductFlows")
require("flows/LogoutFlow")
require("flows/AssetBrowserFlow")

local S = App.AppStatus

local RootView = {}

local kViews = {
  [S.kStartup] = StartView,
  [S.kStartupDataImport] = StartView,
  [S.kStartupConnect] = StartView,
  [S.kAuthError] = SignInView,
  [S.kConnectionError] = ConnectionView,
  [S.kUpdateRequired] = UpdateView,
  [S.kUnstable] = ErrorView,
  [S.kOffline] = MainView,
  [S.kOnline] = MainView,
}

-- The status of the data root; kUnknown without an AppState.
local function statusOf(handle)
  local status = handle:get(App.Model.AppState.status)
  if status == nil then
    return S.kUnknown
  end
  return status
end

local function show(self, status)
  local state = self.state
  local module = kViews[status]
  if module ~= state.module then
    if state.view ~= nil then
      state.view:removeSelf()
      state.view = nil
    end
    state.module = module
    if module ~= nil then
      state.view = self.children:create(module.type)
    end
  end
  if module ~= nil and module.setStatus ~= nil then
    module.setStatus(state.view, status)
  end
end

RootView.type = gui.bindElement("RootView", function(p)
  p:extend("container")
  p:appendStyle("rootView")
  ui.fill(p, "background")
  p.state.flows = flows.newRunner()
  flows.listen(p, p.state.flows)
  dataRoot.follow(p, App.Model.AppState, function(handle)
    show(p, statusOf(handle))
  end)
end)

return RootView
