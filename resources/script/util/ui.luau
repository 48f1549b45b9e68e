-- Small builders the views share: styled boxes and texts, buttons with a click handler, showing
-- and hiding. Looks come from the styles named here, never from the scripts.
local Button = require("elements/Button")
local IconButton = require("elements/IconButton")
local Spinner = require("elements/Spinner")
local ProductCardText = require("util/ProductCardText")

local P = Gui.Props
local E = Gui.Elements

local ui = {}

-- Gives the element the style (a name or a list of names) and the id, when given.
local function styled(element, style, id)
  if type(style) == "table" then
    for _, name in ipairs(style) do
      element:appendStyle(name)
    end
  elseif style ~= nil then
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

-- A scroll box in `slot` around a box with the style `style`; returns that box, which takes the
-- scrolled children. A pop-up holds its entries in one, so that a pop-up limited to the room the
-- window has scrolls them.
function ui.scrolled(slot, style, id)
  local scroller = slot:create(E.Scrollbox)
  scroller:appendStyle("popupScroller")
  return ui.box(scroller.children, style, id)
end

-- The text with its middle replaced by "…" so that it has at most `limit` characters; a path so
-- shortened keeps its start and its end (the product's own folder) in view.
function ui.shortenMiddle(text, limit)
  local length = utf8.len(text)
  if length == nil or length <= limit then
    return text
  end
  local head = (limit - 1) // 2
  local tail = limit - 1 - head
  return string.sub(text, 1, utf8.offset(text, head + 1) - 1) .. "…" .. string.sub(text, utf8.offset(text, length - tail + 1))
end

-- A text in `slot`.
function ui.text(slot, text, style, id)
  local element = styled(slot:create(E.Text), style, id)
  element.props = {[P.Text] = text}
  return element
end

local function onClick(button, handler)
  button:addListener(Gui.Events.MouseClickEvent, function()
    handler()
    return true
  end)
  return button
end

-- A button in `slot` with the caption; `handler()` runs on a click and on Return or Space while
-- it has the focus. `variant` is nil (primary), "secondary" or "danger"; `style` adds a style
-- and `id` gives the id. Every text button of the interface is made here.
function ui.button(slot, caption, variant, handler, style, id)
  local button = styled(slot:create(Button), variant)
  styled(button, style, id)
  button.props = {[P.Text] = caption}
  return onClick(button, handler)
end

-- Gives the element the focus without showing it (as a view that opens does for Return). The
-- first Tab while the element keeps that focus shows it there instead of moving on, so that the
-- keyboard starts at this element rather than at the one after it.
function ui.focusQuietly(element)
  if element.state.quietFocus == nil then
    element:addListener(Gui.Events.KeyDownEvent, function(ev)
      if ev.keyCode ~= Gui.KeyCode.kTab or not element.state.quietFocus then
        return false
      end
      element.state.quietFocus = false
      if not element.focused or element.focusedVisible then
        return false
      end
      element:focus(true)
      return true
    end)
  end
  element.state.quietFocus = true
  element:focus(false)
end

-- A square button in `slot` showing the svg icon at `icon`.
function ui.iconButton(slot, id, icon, handler)
  local button = slot:create(IconButton)
  button.props = {[P.Id] = id, [P.Path] = Path(icon)}
  return onClick(button, handler)
end

-- A turning spinner in `slot`.
function ui.spinner(slot)
  return slot:create(Spinner)
end

-- Fills the element with the colour of the style global `name`; the element keeps the reference,
-- so it follows the global.
function ui.fill(element, name)
  element.props = {[P.FillColor] = GlobalRef(name)}
end

-- Makes the element being created a full view: a container with the id, the style "view" and
-- the background colour.
function ui.view(p, id)
  p:extend("container")
  p.props = {[P.Id] = id}
  p:appendStyle("view")
  ui.fill(p, "background")
end

-- The style global `name` as a number (a size or a time); 0 when it holds none.
function ui.number(name)
  return tonumber(GlobalRef(name).value) or 0
end

function ui.setShown(element, shown)
  element.props = {[P.Display] = shown and Gui.Display.kFlex or Gui.Display.kNone}
end

-- Shows the picture at `address` in the image element when the address may be loaded (https
-- only) and hides the element otherwise; whether it shows.
function ui.showPicture(image, address)
  local loadable = ProductCardText.isLoadable(address)
  if loadable then
    image.props = {[P.Path] = Path(address)}
  end
  ui.setShown(image, loadable)
  return loadable
end

return ui
