-- The texts of a product card or row, made from the records of the product's entity. The card
-- takes its state from the tags the catalog keeps up to date; it never compares versions.
local ProductCardText = {}

local function present(text)
  return type(text) == "string" and text ~= ""
end

-- "{productName} {variantName}", or the product name alone when the variant has no name.
function ProductCardText.name(variant)
  if present(variant.variantName) then
    return variant.productName .. " " .. variant.variantName
  end
  return variant.productName
end

function ProductCardText.brand(variant)
  return variant.brandName or ""
end

-- The installed version when the product is installed, else the catalog's latest; with an
-- update "{installed} → {available}".
function ProductCardText.version(variant, installed, available, hasUpdate)
  if installed ~= nil and present(installed.versionStr) then
    if hasUpdate and available ~= nil and present(available.version.versionStr) then
      return installed.versionStr .. " → " .. available.version.versionStr
    end
    return installed.versionStr
  end
  return variant.latestVersion or ""
end

-- A byte size in the automatic decimal unit ("1.5 GB").
function ProductCardText.byteSize(value)
  return value:toString(Core.ByteSizeDisplayUnit.kAutoDecimal, 3)
end

-- The extracted size in the automatic decimal unit.
function ProductCardText.size(variant)
  return ProductCardText.byteSize(variant.totalExtractedSize)
end

-- A time point's day "%Y-%m-%d" in UTC; "" for none (the epoch).
function ProductCardText.date(seconds)
  if seconds == nil or seconds == 0 then
    return ""
  end
  return os.date("!%Y-%m-%d", math.floor(seconds))
end

-- The state line from the product's tags: a missing install folder wins, then an update over
-- the installed state, and a product that is neither installed nor offered any more reads "Not
-- available".
function ProductCardText.state(isInstalled, hasUpdate, isAvailable, folderMissing)
  if folderMissing then
    return "Folder missing"
  elseif hasUpdate then
    return "Update available"
  elseif isInstalled then
    return "Installed"
  elseif not isAvailable then
    return "Not available"
  end
  return ""
end

-- The display names of the task phases, by their numbers.
local PHASE_NAMES = {[0] = "Pending", [1] = "Paused", [2] = "Active", [3] = "Error", [4] = "Complete"}

-- The display name of a product task's phase ("Paused" for a suspended task).
function ProductCardText.taskPhase(phase)
  return PHASE_NAMES[tonumber(phase)] or ""
end

-- The caption of the list's action button for `n` selected products.
function ProductCardText.selectedCount(n)
  return tostring(n) .. " selected"
end

-- Whether a picture address may be loaded: only https addresses are requested.
function ProductCardText.isLoadable(address)
  return type(address) == "string" and string.sub(address, 1, 8) == "https://"
end

-- The count of the top bar.
function ProductCardText.count(n)
  if n == 1 then
    return "1 product"
  end
  return tostring(n) .. " products"
end

-- The refresh button's label for a catalog sync record.
function ProductCardText.refreshLabel(sync)
  if sync == nil or sync.processedItemCount == 0 then
    return "Updating..."
  end
  return string.format("Updating %d of %d...", sync.processedItemCount, sync.totalItemCount)
end

return ProductCardText
