-- ProductCard: one product of the product list, a card in the grid layout or a row in the list
-- layout (the same children, restyled by `ProductCard.setLayout`). Its "entity" is the product
-- variant's entity; attachments keep the texts in step with the entity's records, so a tag that
-- the catalog adds or removes shows at once. Building one makes its elements and attachments
-- only: the texts are filled when the attachments first report, at the card's state pass. The
-- action area (views/browser/ProductCardActions) follows the same records, and Ctrl+click
-- selects or deselects the card's product.
local actions = require("views/browser/ProductCardActions")
local text = require("views/browser/ProductCardText")

local P = Gui.Props
local E = Gui.Elements
local M = App.Model

local ProductCard = {}

-- The styles restyled by layout: each element has the base style and the base style with the
-- layout's suffix (".grid" or ".list").
local STYLES = {"productCard", "productCardPicture", "productCardInfo", "productCardName", "productCardBrand",
  "productCardVersion", "productCardSize", "productCardDate", "productCardState", "productCardActions"}

local function suffixOf(layout)
  if layout == App.ProductListLayout.kList then
    return ".list"
  end
  return ".grid"
end

local function restyle(card, suffix)
  local state = card.state
  if state.suffix == suffix then
    return
  end
  for _, name in ipairs(STYLES) do
    local element = state.parts[name]
    if state.suffix ~= nil then
      element:removeStyle(name .. state.suffix)
    end
    element:appendStyle(name .. suffix)
  end
  state.suffix = suffix
end

-- Called with no arguments whenever a card's product is selected or deselected; the list view
-- sets it to recount its selection.
ProductCard.onSelectionChanged = nil

-- In the list layout a row gives its name the room first: while the name would get less than
-- its minimum width, the other columns give way in this order.
local GIVE_WAY = {
  {"productCardDate", "productRowDateWidth"},
  {"productCardBrand", "productRowBrandWidth"},
  {"productCardSize", "productRowSizeWidth"},
  {"productCardVersion", "productRowVersionWidth"},
  {"productCardState", "productRowStateWidth"},
}

local function globalNumber(name)
  return tonumber(GlobalRef(name).value) or 0
end

-- Shows each column that has something to show (`state.wanted[style] ~= false`) and, in a row,
-- room for it beside the name.
local function fitRow(card)
  local state = card.state
  local parts = state.parts
  local isRow = state.suffix == ".list"
  local gap = globalNumber("spaceLarge")
  local room = isRow and parts.productCardInfo:getRect().w or 0
  local need = globalNumber("productRowNameMinWidth")
  for _, column in ipairs(GIVE_WAY) do
    if state.wanted[column[1]] ~= false then
      need = need + globalNumber(column[2]) + gap
    end
  end
  for _, column in ipairs(GIVE_WAY) do
    local style = column[1]
    local shown = state.wanted[style] ~= false
    if shown and isRow and need > room then
      shown = false
      need = need - globalNumber(column[2]) - gap
    end
    if state.shown[style] ~= shown then
      state.shown[style] = shown
      parts[style].props = {[P.Display] = shown and Gui.Display.kFlex or Gui.Display.kNone}
    end
  end
end

-- Gives the card the styles of the layout (an `App.ProductListLayout` value).
function ProductCard.setLayout(card, layout)
  restyle(card, suffixOf(layout))
  fitRow(card)
end

local function showPicture(card, address)
  local state = card.state
  if address == state.address then
    return
  end
  state.address = address
  local image = state.image
  if text.isLoadable(address) then
    image.props = {[P.Opacity] = 0, [P.Path] = Path(address), [P.Display] = Gui.Display.kFlex}
  else
    -- Anything but https is never requested: the placeholder fill of the area shows instead.
    image.props = {[P.Display] = Gui.Display.kNone}
    image.props:remove(P.Path)
  end
end

local function setText(element, value)
  element.props = {[P.Text] = value}
end

ProductCard.type = gui.bindElement("ProductCard", function(p)
  p:extend("container")
  p:appendStyle("productCard")
  local parts = {productCard = p}
  -- A child with the id and the style "productCard{role}".
  local function part(slot, kind, id, role)
    local element = slot:create(kind)
    local style = "productCard" .. role
    element:appendStyle(style)
    element.props = {[P.Id] = id}
    parts[style] = element
    return element
  end

  local picture = part(p.children, E.Container, "productPicture", "Picture")
  picture.props = {[P.FillColor] = GlobalRef("productPicturePlaceholder")}
  local image = picture.children:create(E.Img)
  image:appendStyle("productCardImage")
  image.props = {[P.Display] = Gui.Display.kNone}
  image:addListener(Gui.Events.ResourceLoadedEvent, function()
    image.props:sequence("fadeIn")
      :animate(P.Opacity, 1, tonumber(GlobalRef("productPictureFadeTime").value) or 0.2, Gui.Tween.kLin)
    return false
  end)

  local info = part(p.children, E.Container, "productInfo", "Info")
  local name = part(info.children, E.Text, "productName", "Name")
  local brand = part(info.children, E.Text, "productBrand", "Brand")
  local version = part(info.children, E.Text, "productVersion", "Version")
  local size = part(info.children, E.Text, "productSize", "Size")
  local date = part(info.children, E.Text, "productDate", "Date")
  local stateLine = part(info.children, E.Text, "productState", "State")
  local actionArea = part(p.children, E.Container, "productActions", "Actions")
  local buttons = actions.build(actionArea.children, picture.children)

  p.state.parts = parts
  p.state.image = image
  p.state.wanted = {}
  p.state.shown = {}
  info:addListener(Gui.Events.ElementResizeEvent, function()
    fitRow(p)
    return false
  end)

  local variant = p:attachment(M.ProductVariant)
  local installed = p:attachment(M.LocalProductVariant)
  local available = p:attachment(M.AvailableVariantVersion)
  local installedTag = p:attachment(M.ProductInstalledTag)
  local updateTag = p:attachment(M.ProductUpdateAvailableTag)
  local position = p:attachment(Common.Model.SortPosition)
  local task = p:attachment(M.ProductTask)
  local partnerUrl = p:attachment(M.ProductPartnerUrl)
  local selected = p:attachment(M.ProductSelectedTag)

  -- Version and state depend on several records: both are worked out from the entity as it is.
  local function showState(handle)
    local record = handle:get(M.ProductVariant)
    if record == nil then
      return
    end
    local hasUpdate = handle:has(M.ProductUpdateAvailableTag)
    local offered = handle:get(M.AvailableVariantVersion)
    setText(version, text.version(record, handle:get(M.LocalProductVariant), offered, hasUpdate))
    local line = text.state(handle:has(M.ProductInstalledTag), hasUpdate, offered ~= nil)
    stateLine.props = {[P.Text] = line}
    p.state.wanted.productCardState = line ~= ""
    fitRow(p)
    actions.show(buttons, handle)
  end

  local function showActions(handle)
    if handle:has(M.ProductVariant) then
      actions.show(buttons, handle)
    end
  end

  variant:onChange(function(handle)
    local record = handle:get(M.ProductVariant)
    if record == nil then
      return
    end
    p.props = {[P.Id] = "product-" .. tostring(record.variantId)}
    setText(name, text.name(record))
    setText(brand, text.brand(record))
    setText(size, text.size(record))
    setText(date, text.date(record.earliestReleaseDate))
    showPicture(p, record.thumbnailUrl)
    showState(handle)
  end)
  installed:onChange(showState)
  available:onChange(showState)
  installedTag:onChange(showState)
  updateTag:onChange(showState)
  task:onChange(showActions)
  partnerUrl:onChange(showActions)
  -- The list counts the selection only when a card's selection actually changed.
  selected:onChange(function(handle)
    local isSelected = handle:has(M.ProductSelectedTag)
    local was = p.state.selected or false
    p.state.selected = isSelected
    showActions(handle)
    if isSelected ~= was then
      if isSelected then
        p:appendStyle("productCardSelected")
      else
        p:removeStyle("productCardSelected")
      end
    end
    if isSelected ~= was and ProductCard.onSelectionChanged ~= nil then
      ProductCard.onSelectionChanged()
    end
  end)
  -- Ctrl+click selects or deselects the card's product; clicks on the card's buttons stay there.
  p:addListener(Gui.Events.MouseClickEvent, function(ev)
    if not ev.mods.ctrl then
      return false
    end
    local entity = p.props:optGet(P.Entity)
    if entity ~= nil and entity ~= 0 then
      actions.toggleSelected(entity)
    end
    return true
  end)
  -- The grid orders its children by "qeth.sortPosition".
  position:onChange(function(handle)
    local record = handle:get(Common.Model.SortPosition)
    p.props = {[P.QethSortPosition] = record ~= nil and record.index or 0}
  end)
end)

return ProductCard
