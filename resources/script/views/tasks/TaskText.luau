-- The texts and the bar of one task row, worked out from the task's records.
local issueTexts = require("util/issueTexts")
local products = require("util/products")
local ProductCardText = require("util/ProductCardText")

local Phase = App.ProductTaskPhase
local Stage = App.ProductTaskStage
local I = App.ProductTaskIssue
local Unit = Core.ByteSizeDisplayUnit
local size = ProductCardText.byteSize

local TaskText = {}

local function isDownloading(task)
  return task.downloadProgress < 1
end

-- "Downloading", "Extracting" or "Finishing" for an active task, else the phase's display name.
function TaskText.label(task)
  if task.phase == Phase.kActive then
    if task.stage == Stage.kCleanup then
      return "Finishing"
    elseif isDownloading(task) then
      return "Downloading"
    end
    return "Extracting"
  end
  return ProductCardText.taskPhase(task.phase)
end

-- The sizes of the phase the row tells: downloaded and download size while downloading, then
-- extracted and extracted size. A finished task keeps the figures it finished with, its own
-- extracted size: a later preparation of the product (an update being asked for) replaces the
-- install plan while the finished task still shows.
local function phaseSizes(task, plan)
  if task.phase == Phase.kComplete then
    return task.extractedSize, task.extractedSize
  elseif isDownloading(task) then
    return task.downloadedSize, plan.totalDownloadSize
  end
  return task.extractedSize, plan.totalExtractedSize
end

-- The bar's fill, 0 to 1: the ratio of the two sizes the row shows, so bar and text tell the same
-- fraction. Without the install plan, or with nothing to move, the phase's own progress.
function TaskText.fraction(task, plan)
  local value
  if plan ~= nil then
    local done, total = phaseSizes(task, plan)
    if total.value > 0 then
      value = done.value / total.value
    elseif isDownloading(task) then
      value = task.downloadProgress
    else
      value = task.extractionProgress
    end
  elseif task.stage == Stage.kCleanup then
    value = task.cleanupProgress
  else
    value = (task.downloadProgress + task.extractionProgress) / 2
  end
  if value ~= value then
    return 0
  end
  return math.max(0, math.min(1, value))
end

-- "{done} / {total}" of the phase (see phaseSizes); "" without the install plan.
function TaskText.sizes(task, plan)
  if plan == nil then
    return ""
  end
  local done, total = phaseSizes(task, plan)
  return size(done) .. " / " .. size(total)
end

-- "{rate}/s" while the task is active and the download reports a rate above 0, else "". A
-- cancelled download leaves its last rate in the record, so a paused task shows none.
function TaskText.rate(task)
  if task.phase ~= Phase.kActive or task.downloadBps.value <= 0 then
    return ""
  end
  return task.downloadBps:toString(Unit.kAutoDecimal, 2) .. "/s"
end

-- Whether the task error is a file in the way that the user settles in the conflict dialog.
function TaskText.isConflict(problem)
  for _, issue in ipairs(issueTexts.list(problem.issues)) do
    if issue == I.kDestinationFileConflict then
      return true
    end
  end
  return false
end

-- The texts of the issues that only the steps of a running task meet.
local STEP_TEXTS = {
  [I.kDownloadFailed] = "The download failed",
  [I.kDownloadSizeDoesNotMatchPackageSize] = "The download's size does not match the package",
  [I.kDownloadedSizeDoesNotMatchPackageSize] = "The package arrived with the wrong size and will be downloaded again",
  [I.kExtractFailed] = "The extraction failed",
  [I.kInvalidArchivePath] = "The downloaded archive is missing",
  [I.kArchiveFileNotFound] = "The downloaded archive is missing and will be downloaded again",
  [I.kInvalidArchiveSize] = "The package arrived damaged and will be downloaded again",
  [I.kInvalidArchive] = "The package arrived damaged and will be downloaded again",
}

-- Plain words for the network errors a download meets, found in the request's error text, and
-- what to do next.
local NETWORK_CAUSES = {
  {"Couldn't connect", "cannot reach the download server. Check the connection and retry"},
  {"resolve host", "cannot find the download server. Check the connection and retry"},
  {"Timeout was reached", "the server stopped answering. Retry later"},
  {"Operation too slow", "the server stopped answering. Retry later"},
  {"Failure when receiving data", "the connection broke off. Retry"},
  -- The connection closed after part of the archive had arrived: the partial file stays, and the
  -- next attempt asks for the rest of it.
  {"partial data", "the server closed the connection. Retry resumes the download"},
  {"Transferred a partial file", "the server closed the connection. Retry"},
  {"Server returned nothing", "the server closed the connection without answering. Retry later"},
  {"SSL", "the secure connection to the download server failed. Retry later"},
  {"Failed to write", "the file cannot be written. Check the free space and retry"},
  {"Failed to create output", "the file cannot be written. Check the free space and retry"},
}

-- The cause of a failed download in plain words, from the HTTP status or the network error the
-- task's error keeps; nil when it keeps none. "Retry later" only where the same request may
-- succeed later: the server's own failures, not its refusals nor a download that outgrew the
-- package.
function TaskText.downloadCause(problem)
  local details = problem.requestErrorDetails
  if type(details) ~= "string" or details == "" then
    return nil
  end
  local status = tonumber(problem.relatedStatusCode) or 0
  if status > 0 and (status < 200 or status > 299) then
    local passing = status >= 500 or status == 429 or status == 408
    return "the server answered HTTP " .. status .. (passing and ". Retry later" or "")
  end
  for _, entry in ipairs(NETWORK_CAUSES) do
    if details:find(entry[1], 1, true) ~= nil then
      return entry[2]
    end
  end
  local limit = details:match("passed the size limit of (%d+) bytes")
  if limit ~= nil then
    return "the server sent more than the package's " .. limit .. " bytes"
  end
  return details:match("^(.-) / ") or details
end

-- The texts that name the file the issue concerns.
local FILE_TEXTS = {
  [I.kDestinationFileConflict] = "A different file exists already: ",
  [I.kDestinationPathExistsAndNotAFile] = "Something other than a file is in the way: ",
  [I.kFailedToWriteToFile] = "The file cannot be written: ",
  [I.kFailedToExtractFile] = "The file cannot be extracted: ",
  [I.kFailedToCreateDirectory] = "The folder cannot be created: ",
  [I.kDestinationPathIsNotAChildOfBasePath] = "The archive names a file outside the product's folder: ",
}

-- The line of one issue of the task's error; with `causeAlone` a failed download's cause stands
-- alone, capitalised, when it has one.
local function issueLine(issue, problem, task, causeAlone)
  if FILE_TEXTS[issue] ~= nil then
    return FILE_TEXTS[issue] .. products.pathText(problem.relatedPath)
  elseif issue == I.kDownloadFailed then
    local cause = TaskText.downloadCause(problem)
    if cause == nil then
      return STEP_TEXTS[issue]
    elseif causeAlone then
      return cause:sub(1, 1):upper() .. cause:sub(2)
    end
    return STEP_TEXTS[issue] .. ": " .. cause
  elseif STEP_TEXTS[issue] ~= nil then
    return STEP_TEXTS[issue]
  end
  return issueTexts.ofDownloadIssue(issue, problem, products.pathText(task.installPath))
end

local function fallback(task)
  return "The task failed in " .. products.pathText(task.installPath)
end

-- One line per issue of the task's error; the issues that task creation also meets read as the
-- product dialogs write them.
function TaskText.error(problem, task)
  local lines = {}
  for _, issue in ipairs(issueTexts.list(problem.issues)) do
    lines[#lines + 1] = issueLine(issue, problem, task, false)
  end
  if #lines == 0 then
    lines[1] = fallback(task)
  end
  return table.concat(lines, "\n")
end

-- The short form that the product's card shows: the first issue's line, a failed download said
-- by its cause alone ("Cannot reach the download server. Check the connection and retry") when
-- it has one.
function TaskText.cause(problem, task)
  local first = issueTexts.list(problem.issues)[1]
  if first == nil then
    return fallback(task)
  end
  return issueLine(first, problem, task, true)
end

return TaskText
