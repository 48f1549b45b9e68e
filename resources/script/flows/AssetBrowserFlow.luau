-- The flow that opens the asset browser for a product version. Requiring the module registers
-- it; the root view runs it when an OpenAssetBrowserEvent reaches it.
local assetColumns = require("views/assets/assetColumns")
local dataRoot = require("util/dataRoot")
local flows = require("util/flowRunner")
local products = require("util/products")
local AssetBrowser = require("views/assets/AssetBrowser")
local actions = require("util/actions")

local M = App.Model

local logger = Logger("app")

-- The version text of `versionId` for the product behind the element: the installed version's
-- when that is the one, else an offered version's, else the catalog's latest.
local function versionTextOf(entity, versionId)
  if assetColumns.read(entity, M.LocalProductVariant, "versionId") == versionId then
    local installed = assetColumns.read(entity, M.LocalProductVariant, "versionStr") or ""
    if installed ~= "" then
      return installed
    end
  end
  local available = assetColumns.read(entity, M.AvailableVariantVersion, "version")
  if available ~= nil and available.versionId == versionId then
    return available.versionStr
  end
  return assetColumns.read(entity, M.ProductVariant, "latestVersion") or ""
end

-- "{product name} {version}" of the product behind the event's target; "" for none.
local function titleOf(target, versionId)
  local entity = products.entityAbove(target)
  if entity == nil or not (fyrne.storage:has(entity, M.ProductVariant) or fyrne.storage:has(entity, M.LocalProductVariant)) then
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
  -- A new list starts unfiltered, without the counts of the previous one and with an empty player.
  fyrne.storage:set(root, M.AssetListViewState.textFilter, "")
  fyrne.storage:remove(root, M.AssetListFilterState)
  AssetBrowser.clearPlayer()
  local sync = App.Actions.SyncProductAssets()
  sync.productVariantVersionId = versionId
  actions.run(sync, root)
  AssetBrowser.setTitle(titleOf(event.target, versionId))
  fyrne.storage:set(root, M.MainViewState.currentView, App.SubView.kAssets)
  done()
end)

return {}
