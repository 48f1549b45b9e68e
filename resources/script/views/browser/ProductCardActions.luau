-- The action area of a product card: the buttons that download, update or open the product,
-- its context menu, its store link, the phase of its running task and the mark of a selected
-- card. The buttons are built once per card and shown or hidden as the product's records change;
-- requests go up to the root view as the application's GUI events, raised from the card's
-- elements, so the root view finds the product through the card's "entity".
local DropDown = require("elements/DropDown")
local StateLook = require("elements/StateLook")
local actions = require("util/actions")
local links = require("util/links")
local products = require("util/products")
local text = require("util/ProductCardText")
local ui = require("util/ui")

local P = Gui.Props
local E = Gui.Elements
local M = App.Model
local Events = App.Events

local logger = Logger("app")

local ProductCardActions = {}

-- A push button of the card: an element type of its own with a caption, raising `raise(button)`
-- on a click (and on Return or Space while focused).
local function captionButton(typeName, id, caption, variant, raise)
  return gui.bindElement(typeName, function(p)
    p:extend("container")
    p:extend("button")
    p:appendStyle("Button")
    if variant ~= nil then
      p:appendStyle(variant)
    end
    p:appendStyle("productCardButton")
    p.props = {[P.Id] = id, [P.TabIndex] = 0}
    ui.text(p.children, caption, "ButtonCaption")
    StateLook.follow(p)
    p:addListener(Gui.Events.MouseClickEvent, function()
      raise(p)
      return true
    end)
  end)
end

-- A square button of the card showing an icon.
local function iconButton(typeName, id, icon, onClick)
  return gui.bindElement(typeName, function(p)
    p:extend("container")
    p:extend("button")
    p:appendStyle("IconButton")
    p.props = {[P.Id] = id, [P.TabIndex] = 0}
    local svg = p.children:create(E.Svg)
    svg:appendStyle("IconButtonIcon")
    svg.props = {[P.Path] = Path(icon)}
    p:forward(P.Color, svg)
    StateLook.follow(p)
    p:addListener(Gui.Events.MouseClickEvent, function()
      onClick(p)
      return true
    end)
  end)
end

ProductCardActions.DownloadButton = captionButton("ProductDownloadButton", "productDownloadButton", "Download", nil,
  function(button)
    button:dispatchEvent(Events.DownloadProductEvent:new())
  end)

ProductCardActions.UpdateButton = captionButton("ProductUpdateButton", "productUpdateButton", "Update", nil,
  function(button)
    button:dispatchEvent(Events.UpdateProductEvent:new())
  end)

ProductCardActions.DownloadedButton = iconButton("ProductDownloadedButton", "productDownloadedButton",
  "res:/images/folder.svg", function(button)
    button:dispatchEvent(Events.OpenProductFolderEvent)
  end)

ProductCardActions.StoreButton = captionButton("ProductStoreButton", "productStoreButton", "View in store", "secondary",
  function(button)
    local address = button.props:optGet(P.QethUrl)
    if address ~= nil and address ~= "" then
      links.open(address)
    end
  end)

-- The id of the product's version whose assets can be browsed; 0 when there is none.
local function browsableVersionId(entity)
  -- A partner's card asks about the user's entity of the same variant, when the user owns it.
  local result = actions.run(App.Actions.FindBrowsableVersionId(), products.ownEntityOf(entity) or entity)
  return tonumber(result.value) or 0
end

-- Whether the product's task stopped on an error.
local function taskFailed(task)
  return task ~= nil and tonumber(task.phase) == tonumber(App.ProductTaskPhase.kError)
end

-- The entity that holds the product's task: the user's own entity of a partner's card.
local function taskEntityOf(entity)
  return products.ownEntityOf(entity) or entity
end

-- The context menu's entries for the product as it is now: {id, text[, versionId]}. A failed
-- task offers what its row in the task side bar offers; an installation whose folder is gone
-- offers to locate or to forget it. A partner's card offers what the user's own entity of the
-- variant allows.
function ProductCardActions.menuItems(entity)
  local items = {}
  local owner = taskEntityOf(entity)
  if fyrne.storage:has(owner, M.ProductTask) and taskFailed(fyrne.storage:get(owner, M.ProductTask)) then
    table.insert(items, {id = "retry", text = "Retry"})
    table.insert(items, {id = "cancel", text = "Cancel"})
    table.insert(items, {id = "reveal", text = "Show in folder"})
    return items
  end
  if fyrne.storage:has(owner, M.ProductUpdateAvailableTag) then
    table.insert(items, {id = "update", text = "Update"})
  end
  local installed = fyrne.storage:has(owner, M.ProductInstalledTag)
  if not installed and fyrne.storage:has(owner, M.AvailableVariantVersion) then
    table.insert(items, {id = "download", text = "Download"})
  end
  if installed and fyrne.storage:has(owner, M.ProductFolderMissingTag) then
    table.insert(items, {id = "locate", text = "Locate…"})
    table.insert(items, {id = "forget", text = "Forget"})
  elseif installed then
    table.insert(items, {id = "reveal", text = "Show in folder"})
  end
  local versionId = browsableVersionId(entity)
  if versionId > 0 then
    table.insert(items, {id = "explore", text = "Browse assets", versionId = versionId})
  end
  return items
end

-- Runs the task action on the product of the card that holds `element`.
local function runOnTask(element, actionType)
  local entity = products.entityAbove(element)
  if entity ~= nil then
    actions.run(actionType(), taskEntityOf(entity))
  end
end

-- A failed task's Retry: the action its row in the task side bar runs.
ProductCardActions.RetryButton = captionButton("ProductRetryButton", "productRetryButton", "Retry", nil,
  function(button)
    runOnTask(button, App.Actions.StartProductTask)
  end)

-- Raises the request of a chosen menu entry from the button that opened the menu.
local function raiseItem(button, item)
  if item.id == "retry" or item.id == "cancel" then
    runOnTask(button, item.id == "retry" and App.Actions.StartProductTask or App.Actions.CancelProductTask)
  elseif item.id == "update" then
    button:dispatchEvent(Events.UpdateProductEvent)
  elseif item.id == "download" then
    button:dispatchEvent(Events.DownloadProductEvent)
  elseif item.id == "reveal" then
    button:dispatchEvent(Events.OpenProductFolderEvent)
  elseif item.id == "locate" then
    button:dispatchEvent(Events.LocateProductEvent)
  elseif item.id == "forget" then
    -- The installation's files stay where they are; the product is offered for download again.
    local entity = products.entityAbove(button)
    if entity ~= nil then
      local forgot = actions.run(App.Actions.ForgetLocalProductVariant(), taskEntityOf(entity))
      if forgot.error ~= nil then
        logger:warn("Forget failed: " .. products.errorText(forgot.error))
      end
    end
  elseif item.id == "explore" then
    local event = Events.OpenAssetBrowserEvent:new()
    event.versionId = item.versionId
    button:dispatchEvent(event)
  end
end

ProductCardActions.ContextButton = iconButton("ProductContextButton", "productContextButton",
  "res:/images/chevron-down.svg", function(button)
    local entity = products.entityAbove(button)
    if entity == nil then
      return
    end
    -- The entries are worked out as the menu opens, so they follow the product's state and the
    -- browsable version of this moment.
    local items = ProductCardActions.menuItems(entity)
    if #items == 0 then
      return
    end
    local _, entries = DropDown.show({anchor = button, id = "productContextMenu", items = items,
      onChoose = function(index)
        raiseItem(button, items[index])
      end})
    -- The "explore" entry carries the version whose assets it opens.
    local index = 1
    for element in pairs(entries.children) do
      local item = items[index]
      if item ~= nil and item.versionId ~= nil then
        element.props = {[P.UserData] = item.versionId}
      end
      index = index + 1
    end
  end)

-- Builds the action area's elements in `slot` and the check mark in `markSlot`; returns the
-- parts that `show` updates.
function ProductCardActions.build(slot, markSlot)
  local parts = {}
  parts.phase = ui.text(slot, "", "productCardTaskPhase", "productTaskPhase")
  parts.download = slot:create(ProductCardActions.DownloadButton)
  parts.update = slot:create(ProductCardActions.UpdateButton)
  parts.retry = slot:create(ProductCardActions.RetryButton)
  parts.downloaded = slot:create(ProductCardActions.DownloadedButton)
  parts.downloaded.props = {[P.Title] = "Open folder"}
  parts.store = slot:create(ProductCardActions.StoreButton)
  parts.context = slot:create(ProductCardActions.ContextButton)
  parts.mark = markSlot:create(E.Svg)
  parts.mark:appendStyle("productCardSelectedMark")
  parts.mark.props = {[P.Id] = "productSelectedMark", [P.Path] = Path("res:/images/check.svg")}
  for _, element in pairs(parts) do
    ui.setShown(element, false)
  end
  return parts
end

-- The text of the task phase (the phase's display name); nil while there is no running task.
-- A completed task no longer holds the product.
function ProductCardActions.phaseText(task)
  if task == nil then
    return nil
  end
  local phase = tonumber(task.phase)
  if phase == tonumber(App.ProductTaskPhase.kComplete) then
    return nil
  end
  return text.taskPhase(phase)
end

-- Shows the buttons that apply to the product: its state from `handle` (the user's own entity of
-- the variant), its store address and selection from `card` (the card's entity; `handle` when
-- nil).
function ProductCardActions.show(parts, handle, card)
  card = card or handle
  local installed = handle:has(M.ProductInstalledTag)
  local hasUpdate = handle:has(M.ProductUpdateAvailableTag)
  local available = handle:has(M.AvailableVariantVersion)
  local folderMissing = handle:has(M.ProductFolderMissingTag)
  local partnerUrl = card:get(M.ProductPartnerUrl) or handle:get(M.ProductPartnerUrl)
  local address = partnerUrl ~= nil and partnerUrl.url or ""
  local task = handle:get(M.ProductTask)
  local phase = ProductCardActions.phaseText(task)
  local busy = phase ~= nil
  -- A failed task offers Retry where the download or the update was asked for.
  local failed = taskFailed(task)

  ui.setShown(parts.download, available and not installed and not failed)
  ui.setShown(parts.update, hasUpdate and not failed)
  ui.setShown(parts.retry, failed)
  ui.setShown(parts.downloaded, installed)
  ui.setShown(parts.store, address ~= "")
  ui.setShown(parts.context, true)
  parts.store.props = {[P.QethUrl] = address}
  for _, name in ipairs({"download", "update", "downloaded", "context"}) do
    parts[name].props = {[P.Disabled] = busy}
  end
  -- A failed task's menu offers retry, cancel and the folder.
  if failed then
    parts.context.props = {[P.Disabled] = false}
  end
  ui.setShown(parts.phase, busy)
  parts.phase.props = {[P.Text] = phase or ""}
  ui.setShown(parts.mark, card:has(M.ProductSelectedTag))
  parts.downloaded.props = {[P.Title] = folderMissing and "Folder missing: locate or forget" or "Open folder"}
end

-- Toggles the selection of the card's product.
function ProductCardActions.toggleSelected(entity)
  if fyrne.storage:has(entity, M.ProductSelectedTag) then
    fyrne.storage:remove(entity, M.ProductSelectedTag)
  else
    fyrne.storage:assign(entity, M.ProductSelectedTag)
  end
end

return ProductCardActions
