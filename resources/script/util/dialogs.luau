-- What the product flows' dialogs are made of: a Popup widened for rows of controls (their box
-- scrolls in a window lower than the dialog), the labelled
-- row with its error hint, the confirm button that Return respects, and the short notice.
local Popup = require("elements/Popup")
local AlertBox = require("elements/AlertBox")
local ui = require("util/ui")

local P = Gui.Props
local E = Gui.Elements

local dialogs = {}

-- A labelled row of a dialog: "qeth.label" above the control (the row's `slot` children go
-- between), "qeth.errorHint" under it in the error colour while it is set.
dialogs.Row = gui.bindElement("ProductDialogRow", function(p)
  p:extend("container")
  p:appendStyle("productDialogRow")
  local label = ui.text(p.children, "", "productDialogRowLabel")
  local control = ui.box(p.children, "productDialogRowControl")
  local hint = ui.text(p.children, "", "productDialogHint", "errorHint")
  p.state.control = control
  local function showLabel()
    local text = p.props:optGet(P.QethLabel) or ""
    label.props = {[P.Text] = text, [P.Display] = text ~= "" and Gui.Display.kFlex or Gui.Display.kNone}
  end
  local function showHint()
    local text = p.props:optGet(P.QethErrorHint) or ""
    hint.props = {[P.Text] = text, [P.Display] = text ~= "" and Gui.Display.kFlex or Gui.Display.kNone}
  end
  for _, pair in ipairs({{P.QethLabel, showLabel}, {P.QethErrorHint, showHint}}) do
    p:onPropChanged(pair[1], pair[2])
    p:onPropRemoved(pair[1], pair[2])
  end
  showLabel()
  showHint()
end)

-- A row in `slot` with the label and the id; its control slot is `row.state.control.children`.
function dialogs.row(slot, label, id)
  local row = slot:create(dialogs.Row)
  row.props = {[P.QethLabel] = label, [P.Id] = id}
  return row
end

-- Opens a Popup as a product dialog: the options of Popup.show; the content box (between the
-- description and the buttons) is `popup.state.content`. Return does not confirm while the
-- confirm button is disabled.
function dialogs.open(options)
  local popup = Popup.show(options)
  local dialog = popup.children[0]
  dialog:appendStyle("productDialog")
  local buttons = dialog.children.back
  -- The content scrolls when the window is lower than the dialog.
  local content = ui.scrolled(dialog.children, "productDialogContent", "dialogContent")
  -- Moving the buttons below the content takes the focus from the confirm button: it gets it back.
  dialog.children:append(buttons)
  popup.state.content = content
  popup.state.buttons = buttons
  popup.state.cancel = buttons.children[0]
  popup.state.focusVisible = options.parent.focusedVisible
  popup.state.confirm:focus(popup.state.focusVisible)
  dialog:addListener(Gui.Events.KeyDownEvent, function(ev)
    return ev.keyCode == Gui.KeyCode.kReturn and popup.state.confirm.props:optGet(P.Disabled) == true
  end)
  return popup
end

-- Enables or disables the confirm button; the focus it loses goes to "Cancel", so that the
-- dialog's keys keep working.
function dialogs.setConfirmEnabled(popup, enabled)
  local confirm = popup.state.confirm
  local focused, visible = confirm.focused, confirm.focusedVisible
  confirm.props = {[P.Disabled] = not enabled}
  if focused and not enabled then
    popup.state.cancel:focus(visible)
  end
end

-- A further button left of the confirm button; `handler()` runs on a click.
function dialogs.addButton(popup, caption, id, handler)
  local button = ui.button(popup.state.buttons.children, caption, "secondary", handler, nil, id)
  popup.state.buttons.children:append(popup.state.confirm)
  popup.state.confirm:focus(popup.state.focusVisible)
  return button
end

-- The short notice of a flow's outcome: an AlertBox of `kind` with the text and "OK" (id
-- "noticePopup"). `closed()` runs when the user has dismissed it.
function dialogs.notice(parent, kind, text, closed)
  local popup = Popup.show({
    parent = parent,
    id = "noticePopup",
    label = "OK",
    onConfirm = closed,
    onCancel = closed,
  })
  local dialog = popup.children[0]
  dialog.children[0].props = {[P.Display] = Gui.Display.kNone}
  local box = dialog.children:create(AlertBox)
  box.props = {[P.Id] = "noticeBox", [P.QethAlertBoxKind] = kind, [P.QethDescription] = text}
  local buttons = dialog.children[2]
  dialog.children:append(buttons)
  buttons.children[0].props = {[P.Display] = Gui.Display.kNone}
  popup.state.confirm:focus(parent.focusedVisible)
  return popup
end

-- A failure notice; the flow ends when it is dismissed.
function dialogs.failure(parent, text, done)
  return dialogs.notice(parent, App.AlertBoxKind.kAlert, text, done)
end

return dialogs
