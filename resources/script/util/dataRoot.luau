-- The application's data root: the first root-level entity with a singleton tag, made when
-- there is none. It carries the application's state, data and settings; the partners are its
-- children.
local dataRoot = {}

function dataRoot.entity()
  return fyrne.storage:assure(Core.Model.SingletonTag)
end

-- Calls `handler(handle)` whenever the data root's record of `recordType` changes, through an
-- attachment of `element`; returns the attachment.
function dataRoot.follow(element, recordType, handler)
  local attachment = element:attachment(recordType)
  attachment:onChange(handler)
  attachment:connect(dataRoot.entity())
  return attachment
end

return dataRoot
