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

return errors
