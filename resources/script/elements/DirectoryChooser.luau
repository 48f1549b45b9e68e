-- DirectoryChooser: a folder path, typed into its field or picked with the folder dialog.
--
--   local DirectoryChooser = require("elements/DirectoryChooser")
--   local location = slot:create(DirectoryChooser)
--   location.props = { [Gui.Props.QethLabel] = "Choose the download folder",
--                      [Gui.Props.QethPlaceholderText] = "/home/me/Content",
--                      [Gui.Props.QethButtonStyle] = "secondary" }
--   location:addListener(Gui.Events.ValueChangeEvent, function() print(location.props:get(Gui.Props.Value)) end)
--
-- `value` is the path as text (none while the field is empty). The field (a TextInput, id
-- "directoryField") shows "qeth.placeholderText" in "qeth.placeholderColor" (the style
-- "DirectoryChooser" sets the colour) while there is no value. The browse button (id
-- "browseButton") gets the style named by "qeth.buttonStyle" and opens the folder dialog titled
-- by "qeth.label", at the shown folder; a picked folder becomes the value, a cancelled dialog
-- changes nothing, a dialog that cannot open says why in an alert. Typing and picking both
-- raise a ValueChangeEvent that passes the chooser. While the user edits the field it keeps
-- what they typed when the value comes back as the same folder in another spelling (a linked
-- Path setting drops a trailing "/" and folds "//"), so the text under the caret is not
-- rewritten; leaving the field or Return shows the value.
local ui = require("util/ui")
local TextInput = require("TextInput")
local dialogs = require("util/dialogs")
local folderDialog = require("util/folderDialog")
local P = Gui.Props

local function textOf(value)
  if value == nil then
    return ""
  end
  return tostring(value)
end


return gui.bindElement("DirectoryChooser", function(p)
  p:extend("container")
  p:useDefaultStyle()
  local input = p.children:create(TextInput)
  input:appendStyle("DirectoryChooserField")
  input.props:set(P.Id, "directoryField")
  local browse = ui.button(p.children, "Browse…", nil, function()
    local shown = textOf(p.props:optGet(P.Value))
    if shown == "" then
      shown = textOf(p.props:optGet(P.QethPlaceholderText))
    end
    local folder, problem = folderDialog.pick(p.props:optGet(P.QethLabel), shown)
    if problem ~= nil then
      dialogs.failure(p, problem, function() end)
    elseif folder ~= nil then
      p.props:set(P.Value, folder)
      p:dispatchEvent(Gui.Events.ValueChangeEvent)
    end
  end, nil, "browseButton")

  local function showPlaceholder()
    input.props
      :set(P.QethPlaceholderText, p.props:optGet(P.QethPlaceholderText) or "")
      :set(P.QethPlaceholderColor, p.props:optGet(P.QethPlaceholderColor))
  end
  local field = input.state.field
  -- `typed` keeps the field's text when the value names the folder it shows.
  local function show(typed)
    local text = textOf(p.props:optGet(P.Value))
    local shown = textOf(input.props:optGet(P.Value))
    if typed and tostring(Path(shown)) == tostring(Path(text)) then
      return
    end
    input.props:set(P.Value, text)
  end
  local function showValue()
    show(field.focused)
  end
  local function showButtonStyle()
    if p.state.buttonStyle ~= nil then
      browse:removeStyle(p.state.buttonStyle)
    end
    local style = p.props:optGet(P.QethButtonStyle)
    if style == "" then
      style = nil
    end
    p.state.buttonStyle = style
    if style ~= nil then
      browse:appendStyle(style)
    end
  end
  -- What the user typed: the field's change passes the TextInput on its way up to the chooser.
  input:addListener(Gui.Events.ValueChangeEvent, function()
    local text = textOf(input.props:optGet(P.Value))
    p.props:set(P.Value, text ~= "" and text or nil)
    return false
  end)
  -- Leaving the field, or Return in it, ends the edit: the field shows the value.
  field:addListener(Gui.Events.ElementStateChangeEvent, function()
    if not field.focused then
      show(false)
    end
    return false
  end)
  input:addListener(Gui.Events.KeyDownEvent, function(ev)
    if ev.keyCode == Gui.KeyCode.kReturn then
      show(false)
    end
    return false
  end)
  p:onPropChanged(P.Value, showValue)
  p:onPropRemoved(P.Value, showValue)
  p:onPropChanged(P.QethPlaceholderText, showPlaceholder)
  p:onPropRemoved(P.QethPlaceholderText, showPlaceholder)
  p:onPropChanged(P.QethPlaceholderColor, showPlaceholder)
  p:onPropRemoved(P.QethPlaceholderColor, showPlaceholder)
  p:onPropChanged(P.QethButtonStyle, showButtonStyle)
  p:onPropRemoved(P.QethButtonStyle, showButtonStyle)
  showPlaceholder()
  showButtonStyle()
end)
