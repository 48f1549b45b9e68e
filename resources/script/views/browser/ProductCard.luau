-- ProductCard: one product of the product list, a card in the grid layout or a row in the list
-- layout (the same children, restyled by `ProductCard.setLayout`). Its "entity" is the product
-- variant's entity; attachments keep the texts in step with the entity's records, so a tag that
-- the catalog adds or removes shows at once. The action area (views/browser/ProductCardActions)
-- follows the same records, and Ctrl+click selects or deselects the card's product (the grid
-- listens for the clicks: `ProductCard.onGridClick`).
-- The grid displays only the cards of the rows in view, and a catalog may hold thousands of
-- products: the card itself keeps its id, sort position and selection, while its parts (picture,
-- texts, buttons), with the subscriptions to the records only they show, are built at the first
-- frame after the grid displays it and let go a while after the grid hides it. The grid shows and
-- hides cards in its layout pass, where no element may be made, so both wait for the card's next
-- animation step.
local actions = require("views/browser/ProductCardActions")
local TaskRow = require("views/tasks/TaskRow")
local TaskText = require("views/tasks/TaskText")
local products = require("util/products")
local text = require("util/ProductCardText")

local P = Gui.Props
local E = Gui.Elements
local M = App.Model

local ProductCard = {}

-- The styles restyled by layout: each element has the base style and the base style with the
-- layout's suffix (".grid" or ".list").
local STYLES = {"productCard", "productCardPicture", "productCardInfo", "productCardTitle", "productCardName",
  "productCardVersionLine", "productCardProblem", "productCardProblemText", "productCardBrand", "productCardVersion",
  "productCardSize", "productCardDate", "productCardState", "productCardActions"}

-- The order of the info part's children in each layout: on a card the state line comes last; in
-- a row the state column stands next to the name, so that a row with no state gives its room to
-- the name while the other columns keep their places. In a row each column's text is as wide as
-- it is, and the room after it (shown only in a row) fills the column's width; the last room
-- fills what the row's buttons leave of their column.
local INFO_ORDER = {
  [".grid"] = {"productCardTitle", "productCardBrand", "productCardVersion", "productCardSize", "productCardDate",
    "productCardState", "productCardBrandRoom", "productCardVersionRoom", "productCardSizeRoom", "productCardDateRoom",
    "productCardActionsRoom"},
  [".list"] = {"productCardTitle", "productCardState", "productCardBrand", "productCardBrandRoom", "productCardVersion",
    "productCardVersionRoom", "productCardSize", "productCardSizeRoom", "productCardDate", "productCardDateRoom",
    "productCardActionsRoom"},
}

local function suffixOf(layout)
  if layout == App.ProductListLayout.kList then
    return ".list"
  end
  return ".grid"
end

-- Seconds a hidden card keeps its parts, so that scrolling back and forth does not rebuild them.
local RELEASE_DELAY = 1
-- At most this many hidden cards keep their parts meanwhile, the ones hidden last: beyond it the
-- card hidden first lets go at its next step, so a fast scroll does not keep every row it passed.
local MAX_KEPT = 32

-- Puts the info part's children in the order of the layout with `suffix`.
local function orderInfo(parts, suffix)
  local info = parts.productCardInfo
  if info == nil then
    return
  end
  for _, name in ipairs(INFO_ORDER[suffix]) do
    info.children:append(parts[name])
  end
end

local function restyle(card, suffix)
  local state = card.state
  if state.suffix == suffix then
    return
  end
  for _, name in ipairs(STYLES) do
    local element = state.parts[name]
    if element ~= nil then
      if state.suffix ~= nil then
        element:removeStyle(name .. state.suffix)
      end
      element:appendStyle(name .. suffix)
    end
  end
  orderInfo(state.parts, suffix)
  state.suffix = suffix
end

-- Called with no arguments whenever a card's product is selected or deselected; the list view
-- sets it to recount its selection.
ProductCard.onSelectionChanged = nil

-- In the list layout a row gives its name the room first: while the name would get less than
-- its minimum width, the other columns give way in this order, but the column of the sort key,
-- which gives way last. The state column never gives way: every row shows its state. A version
-- that gives way shows under the name instead, so that every row keeps its version. The columns
-- stand at the same places in every row whose name has room; a longer name takes the rooms after
-- the texts of its row, which give way long before the name does, so that it is cut only when no
-- column of its row holds more than its text.
local GIVE_WAY = {
  {"productCardDate", "productRowDateWidth"},
  {"productCardBrand", "productRowBrandWidth"},
  {"productCardSize", "productRowSizeWidth"},
  {"productCardVersion", "productRowVersionWidth"},
}

-- The column that shows each sort key; the name has none (it never gives way).
local SORT_COLUMNS = {
  {App.ProductListSortBy.kReleaseDate, "productCardDate"},
  {App.ProductListSortBy.kFileSize, "productCardSize"},
  {App.ProductListSortBy.kBrand, "productCardBrand"},
}

local function globalNumber(name)
  return tonumber(GlobalRef(name).value) or 0
end

-- GIVE_WAY with the column of `sortBy` (an `App.ProductListSortBy` value or nil) moved last.
local function giveWayOrder(sortBy)
  local last = nil
  for _, entry in ipairs(SORT_COLUMNS) do
    if entry[1] == sortBy then
      last = entry[2]
    end
  end
  local order = {}
  local sortColumn = nil
  for _, column in ipairs(GIVE_WAY) do
    if column[1] == last then
      sortColumn = column
    else
      table.insert(order, column)
    end
  end
  if sortColumn ~= nil then
    table.insert(order, sortColumn)
  end
  return order
end

-- Gives the room after a column's text the rest of the column's width.
local function fillRoom(state, style, width)
  width = math.max(width, 0)
  if state.roomWidths[style] ~= width then
    state.roomWidths[style] = width
    state.parts[style].props = {[P.Width] = width}
  end
end

-- Shows each column that has something to show (`state.wanted[style] ~= false`) and, in a row,
-- room for it beside the name. A row keeps a column's room whether it has a text or not, and
-- counts the state column's room whether it has a state or not, so that every row shows the same
-- columns where the others do; a row with no state gives the state column's room to the name.
-- `wanted`, `shown` and `roomWidths` exist while the parts are built.
local function fitRow(card)
  local state = card.state
  local parts = state.parts
  if parts.productCardInfo == nil then
    return
  end
  local isRow = state.suffix == ".list"
  local function wanted(style)
    return isRow or state.wanted[style] ~= false
  end
  local function display(style, shown)
    if state.shown[style] ~= shown then
      state.shown[style] = shown
      parts[style].props = {[P.Display] = shown and Gui.Display.kFlex or Gui.Display.kNone}
    end
  end
  local order = giveWayOrder(state.sortBy)
  local gap = globalNumber("spaceLarge")
  -- The room of the columns beside the buttons' column as wide as in every row (or as wide as
  -- the buttons of this row, where a link to the store widens it).
  local actionsRoom = globalNumber("productRowActionsWidth")
  local buttons = isRow and parts.productCardActions:getRect().w or 0
  local room = isRow and parts.productCardInfo:getRect().w + buttons - math.max(actionsRoom, buttons) or 0
  local need = globalNumber("productRowNameMinWidth") + globalNumber("productRowStateWidth") + gap
  display("productCardState", state.wanted.productCardState ~= false)
  for _, column in ipairs(order) do
    if wanted(column[1]) then
      need = need + globalNumber(column[2]) + gap
    end
  end
  for _, column in ipairs(order) do
    local style = column[1]
    local shown = wanted(style)
    if shown and isRow and need > room then
      shown = false
      need = need - globalNumber(column[2]) - gap
    end
    display(style, shown)
  end
  display("productCardVersionLine", isRow and not state.shown.productCardVersion and state.hasVersion == true)
  for _, column in ipairs(GIVE_WAY) do
    local style = column[1]
    local shown = isRow and state.shown[style] == true
    display(style .. "Room", shown)
    if shown then
      fillRoom(state, style .. "Room", globalNumber(column[2]) - parts[style]:getRect().w)
    end
  end
  display("productCardActionsRoom", isRow)
  if isRow then
    fillRoom(state, "productCardActionsRoom", actionsRoom - buttons)
  end
end

local function showPicture(card, address)
  local state = card.state
  if state.image == nil or address == state.address then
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

local function isBuilt(card)
  return card.state.parts.productCardInfo ~= nil
end

-- The product record of a built card; nil while the card is not built or has none.
local function builtRecord(card, handle)
  if not isBuilt(card) then
    return nil
  end
  return handle:get(M.ProductVariant)
end

local function isDisplayed(card)
  return card.props:optGet(P.Display) ~= Gui.Display.kNone
end

-- The entity whose records tell the product's state (its installation, task and tags): the
-- user's own entity of the variant, which a partner's card stands for as well, so that every tab
-- shows what "My Products" shows; the card's entity when the user has none.
local function stateEntityOf(entity)
  return products.ownEntityOf(entity) or entity
end

-- The handle of the state entity as the info part's attachments last reported it; the card's
-- handle while they have not.
local function stateHandle(card)
  local state = card.state
  local own = state.own
  if own ~= nil and state.handle ~= nil and own.entity == stateEntityOf(state.handle.entity) then
    return own
  end
  return state.handle
end

-- The state's text: on a card the state line, the phase of a running task standing beside the
-- buttons; in a row the phase of a running task, else the state line, in the state column, so
-- that the action area needs room for its buttons only.
local function showStateText(card)
  local state = card.state
  local parts = state.parts
  if parts.productCardState == nil or state.buttons == nil or state.handle == nil then
    return
  end
  local phase = actions.phaseText(stateHandle(card):get(M.ProductTask))
  local isRow = state.suffix == ".list"
  local line = state.stateLine or ""
  if isRow and phase ~= nil then
    line = phase
  end
  parts.productCardState.props = {[P.Text] = line}
  state.buttons.phase.props = {[P.Display] = (phase ~= nil and not isRow) and Gui.Display.kFlex or Gui.Display.kNone}
  state.wanted.productCardState = line ~= ""
  fitRow(card)
end

-- Gives the card the styles of the layout (an `App.ProductListLayout` value) and, in a row, the
-- columns that fit beside the name, the one of `sortBy` (an `App.ProductListSortBy` value) kept
-- longest.
function ProductCard.setLayout(card, layout, sortBy)
  card.state.sortBy = sortBy
  restyle(card, suffixOf(layout))
  showStateText(card)
  fitRow(card)
end

-- The installed version's record: while an update is prepared or runs, the one it replaces (the
-- product's record then describes the version being installed), as the tags take it.
local function installedRecord(handle)
  local plan = handle:get(M.ProductInstallData)
  if plan ~= nil and plan.previousLocalProductVariant ~= nil and not handle:has(M.ProductTaskCompletedTag) then
    return plan.previousLocalProductVariant
  end
  return handle:get(M.LocalProductVariant)
end

-- What stopped the product's failed task, in the short form of what its row in the task side bar
-- says: under the name in a row, over the foot of the picture on a card; hidden while no task
-- failed.
local function showProblem(card, own)
  local line = ""
  local task = own:get(M.ProductTask)
  local problem = own:get(M.ProductTaskError)
  if task ~= nil and problem ~= nil and tonumber(task.phase) == tonumber(App.ProductTaskPhase.kError) then
    line = TaskText.cause(problem, task)
  end
  local parts = card.state.parts
  parts.productCardProblemText.props = {[P.Text] = line}
  parts.productCardProblem.props = {[P.Display] = line ~= "" and Gui.Display.kFlex or Gui.Display.kNone}
end

-- Version and state depend on several records: both are worked out from the entities as they are.
local function showState(card)
  local state = card.state
  local handle = state.handle
  local record = handle ~= nil and builtRecord(card, handle) or nil
  if record == nil then
    return
  end
  local own = stateHandle(card)
  local parts = state.parts
  local hasUpdate = own:has(M.ProductUpdateAvailableTag)
  local offered = own:get(M.AvailableVariantVersion)
  local version = text.version(record, installedRecord(own), offered, hasUpdate)
  setText(parts.productCardVersion, version)
  setText(parts.productCardVersionLine, version)
  state.hasVersion = version ~= ""
  state.stateLine = text.state(own:has(M.ProductInstalledTag), hasUpdate, offered ~= nil, own:has(M.ProductFolderMissingTag))
  actions.show(state.buttons, own, handle)
  showStateText(card)
  showProblem(card, own)
end

local function showActions(card)
  local handle = card.state.handle
  if isBuilt(card) and handle ~= nil and handle:has(M.ProductVariant) then
    local own = stateHandle(card)
    actions.show(card.state.buttons, own, handle)
    showStateText(card)
    showProblem(card, own)
  end
end

-- Fills the built parts from the product's records.
local function showRecords(card, handle)
  local record = builtRecord(card, handle)
  if record == nil then
    return
  end
  local parts = card.state.parts
  setText(parts.productCardName, text.name(record))
  setText(parts.productCardBrand, text.brand(record))
  setText(parts.productCardSize, text.size(record))
  setText(parts.productCardDate, text.date(record.earliestReleaseDate))
  showPicture(card, record.thumbnailUrl)
  showState(card)
end

-- The info part: a container that follows the records only the parts show, so that those
-- subscriptions go with the parts. Its "entity" is the card's state entity (stateEntityOf); its
-- parent is the card.
local InfoPart = gui.bindElement("ProductCardInfo", function(p)
  p:extend("container")
  local function follow(show)
    return function(handle)
      local card = p.parent
      if card ~= nil and card.valid then
        card.state.own = handle
        show(card)
      end
    end
  end
  p:attachment(M.LocalProductVariant):onChange(follow(showState))
  p:attachment(M.ProductInstallData):onChange(follow(showState))
  p:attachment(M.ProductTaskCompletedTag):onChange(follow(showState))
  p:attachment(M.AvailableVariantVersion):onChange(follow(showState))
  p:attachment(M.ProductInstalledTag):onChange(follow(showState))
  p:attachment(M.ProductUpdateAvailableTag):onChange(follow(showState))
  p:attachment(M.ProductFolderMissingTag):onChange(follow(showState))
  p:attachment(M.ProductTask):onChange(follow(showActions))
  p:attachment(M.ProductTaskError):onChange(follow(showActions))
  p:attachment(M.ProductPartnerUrl):onChange(follow(showActions))
end)

-- Builds the card's parts, styled for its layout and filled from its records.
local function buildParts(p)
  local state = p.state
  local parts = state.parts
  state.wanted = {}
  state.shown = {}
  state.roomWidths = {}
  -- A child with the id and the style "productCard{role}".
  local function part(slot, kind, id, role)
    local element = slot:create(kind)
    local style = "productCard" .. role
    element:appendStyle(style)
    if state.suffix ~= nil then
      element:appendStyle(style .. state.suffix)
    end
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

  local info = part(p.children, InfoPart, "productInfo", "Info")
  local entity = p.props:optGet(P.Entity)
  info.props = {[P.Entity] = entity ~= nil and entity ~= 0 and stateEntityOf(entity) or 0}
  -- The name with the problem of a failed task: in a row both share the name's column, and so
  -- does the version when its own column gives way.
  local title = part(info.children, E.Container, "productTitle", "Title")
  part(title.children, E.Text, "productName", "Name")
  part(title.children, E.Text, "productVersionLine", "VersionLine").props = {[P.Display] = Gui.Display.kNone}
  local problem = part(title.children, E.Container, "productProblemBox", "Problem")
  part(problem.children, E.Text, "productProblem", "ProblemText")
  problem.props = {[P.Display] = Gui.Display.kNone}
  -- A click brings the task's row, with the whole text, into view in the task side bar.
  problem:addListener(Gui.Events.MouseClickEvent, function()
    local variantId = state.handle ~= nil and state.handle:get(M.ProductVariant.variantId) or nil
    if variantId ~= nil then
      TaskRow.bringIntoView(p.document, variantId)
    end
    return true
  end)
  -- A row fits its columns again when a text or the buttons change their width.
  local function refit()
    fitRow(p)
    return false
  end
  for _, role in ipairs({"Brand", "Version", "Size", "Date"}) do
    part(info.children, E.Text, "product" .. role, role):addListener(Gui.Events.ElementResizeEvent, refit)
  end
  part(info.children, E.Text, "productState", "State")
  -- The rooms have no look of their own and show only in a row.
  for _, role in ipairs({"Brand", "Version", "Size", "Date", "Actions"}) do
    local room = info.children:create(E.Container)
    room:appendStyle("productRowRoom")
    room.props = {[P.Display] = Gui.Display.kNone}
    parts["productCard" .. role .. "Room"] = room
  end
  if state.suffix ~= nil then
    orderInfo(parts, state.suffix)
  end
  local actionArea = part(p.children, E.Container, "productActions", "Actions")
  state.buttons = actions.build(actionArea.children, picture.children)
  state.image = image
  info:addListener(Gui.Events.ElementResizeEvent, refit)
  actionArea:addListener(Gui.Events.ElementResizeEvent, refit)
  if state.handle ~= nil then
    showRecords(p, state.handle)
  end
  fitRow(p)
end

local function releaseParts(p)
  local state = p.state
  p.children:clear()
  state.parts = {productCard = p}
  state.buttons = nil
  state.own = nil
  state.image = nil
  state.address = nil
  state.wanted = nil
  state.shown = nil
  state.roomWidths = nil
  state.stateLine = nil
  state.hasVersion = nil
end

-- Builds or lets go of the parts as the card's display says, at the card's animation step.
local function syncParts(p)
  if not p.valid then
    return
  end
  local displayed = isDisplayed(p)
  if displayed and not isBuilt(p) then
    buildParts(p)
  elseif not displayed and isBuilt(p) then
    releaseParts(p)
  end
end

-- The hidden cards that wait to let go of their parts, hidden first first; an entry may have
-- been shown again, let go or removed since.
local kept = {}

-- Notes a card that was just hidden and hurries the one hidden first once too many wait.
local function keep(card)
  table.insert(kept, card)
  while #kept > MAX_KEPT do
    local first = table.remove(kept, 1)
    if first.valid and isBuilt(first) and not isDisplayed(first) then
      first.props:sequence("productCardParts"):delay(0):call(syncParts)
    end
  end
end

-- Ctrl+click selects or deselects the product of the clicked card; clicks on the cards' buttons
-- stay there. The grid listens for all its cards (`ev.current`), so a card holds no listener.
function ProductCard.onGridClick(ev)
  if not ev.mods.ctrl then
    return false
  end
  local grid = ev.current
  local card = ev.target
  while card.valid and card.parent ~= grid do
    card = card.parent
  end
  if not card.valid then
    return false
  end
  local entity = card.props:optGet(P.Entity)
  if entity ~= nil and entity ~= 0 then
    actions.toggleSelected(entity)
  end
  return true
end

ProductCard.type = gui.bindElement("ProductCard", function(p)
  p:extend("container")
  p:appendStyle("productCard")
  local state = p.state
  state.parts = {productCard = p}

  p:onPropChanged(P.Display, function()
    if isDisplayed(p) ~= isBuilt(p) then
      local hidden = isBuilt(p)
      p.props:sequence("productCardParts"):delay(hidden and RELEASE_DELAY or 0):call(syncParts)
      if hidden then
        keep(p)
      end
    end
  end)

  -- The card itself follows only what it shows while its parts are let go.
  local variant = p:attachment(M.ProductVariant)
  local position = p:attachment(Common.Model.SortPosition)
  local selected = p:attachment(M.ProductSelectedTag)

  variant:onChange(function(handle)
    local variantId = handle:get(M.ProductVariant.variantId)
    if variantId == nil then
      return
    end
    -- Kept for building the parts when the card is displayed.
    state.handle = handle
    local info = state.parts.productCardInfo
    if info ~= nil then
      info.props = {[P.Entity] = stateEntityOf(handle.entity)}
    end
    p.props = {[P.Id] = "product-" .. tostring(variantId)}
    showRecords(p, handle)
  end)
  -- The list counts the selection only when a card's selection actually changed.
  selected:onChange(function(handle)
    local isSelected = handle:has(M.ProductSelectedTag)
    local was = state.selected or false
    state.selected = isSelected
    showActions(p)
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
  -- The grid orders its children by "qeth.sortPosition".
  position:onChange(function(handle)
    p.props = {[P.QethSortPosition] = handle:get(Common.Model.SortPosition.index) or 0}
  end)
end)

return ProductCard
