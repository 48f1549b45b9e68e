-- ComboBox: a choice of one value of an enum, by the values' display texts.
--
--   local ComboBox = require("elements/ComboBox")
--   local policy = slot:create(ComboBox)
--   policy.props = { [Gui.Props.QethEditorType] = typeInfo(App.ExistingFilesPolicy).id,
--                    [Gui.Props.QethDefaultValue] = App.ExistingFilesPolicy.kOverwrite }
--   policy:addListener(Gui.Events.ValueChangeEvent, function() print(policy.props:get(Gui.Props.Value)) end)
--
-- "qeth.editorType" names the enum; each of its values is offered by the text of its attribute
-- "value_label" (its name when it has none). The box shows the text of `value`, or of
-- "qeth.defaultValue" while no value is set, or else "qeth.placeholderText" in
-- "qeth.placeholderColor" (the style "ComboBox" sets "-"). A click, or Return or Space while the
-- box has the focus, opens the list of values (id "comboBoxList") below the box with the shown
-- value marked; Up and Down move the mark, Return or a click on a value chooses it, Escape or a
-- click elsewhere closes the list. Choosing sets `value` (the enum value as a number) and raises
-- a ValueChangeEvent from the box.
local StateLook = require("StateLook")
local ui = require("util/ui")
local P = Gui.Props

-- The enum's values as { value, text } in the enum's order; empty without a usable enum.
local function choicesOf(editorType)
  if editorType == nil then
    return {}
  end
  local info = typeInfo(editorType)
  if info == nil or not info.valid then
    return {}
  end
  local choices = {}
  for _, value in ipairs(info.enumValues) do
    local label = info.meta:atValue(value).value_label
    if label == nil or label == "" then
      label = info:getEnumName(value)
    end
    table.insert(choices, { value = value, text = tostring(label), name = info:getEnumName(value) })
  end
  return choices
end

-- The index of `value` among the choices; nil when it is none of them.
local function indexOf(choices, value)
  local number = tonumber(value)
  for i, choice in ipairs(choices) do
    if choice.value == number then
      return i
    end
  end
  return nil
end

-- The value the box stands for: its own, else its default.
local function shownValue(p)
  local value = p.props:optGet(P.Value)
  if value == nil then
    value = p.props:optGet(P.QethDefaultValue)
  end
  return value
end

local function closeList(p)
  local list = p.state.list
  p.state.list = nil
  if list ~= nil and list.valid and list.displayed then
    list.root:removeSelf()
  end
end

local function mark(p, index)
  local items = p.state.items or {}
  if #items == 0 then
    return
  end
  index = math.max(1, math.min(#items, index))
  p.state.marked = index
  for i, item in ipairs(items) do
    item.props:set(P.Selected, i == index)
    StateLook.apply(item, StateLook.words(item))
  end
end

local function choose(p, index)
  local choice = (p.state.choices or {})[index]
  closeList(p)
  if choice == nil then
    return
  end
  if tonumber(p.props:optGet(P.Value)) ~= choice.value then
    p.props:set(P.Value, choice.value)
    p:dispatchEvent(Gui.Events.ValueChangeEvent)
  end
end

local function openList(p)
  closeList(p)
  local choices = choicesOf(p.props:optGet(P.QethEditorType))
  if #choices == 0 then
    return
  end
  local list = p.document:create(Gui.Elements.Container)
  list:appendStyle("ComboBoxList")
  list.props = { [P.Id] = "comboBoxList", [P.TabIndex] = 0, [P.MinWidth] = p:getRect().w }
  local items = {}
  local entries = ui.scrolled(list.children, "ComboBoxEntries", "comboBoxItems")
  for i, choice in ipairs(choices) do
    local item = entries.children:create(Gui.Elements.Container)
    item:appendStyle("ComboBoxItem")
    item.props:set(P.Id, choice.name)
    local text = item.children:create(Gui.Elements.Text)
    text:appendStyle("ComboBoxItemText")
    text.props:set(P.Text, choice.text)
    StateLook.follow(item)
    item:addListener(Gui.Events.MouseClickEvent, function()
      choose(p, i)
      return true
    end)
    items[i] = item
  end
  -- A press inside the list stays there; one elsewhere reaches the modal layer, which closes.
  list:addListener(Gui.Events.MouseDownEvent, function()
    return true
  end)
  list:addListener(Gui.Events.KeyDownEvent, function(ev)
    if ev.keyCode == Gui.KeyCode.kDown then
      mark(p, (p.state.marked or 0) + 1)
    elseif ev.keyCode == Gui.KeyCode.kUp then
      mark(p, (p.state.marked or 1) - 1)
    elseif ev.keyCode == Gui.KeyCode.kReturn then
      choose(p, p.state.marked)
    elseif ev.keyCode == Gui.KeyCode.kEscape then
      closeList(p)
    else
      return false
    end
    return true
  end)
  p.state.list = list
  p.state.choices = choices
  p.state.items = items
  p.state.marked = nil
  p:appendModal(list, Gui.PositioningRule.kBelowOrAbove, true)
  mark(p, indexOf(choices, shownValue(p)) or 1)
  list:focus(p.focusedVisible)
end

return gui.bindElement("ComboBox", function(p)
  p:extend("container")
  p:extend("button")
  p:useDefaultStyle()
  p.props:set(P.TabIndex, 0)
  local text = p.children:create(Gui.Elements.Text)
  text:appendStyle("ComboBoxText")
  text.props:set(P.Id, "comboBoxText")
  local arrow = p.children:create(Gui.Elements.Svg)
  arrow:appendStyle("ComboBoxArrow")

  local function show()
    local choices = choicesOf(p.props:optGet(P.QethEditorType))
    local index = indexOf(choices, shownValue(p))
    if index ~= nil then
      text.props:set(P.Text, choices[index].text):set(P.TextColor, nil)
    else
      text.props
        :set(P.Text, p.props:optGet(P.QethPlaceholderText) or "")
        :set(P.TextColor, p.props:optGet(P.QethPlaceholderColor))
    end
  end
  for _, prop in ipairs({ P.Value, P.QethDefaultValue, P.QethEditorType, P.QethPlaceholderText, P.QethPlaceholderColor }) do
    p:onPropChanged(prop, show)
    p:onPropRemoved(prop, show)
  end
  p:addListener(Gui.Events.MouseClickEvent, function()
    openList(p)
    return true
  end)
  StateLook.follow(p)
  show()
end)
