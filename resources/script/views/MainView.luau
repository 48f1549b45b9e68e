-- The main view (statuses kOffline and kOnline): the top bar with the product name, the
-- settings button and the task toggle, the content with the product browser, and the status bar with the version, the
-- last save of the user data and, while offline, the way back online.
local actions = require("util/actions")
local dataRoot = require("util/dataRoot")
local ui = require("util/ui")
local version = require("util/version")
local ProductBrowser = require("views/browser/ProductBrowser")

local P = Gui.Props
local S = App.AppStatus

local MainView = {}

-- Flips the boolean field of the data root's MainViewState.
local function flip(field)
  local root = dataRoot.entity()
  local value = fyrne.storage:get(root, field)
  fyrne.storage:set(root, field, not value)
end

local function buildTopBar(slot)
  local bar = ui.box(slot, "topBar", "topBar")
  ui.text(bar.children, "Doravin", "topBarTitle")
  ui.box(bar.children, "viewSpacer")
  ui.iconButton(bar.children, "settingsButton", "res:/images/cogwheel.svg", function()
    flip(App.Model.MainViewState.showSettings)
  end)
  ui.iconButton(bar.children, "taskToggle", "res:/images/tasks.svg", function()
    flip(App.Model.MainViewState.showTasks)
  end)
end

local function buildStatusBar(p, slot)
  local bar = ui.box(slot, "statusBar", "statusBar")
  local versionText = ui.text(bar.children, "", "small", "versionText")
  local savedText = ui.text(bar.children, "", "small", "savedText")
  ui.box(bar.children, "viewSpacer")
  local offline = ui.box(bar.children, "statusBarOffline")
  ui.text(offline.children, "Offline", "small", "offlineText")
  ui.button(offline.children, "Go online", "secondary", function()
    actions.run(App.Actions.SwitchToOnlineMode)
  end, "statusBarButton")

  dataRoot.follow(p, App.Model.AppData, function(handle)
    local data = handle:get(App.Model.AppData)
    if data == nil then
      return
    end
    versionText.props = {[P.Text] = version.text(data)}
    if version.isMarked(data) then
      versionText:appendStyle("statusBarMarked")
    else
      versionText:removeStyle("statusBarMarked")
    end
    local saved = version.savedText(data.userSavedAt)
    savedText.props = {[P.Text] = saved}
    ui.setShown(savedText, saved ~= "")
  end)
  dataRoot.follow(p, App.Model.AppState, function(handle)
    ui.setShown(offline, handle:get(App.Model.AppState.status) == S.kOffline)
  end)
end

MainView.type = gui.bindElement("MainView", function(p)
  ui.view(p, "mainView")
  p:appendStyle("mainView")
  buildTopBar(p.children)
  local content = ui.box(p.children, "mainContent", "mainContent")
  content.children:create(ProductBrowser.type)
  buildStatusBar(p, p.children)
end)

return MainView
