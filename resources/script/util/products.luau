-- What the product flows and the views share: the product behind an element, its name and
-- folders, and the texts of an action's errors.
local dataRoot = require("util/dataRoot")
local ProductCardText = require("util/ProductCardText")
local actions = require("util/actions")

local M = App.Model
local P = Gui.Props

local products = {}

-- The nearest element at or above `element` that carries an entity, and that entity; nil
-- when none does.
function products.entityAbove(element)
  local at = element
  while at ~= nil and at.valid do
    local entity = at.props:optGet(P.Entity)
    if entity ~= nil and entity ~= 0 then
      return entity
    end
    at = at.parent
  end
  return nil
end

-- The product entity of the user's own catalog behind `element`: the entity of the element
-- itself, or, for a product of a partner's catalog, the user's entity of the same variant.
-- nil when the element stands for no product the user's catalog holds.
function products.entityOf(element)
  local entity = products.entityAbove(element)
  if entity == nil or not fyrne.storage:has(entity, M.ProductVariant) then
    return nil
  end
  return products.ownEntityOf(entity)
end

-- The user's own entity of the product variant `entity` stands for: `entity` itself in the
-- user's catalog, else the user's entity of the same variant, which holds its installation, its
-- task and its tags (an installation loaded at the start has no catalog record before the first
-- sync); nil when the user has none.
function products.ownEntityOf(entity)
  local root = dataRoot.entity()
  if fyrne.storage:getParent(entity) == root then
    return entity
  end
  local variantId = fyrne.storage:get(entity, M.ProductVariant.variantId)
  if variantId == nil then
    return nil
  end
  return fyrne.storage:find(root, M.ProductVariant, variantId) or fyrne.storage:find(root, M.LocalProductVariant, variantId)
end

-- Looks whether the install folders of the user's products are still there, on a worker (a
-- folder on a network share may be slow to answer); a missing one gets the folder-missing tag.
-- Only the folders' existence is asked.
function products.checkFolders()
  actions.runAsync(App.Actions.CheckLocalProductFolders(), dataRoot.entity(), function() end)
end

-- The same for the one product `entity`, at once: whether its folder is missing.
function products.folderMissing(entity)
  actions.run(App.Actions.CheckLocalProductFolders(), entity)
  return fyrne.storage:has(entity, M.ProductFolderMissingTag)
end

-- The product's name as the cards show it: "{productName} {variantName}".
function products.nameOf(entity)
  local variant = fyrne.storage:get(entity, M.ProductVariant)
  if variant == nil then
    local legacy = fyrne.storage:get(entity, M.LocalProductVariant)
    return legacy ~= nil and legacy.combinedName or ""
  end
  return ProductCardText.name(variant)
end

-- "{brand} - {name}" of a product, for texts that name another product.
function products.brandAndNameOf(entity)
  local variant = fyrne.storage:get(entity, M.ProductVariant)
  if variant == nil then
    local installed = fyrne.storage:get(entity, M.LocalProductVariant)
    if installed == nil then
      return ""
    end
    return installed.brandName .. " - " .. installed.combinedName
  end
  return ProductCardText.brand(variant) .. " - " .. ProductCardText.name(variant)
end

-- The text of a path value; "" for none.
function products.pathText(path)
  if path == nil then
    return ""
  end
  return tostring(path)
end

-- Whether the install folder's own name or its brand folder's name had to be shortened to fit
-- the file system: a shortened name ends with "~" and eight hexadecimal digits.
function products.hasShortenedName(pathText)
  local brand, product = string.match(pathText, "([^/]*)/([^/]*)$")
  local pattern = "~%x%x%x%x%x%x%x%x$"
  return product ~= nil and (string.find(product, pattern) ~= nil or string.find(brand, pattern) ~= nil)
end

-- The installed folder of a product; "" when it has no local product.
function products.installPathOf(entity)
  return products.pathText(fyrne.storage:get(entity, M.LocalProductVariant.installPath))
end

-- The content folder the settings name, or the system's default one.
function products.contentPath()
  local result = actions.run(App.Actions.GetContentPath(), 0)
  return products.pathText(result.value)
end

local taskErrorType = typeInfo(M.ProductTaskError)

-- Whether an action's error is a ProductTaskError record.
function products.isTaskError(problem)
  if problem == nil or type(problem) == "string" then
    return false
  end
  local ok, info = pcall(dataTypeInfo, problem)
  return ok and info ~= nil and info.id == taskErrorType.id
end

-- A readable text of an action's error: the text itself, or the details of an error record.
function products.errorText(problem)
  if problem == nil then
    return "Unknown error"
  end
  if type(problem) == "string" then
    return problem
  end
  local ok, details = pcall(function() return problem.details end)
  if ok and type(details) == "string" and details ~= "" then
    return details
  end
  return tostring(problem)
end

return products
