-- The flow that opens the asset browser for a product version. Requiring the module registers
-- it; the root view runs it when an OpenAssetBrowserEvent reaches it.
local dataRoot = require("util/dataRoot")
local flows = require("flows")
local products = require("productFlows/products")
local AssetBrowser = require("views/assets/AssetBrowser")

local M = App.Model

local logger = Logger("app")

-- The version text of `versionId` for the product behind the element: the installed version's
-- when that is the one, else an offered version's, else the catalog's latest.
local function versionTextOf(entity, versionId)
  local installed = fyrne.storage:get(entity, M.LocalProductVariant)
  if installed ~= nil and installed.versionId == versionId and installed.versionStr ~= "" then
    return installed.versionStr
  end
  local available = fyrne.storage:get(entity, M.AvailableVariantVersion)
  if available ~= nil and available.version.versionId == versionId then
    return available.version.versionStr
  end
  return fyrne.storage:get(entity, M.ProductVariant.latestVersion) or ""
end

-- "{product name} {version}" of the product behind the event's target; "" for none.
local function titleOf(target, versionId)
  local entity = products.entityAbove(target)
  if entity == nil then
    return ""
  end
  local name = products.nameOf(entity)
  local versionText = versionTextOf(entity, versionId)
  if versionText == "" then
    return name
  end
  return name .. " " .. versionText
end

flows.register(App.Events.OpenAssetBrowserEvent, "Open Asset Browser", function(event, done)
  local versionId = tonumber(event.versionId) or 0
  if versionId <= 0 then
    logger:warn("Won't open Asset Browser for product, version id is 0")
    done()
    return
  end
  local root = dataRoot.entity()
  -- A new list starts unfiltered and without the counts of the previous one.
  fyrne.storage:set(root, M.AssetListViewState.textFilter, "")
  fyrne.storage:remove(root, M.AssetListFilterState)
  local sync = App.Actions.SyncProductAssets()
  sync.productVariantVersionId = versionId
  fyrne.actionRunner:run(sync, root)
  AssetBrowser.setTitle(titleOf(event.target, versionId))
  fyrne.storage:set(root, M.MainViewState.currentView, App.SubView.kAssets)
  done()
end)

return {}
