-- TextInput: a one-line text field with a placeholder.
--
--   local TextInput = require("elements/TextInput")
--   local filter = slot:create(TextInput)
--   filter.props = { [Gui.Props.QethPlaceholderText] = "Filter" }
--   filter:addListener(Gui.Events.ValueChangeEvent, function() print(filter.props:get(Gui.Props.Value)) end)
--
-- The field is a "textinput" child (id "field") of a box inside the padding that clips and scrolls
-- it, so that a long text ends short of the border on either side; the placeholder is the text
-- "placeholder". The TextInput's own `value` follows what the user types
-- (each edit raises the field's ValueChangeEvent, which passes the TextInput on its way up) and a
-- `value` set on the TextInput shows in the field. "qeth.placeholderText" shows in
-- "qeth.placeholderColor" (by default the global "filterTextPlaceholderColor") while the value
-- is empty. `state.field` is the "textinput", for an element that asks whether it has the focus.
local P = Gui.Props

local function textOf(value)
  if value == nil then
    return ""
  end
  return tostring(value)
end

return gui.bindElement("TextInput", function(p)
  p:extend("container")
  p:useDefaultStyle()
  -- The clip box inside the padding scrolls to keep the caret in sight: the field grows with its
  -- text, the clip box keeps it inside.
  local clip = p.children:create(Gui.Elements.Container)
  clip:appendStyle("TextInputClip")
  local field = clip.children:create(Gui.Elements.Textinput)
  field:appendStyle("TextInputField")
  field.props:set(P.Id, "field")
  p.state.field = field
  local placeholder = p.children:create(Gui.Elements.Text)
  placeholder:appendStyle("TextInputPlaceholder")
  placeholder.props:set(P.Id, "placeholder")

  local function showPlaceholder()
    local empty = textOf(p.props:optGet(P.Value)) == ""
    placeholder.props
      :set(P.Text, p.props:optGet(P.QethPlaceholderText) or "")
      :set(P.TextColor, p.props:optGet(P.QethPlaceholderColor))
      :set(P.Display, empty and "flex" or "none")
  end
  -- A value set on the TextInput goes to the field unless it shows it already.
  local function valueChanged()
    local text = textOf(p.props:optGet(P.Value))
    if textOf(field.props:optGet(P.Value)) ~= text then
      field.props:set(P.Value, text)
    end
    showPlaceholder()
  end
  field:addListener(Gui.Events.ValueChangeEvent, function()
    p.props:set(P.Value, textOf(field.props:optGet(P.Value)))
    return false
  end)
  field:addListener(Gui.Events.ElementStateChangeEvent, function()
    if field.focused then
      p.props:set(P.BorderColor, p:getStyle("focused"):optGet(P.BorderColor))
    else
      p.props:set(P.BorderColor, nil)
    end
  end)
  -- A click on the padding around the field puts the caret into it.
  p:addListener(Gui.Events.MouseDownEvent, function(ev)
    if (ev.target == ev.current or ev.target == clip) and not field.focused then
      field:focus(false)
    end
    return false
  end)
  p:onPropChanged(P.Value, valueChanged)
  p:onPropRemoved(P.Value, valueChanged)
  p:onPropChanged(P.QethPlaceholderText, showPlaceholder)
  p:onPropChanged(P.QethPlaceholderColor, showPlaceholder)
  showPlaceholder()
end)
