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

-- Appends the children of `container` that stand for a partner (`child.state.partner`, its
-- entity) again in the cloud's order. The partner sync stores the cloud's list from its end, so
-- the storage lists the partners in the reverse order.
function dataRoot.appendInPartnerOrder(container)
  local byPartner = {}
  for child in pairs(container.children) do
    if child.state.partner ~= nil then
      byPartner[child.state.partner] = child
    end
  end
  local stored = {}
  for partner in pairs(fyrne.storage:view(dataRoot.entity(), Cloud.Model.Partner)) do
    stored[#stored + 1] = partner
  end
  for index = #stored, 1, -1 do
    local child = byPartner[stored[index]]
    if child ~= nil then
      container.children:append(child)
    end
  end
end

return dataRoot
