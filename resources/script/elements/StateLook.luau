-- The look of an interactive element in its current state. Its style names ("Button",
-- "secondary", ...) may have state styles ("Button:hovered"); while the element is in a state,
-- the colours and the opacity those state styles give become the element's own values, and when
-- it leaves every state they are removed so that its base styles apply again.
local P = Gui.Props

local StateLook = {}

-- The props a state style may change.
local LOOK_PROPS = { P.FillColor, P.BorderColor, P.TextColor, P.Color, P.Opacity }

-- The state words of the element, weakest first: a later word's state style wins.
function StateLook.words(element, extra)
  local words = {}
  if element.hovered then table.insert(words, "hovered") end
  if element.activated then table.insert(words, "activated") end
  if element.props:get(P.Selected) == true then table.insert(words, "selected") end
  if extra ~= nil and extra ~= "" then table.insert(words, extra) end
  if element.focusedVisible then table.insert(words, "focusedVisible") end
  if element.disabled then table.insert(words, "disabled") end
  return table.concat(words, " ")
end

-- Sets or removes the element's own look values for the state words.
function StateLook.apply(element, words)
  local props = element.props
  local styles = nil
  if words ~= "" then
    styles = element:getStyle(words)
  end
  for _, prop in ipairs(LOOK_PROPS) do
    local value = nil
    if styles ~= nil then
      value = styles:optGet(prop)
    end
    props:set(prop, value)
  end
end

-- Keeps the element's look in step with its state.
function StateLook.follow(element)
  element:addListener(Gui.Events.ElementStateChangeEvent, function()
    StateLook.apply(element, StateLook.words(element))
  end)
end

return StateLook
