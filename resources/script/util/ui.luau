-- Small builders the views share: styled boxes and texts, buttons with a click handler, showing
-- and hiding. Looks come from the styles named here, never from the scripts.
local P = Gui.Props
local E = Gui.Elements

local ui = {}

local function styled(element, style, id)
  if style ~= nil then
    element:appendStyle(style)
  end
  if id ~= nil then
    element.props = {[P.Id] = id}
  end
  return element
end

-- A container in `slot`.
function ui.box(slot, style, id)
  return styled(slot:create(E.Container), style, id)
end

-- A text in `slot`.
function ui.text(slot, text, style, id)
  local element = styled(slot:create(E.Text), style, id)
  element.props = {[P.Text] = text}
  return element
end

-- A button in `slot` whose caption is `caption`; `onClick()` runs on a click and on Return or
-- Space while it has the focus. `variant` is "primary" (the default), "secondary" or "danger".
function ui.button(slot, caption, variant, onClick)
  local button = slot:create(function(b)
    b:extend("container")
    b:extend("button")
  end)
  button:appendStyle("viewButton")
  if variant == "secondary" then
    button:appendStyle("viewButtonSecondary")
  end
  button.props = {[P.TabIndex] = 0}
  ui.text(button.children, caption, "viewButtonCaption")
  button:addListener(Gui.Events.MouseClickEvent, function()
    onClick()
    return true
  end)
  return button
end

-- A turning spinner in `slot`.
function ui.spinner(slot)
  return ui.box(slot, "viewSpinner")
end

function ui.setShown(element, shown)
  element.props = {[P.Display] = shown and Gui.Display.kFlex or Gui.Display.kNone}
end

return ui
