-- The flows that the product cards and the product list ask the root view for: download or
-- update one product, download or update the selection, open a product's folder, locate a
-- product. Requiring the module registers them; the root view runs them one at a time.
local flows = require("util/flowRunner")
local dialogs = require("util/dialogs")
local products = require("util/products")
local DownloadDialog = require("flows/DownloadDialog")
local SelectionDialog = require("flows/SelectionDialog")
local LocateFlow = require("flows/LocateFlow")
local actions = require("util/actions")

local Events = App.Events
local I = App.ProductTaskIssue

local logger = Logger("app")

-- Runs `run(parent, entity, event, done)` for the product behind the event's target, `parent`
-- being the root view that shows the dialogs; an event from no product ends the flow at once.
local function forProduct(name, run)
  return function(event, done)
    local target = event.target
    local parent = flows.rootViewOf(target)
    local entity = products.entityOf(target)
    if parent == nil or entity == nil then
      logger:warn(name .. ": the request names no product of the user's catalog")
      done()
      return
    end
    run(parent, entity, event, done)
  end
end

local function holds(problem, wanted)
  for _, issue in pairs(problem.issues) do
    if issue == wanted then
      return true
    end
  end
  return false
end

-- Creates the download or update task; when the creation finds problems or wants the location
-- confirmed, the download dialog takes over.
local function download(isUpdate)
  return function(parent, entity, event, done)
    local version = event.version
    local action = App.Actions.CreateProductTask()
    action.taskKind = isUpdate and App.ProductTaskKind.kUpdate or App.ProductTaskKind.kDownload
    if version ~= nil then
      action.version = version
    end
    action.doCreateTask = true
    action.allowDefaults = false
    actions.runAsync(action, entity, function(result)
      local problem = result.error
      if problem == nil then
        done()
      elseif not products.isTaskError(problem) then
        dialogs.failure(parent, products.errorText(problem), done)
      elseif holds(problem, I.kTaskAlreadyExists) then
        dialogs.failure(parent, "A task for " .. products.nameOf(entity) .. " exists already", done)
      else
        DownloadDialog.show({
          parent = parent,
          entity = entity,
          isUpdate = isUpdate,
          version = version,
          problem = problem,
          done = done,
        })
      end
    end)
  end
end

local function selection(isUpdate)
  return function(event, done)
    local parent = flows.rootViewOf(event.target)
    if parent == nil then
      done()
      return
    end
    SelectionDialog.run({parent = parent, isUpdate = isUpdate, done = done})
  end
end

flows.register(Events.DownloadProductEvent, "Download", forProduct("Download", download(false)))
flows.register(Events.UpdateProductEvent, "Update", forProduct("Update", download(true)))
flows.register(Events.DownloadSelectedProductsEvent, "Download selected", selection(false))
flows.register(Events.UpdateSelectedProductsEvent, "Update selected", selection(true))
flows.register(Events.OpenProductFolderEvent, "Open folder", forProduct("Open folder", function(parent, entity, _, done)
  LocateFlow.openFolder(parent, entity, done)
end))
flows.register(Events.LocateProductEvent, "Locate", forProduct("Locate", function(parent, entity, _, done)
  LocateFlow.locate(parent, entity, done)
end))

return {}
