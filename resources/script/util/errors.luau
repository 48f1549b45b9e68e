-- The error records that the application keeps on the data root.
local errors = {}

-- The details text of the newest record of the given types on the entity of `handle`; nil when
-- it has none of them or the newest has no text.
function errors.latestDetails(handle, recordTypes)
  local newest = nil
  for _, recordType in ipairs(recordTypes) do
    local record = handle:get(recordType)
    if record ~= nil and (newest == nil or record.timestampUnix > newest.timestampUnix) then
      newest = record
    end
  end
  if newest == nil or newest.details == "" then
    return nil
  end
  return newest.details
end

-- The newest of the records of the given types on `entity` and its type; nil when it has none.
function errors.latest(entity, recordTypes)
  local newest, newestType = nil, nil
  for _, recordType in ipairs(recordTypes) do
    if fyrne.storage:has(entity, recordType) then
      local record = fyrne.storage:get(entity, recordType)
      if newest == nil or record.timestampUnix > newest.timestampUnix then
        newest, newestType = record, recordType
      end
    end
  end
  return newest, newestType
end

-- The HTTP status of a failed request's NetworkError or BackendError; 0 when no answer came.
function errors.httpStatus(record, recordType)
  if recordType == Common.Model.NetworkError then
    return tonumber(record.statusCode) or 0
  elseif recordType == Common.Model.BackendError then
    return tonumber(record.httpStatusCode) or 0
  end
  return 0
end

-- Why a request to the service failed, in plain words, from its NetworkError or BackendError
-- (nil: not known): an answer with an error status ("the service answered HTTP 502"), the time
-- limit that ended a request that hung (libcurl names it), or no connection. The second value
-- says what may help: "connection" (check it and try again), "later" (the same request may
-- succeed later), or nil when trying again cannot help (the service refused the request).
function errors.serviceCause(record, recordType)
  local status = record ~= nil and errors.httpStatus(record, recordType) or 0
  if status > 0 then
    local passing = status >= 500 or status == 429 or status == 408
    return "the service answered HTTP " .. status, passing and "later" or nil
  end
  local details = record ~= nil and record.details or ""
  local bytes, seconds = details:match("Less than (%d+) bytes/sec transferred the last (%d+) seconds")
  if bytes ~= nil then
    return "the service stopped answering (less than " .. bytes .. " bytes a second for " .. seconds .. " seconds)",
      "later"
  end
  local waited = details:match("timed out after (%d+) milliseconds")
  if waited ~= nil then
    return "the service did not answer within " .. math.floor(tonumber(waited) / 1000 + 0.5) .. " seconds", "later"
  end
  return "cannot reach the service", "connection"
end

return errors
