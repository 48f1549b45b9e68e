-- The texts of the problems that stop a product task, as the download, selection and locate
-- dialogs show them, and which of them the user may accept with a tick.
local products = require("util/products")
local actions = require("util/actions")

local I = App.ProductTaskIssue
local K = App.ProductTaskErrorKind

local issueTexts = {}

-- The issues of a ProductTaskError or a preparation result as a Lua list.
function issueTexts.list(issues)
  local list = {}
  if issues ~= nil then
    for _, issue in pairs(issues) do
      list[#list + 1] = issue
    end
  end
  return list
end

-- The dominant issue's text, in the order of precedence below.
local DOMINANT = {
  {I.kInvalidBasePath, "The destination folder is invalid or unavailable"},
  {I.kInvalidTempPath, "The temporary files location is invalid or unavailable"},
  {I.kDestinationPathExistsAndNotADirectory, "The destination folder is not a directory"},
  {I.kDestinationPathConflictWithOtherProduct, "Another product is already using the destination folder"},
  {I.kDestinationPathDiffersFromExistingBundleProduct, "Another part of this product is using a different location"},
  {I.kInsufficientContentSpace, "Insufficient space for content files"},
  {I.kInsufficientTempSpace, "Insufficient space for temporary files"},
  {I.kLongPathSupportIsRequired, "Some file paths exceed the path length limit"},
  {I.kInvalidDestinationPath, "The destination folder is invalid or unavailable"},
}

local UNAVAILABLE = "This product can not be downloaded at this time"

local function dominantText(issues)
  for _, entry in ipairs(DOMINANT) do
    for _, issue in ipairs(issues) do
      if issue == entry[1] then
        return entry[2]
      end
    end
  end
  return nil
end

-- What the selection dialog says of one product's preparation result (nil: no result).
function issueTexts.ofResult(result)
  if result == nil then
    return UNAVAILABLE
  end
  local dominant = dominantText(issueTexts.list(result.issues))
  if result.canStart then
    if result.errorKind == K.kTaskError then
      return dominant or ""
    end
    return ""
  end
  return dominant or UNAVAILABLE
end

-- The flag of CreateProductTask that accepts the issue; nil for an issue nothing accepts.
local FLAGS = {
  [I.kDestinationPathExistsAndNotEmpty] = "ignoreDestinationNotEmpty",
  [I.kInsufficientContentSpace] = "ignoreInsufficientSpace",
  [I.kInsufficientTempSpace] = "ignoreInsufficientSpace",
  [I.kDestinationPathDiffersFromExistingBundleProduct] = "ignoreDifferentBundlePath",
  [I.kMissingExtractionProtocols] = "ignoreMissingExtractionProtocols",
}

function issueTexts.acceptFlag(issue)
  return FLAGS[issue]
end

-- The text the action of the record returns; "" when it says nothing.
local function problemOf(record)
  local result = actions.run(record, 0)
  if result.error ~= nil or result.value == nil then
    return ""
  end
  return tostring(result.value)
end

-- Why the temporary folder downloads would use cannot hold their archives, in plain words; ""
-- when it can (or nothing says why).
function issueTexts.tempPathProblem()
  return problemOf(App.Actions.GetTempPathProblem())
end

-- Why the folder downloads would install below cannot take products, in plain words; "" when
-- it can.
function issueTexts.contentPathProblem()
  return problemOf(App.Actions.GetContentPathProblem())
end

-- The download dialog's text of one issue of `problem` (a ProductTaskError); `destination` is
-- the install folder the plan names. A step that refused the task's temporary folder keeps why
-- in the error; else the reason is the one of the folder the settings name.
function issueTexts.ofDownloadIssue(issue, problem, destination)
  if issue == I.kInvalidTempPath then
    local why = problem.requestErrorDetails
    if type(why) ~= "string" or why == "" then
      why = issueTexts.tempPathProblem()
    end
    if why ~= "" then
      return "The temporary files location cannot be used. " .. why
    end
  elseif issue == I.kDestinationPathConflictWithOtherProduct then
    local other = problem.relatedEntity
    local named = other ~= nil and other ~= 0 and products.brandAndNameOf(other) or ""
    if named ~= "" then
      return "Another product is already using the destination folder: " .. named
    end
  elseif issue == I.kDestinationPathExistsAndNotEmpty then
    return "The destination folder " .. destination .. " is not empty"
  elseif issue == I.kDestinationPathExistsAndNotWritable then
    return "The destination folder " .. destination .. " cannot be written to"
  elseif issue == I.kTaskAlreadyExists then
    return "A task for this product exists already"
  elseif issue == I.kMissingExtractionProtocols then
    return "The installation records of the installed version are missing"
  end
  local text = dominantText({issue})
  if text ~= nil then
    return text
  end
  return "The download cannot start here"
end

-- The text of a path of `problem`, or of its related path when that one is not set.
local function pathOr(path, problem)
  local text = products.pathText(path)
  if text == "" then
    return products.pathText(problem.relatedPath)
  end
  return text
end

-- The locate dialog's text of one issue of `problem`.
function issueTexts.ofLocateIssue(issue, problem)
  if issue == I.kMissingFile then
    return "The file " .. pathOr(problem.missingFilePath, problem) .. " is missing"
  elseif issue == I.kMissingDirectory then
    return "The folder " .. pathOr(problem.missingDirectoryPath, problem) .. " is missing"
  elseif issue == I.kMissingExtractionProtocols then
    return "The installation records of this product are missing"
  elseif issue == I.kDestinationPathExistsAndNotADirectory then
    return "The chosen path is not a folder"
  elseif issue == I.kInvalidDestinationPath then
    return "The chosen folder is invalid or unavailable"
  elseif issue == I.kDestinationPathConflictWithOtherProduct then
    local other = problem.relatedEntity
    local named = other ~= nil and other ~= 0 and products.brandAndNameOf(other) or ""
    return "Another product is already using this folder" .. (named ~= "" and (": " .. named) or "")
  end
  return dominantText({issue}) or "The folder does not hold this product"
end

-- How many of the product's files a checked folder lacks ("3 of 12 files missing"); "" when the
-- check counted none missing.
function issueTexts.missingCount(problem)
  local missing = tonumber(problem.missingFileCount) or 0
  local expected = tonumber(problem.expectedFileCount) or 0
  if missing <= 0 or expected <= 0 then
    return ""
  end
  return string.format("%d of %d %s missing", missing, expected, expected == 1 and "file" or "files")
end

-- Whether a checked folder holds none of the product's files.
function issueTexts.holdsNone(problem)
  local expected = tonumber(problem.expectedFileCount) or 0
  return expected > 0 and (tonumber(problem.missingFileCount) or 0) >= expected
end

return issueTexts
