-- Popup: a modal question with a title, a description, a confirm button and "Cancel".
--
--   local Popup = require("elements/Popup")
--   Popup.show({
--     parent = someShownElement,        -- the element that owns the modal layer
--     title = "Remove the folder?",
--     description = "The files stay on the disk.",
--     label = "Remove",                 -- the confirm button's caption
--     onConfirm = function() ... end,
--     onCancel = function() ... end,    -- optional
--     id = "removePopup",               -- optional; "popup" otherwise
--   })
--
-- The module is a table: `show` opens a popup and returns its element (the parent must be shown), `type` is the element
-- type "Popup" (props: `text` the title, "qeth.description", "qeth.label"). The confirm button has
-- the focus when the popup opens. Return confirms and Escape cancels (Return and Space on a
-- focused button press that button); a click on a button does the same. The popup then closes
-- itself and calls onConfirm or onCancel, once.
local ui = require("util/ui")
local P = Gui.Props

local Popup = {}

-- Closes the popup's modal layer, then tells the caller; a second answer is ignored.
local function answer(popup, confirmed)
  local state = popup.state
  if state.answered then
    return
  end
  state.answered = true
  popup.root:removeSelf()
  local callback = confirmed and state.onConfirm or state.onCancel
  if callback ~= nil then
    callback()
  end
end

Popup.type = gui.bindElement("Popup", function(p)
  p:extend("container")
  p:useDefaultStyle()
  p.props:set(P.Id, "popup")
  local dialog = p.children:create(Gui.Elements.Container)
  dialog:appendStyle("PopupDialog")
  local title = dialog.children:create(Gui.Elements.Text)
  title:appendStyle("title")
  title:appendStyle("PopupTitle")
  title.props:set(P.Id, "popupTitle")
  p:forward(P.Text, title)
  local description = dialog.children:create(Gui.Elements.Text)
  description:appendStyle("body")
  description:appendStyle("PopupDescription")
  description.props:set(P.Id, "popupDescription")
  local buttons = dialog.children:create(Gui.Elements.Container)
  buttons:appendStyle("PopupButtons")
  ui.button(buttons.children, "Cancel", "secondary", function()
    answer(p, false)
  end)
  local confirm = ui.button(buttons.children, "", nil, function()
    answer(p, true)
  end, nil, "popupConfirm")
  p.state.confirm = confirm

  local function showDescription()
    local text = p.props:optGet(P.QethDescription) or ""
    description.props:set(P.Text, text):set(P.Display, text ~= "" and "flex" or "none")
  end
  local function showLabel()
    confirm.props:set(P.Text, p.props:optGet(P.QethLabel) or "OK")
  end
  p:onPropChanged(P.QethDescription, showDescription)
  p:onPropRemoved(P.QethDescription, showDescription)
  p:onPropChanged(P.QethLabel, showLabel)
  p:onPropRemoved(P.QethLabel, showLabel)
  showDescription()
  showLabel()

  p:addListener(Gui.Events.KeyDownEvent, function(ev)
    if ev.keyCode == Gui.KeyCode.kEscape then
      answer(p, false)
      return true
    elseif ev.keyCode == Gui.KeyCode.kReturn then
      answer(p, true)
      return true
    end
    return false
  end)
end)

-- Closes the popup without an answer (its owner is done with it); nothing after an answer.
function Popup.close(popup)
  local state = popup.state
  if state.answered then
    return
  end
  state.answered = true
  popup.root:removeSelf()
end

-- Opens a popup of `popupType` (Popup.type or a type that extends it) with the options of
-- `show`, without focusing a button.
function Popup.open(popupType, options)
  local parent = options.parent
  assert(parent ~= nil and parent.displayed, "a popup needs a shown parent element")
  local popup = parent.document:create(popupType)
  popup.props:set(P.Text, options.title or "")
  if options.id ~= nil then
    popup.props:set(P.Id, options.id)
  end
  if options.description ~= nil then
    popup.props:set(P.QethDescription, options.description)
  end
  if options.label ~= nil then
    popup.props:set(P.QethLabel, options.label)
  end
  popup.state.onConfirm = options.onConfirm
  popup.state.onCancel = options.onCancel
  parent:appendModal(popup, Gui.PositioningRule.kFullscreen, false)
  return popup
end

function Popup.show(options)
  local popup = Popup.open(Popup.type, options)
  popup.state.confirm:focus(options.parent.focusedVisible)
  return popup
end

return Popup
