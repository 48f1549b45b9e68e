-- The main view (statuses kOffline and kOnline): the top bar with the product name and the
-- settings button, the settings panel under it, the content (the product
-- browser or the asset browser, as MainViewState.currentView says, beside the task side bar),
-- and the status bar with the version, the last save of the user data, a notice while the data
-- came from the copy of an earlier save and, while offline, the way back online.
local actions = require("util/actions")
local dataRoot = require("util/dataRoot")
local ui = require("util/ui")
local version = require("util/version")
local AssetBrowser = require("views/assets/AssetBrowser")
local ProductBrowser = require("views/browser/ProductBrowser")
local SettingsPanel = require("views/settings/SettingsPanel")
local TaskSideBar = require("views/tasks/TaskSideBar")

local P = Gui.Props
local S = App.AppStatus

local MainView = {}

-- Flips the boolean field of the data root's MainViewState.
local function flip(field)
  local root = dataRoot.entity()
  local value = fyrne.storage:get(root, field)
  fyrne.storage:set(root, field, not value)
end

-- The top bar; returns the settings button, a toggle that shows whether the panel is open.
local function buildTopBar(slot)
  local bar = ui.box(slot, "topBar", "topBar")
  ui.text(bar.children, "Doravin", "topBarTitle")
  ui.box(bar.children, "viewSpacer")
  local settingsButton = ui.iconButton(bar.children, "settingsButton", "res:/images/cogwheel.svg", function()
    flip(App.Model.MainViewState.showSettings)
  end)
  return settingsButton
end

local function buildStatusBar(p, slot)
  local bar = ui.box(slot, "statusBar", "statusBar")
  local versionText = ui.text(bar.children, "", "small", "versionText")
  local savedText = ui.text(bar.children, "", "small", "savedText")
  ui.box(bar.children, "viewSpacer")
  -- Shown when the user data file was damaged and the copy of the save before it was loaded.
  local root = dataRoot.entity()
  local fromBackup = ui.box(bar.children, "statusBarOffline", "fromBackupNotice")
  ui.text(fromBackup.children, "Your saved data could not be read; an earlier copy was loaded, so your newest "
    .. "changes may be lost.", "small", "fromBackupText")
  ui.button(fromBackup.children, "Dismiss", "secondary", function()
    fyrne.storage:remove(root, App.Model.UserDataFromBackupTag)
    ui.setShown(fromBackup, false)
  end, "statusBarButton")
  ui.setShown(fromBackup, fyrne.storage:has(root, App.Model.UserDataFromBackupTag))
  local offline = ui.box(bar.children, "statusBarOffline")
  ui.text(offline.children, "Offline", "small", "offlineText")
  ui.button(offline.children, "Go online", "secondary", function()
    actions.run(App.Actions.SwitchToOnlineMode())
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
  local settingsButton = buildTopBar(p.children)
  local settings = p.children:create(SettingsPanel.type)
  local content = ui.box(p.children, "mainContent", "mainContent")
  local products = content.children:create(ProductBrowser.type)
  local assets = content.children:create(AssetBrowser.type)
  local tasks = content.children:create(TaskSideBar.type)
  buildStatusBar(p, p.children)
  SettingsPanel.attach(p, settings)
  p:link(App.Model.MainViewState.showSettings, settingsButton, P.Selected)
  TaskSideBar.attach(p, tasks)

  -- Both sub-views stay made, so that each keeps its state while the other shows.
  dataRoot.follow(p, App.Model.MainViewState, function(handle)
    local view = handle:get(App.Model.MainViewState.currentView)
    local showAssets = view == App.SubView.kAssets
    ui.setShown(assets, showAssets)
    ui.setShown(products, not showAssets)
  end)
end)

return MainView
