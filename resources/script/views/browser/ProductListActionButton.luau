-- ProductListActionButton: the top bar's button for the selected products of the catalog. Its
-- "qeth.selectedItemCount" is the number of selected products, which its caption shows; it is
-- displayed only while that number is above 0. A click opens a menu (id "listActionMenu") with
-- "Download selected" and "Update selected", which raise the selection requests from the button.
local DropDown = require("elements/DropDown")
local StateLook = require("elements/StateLook")
local text = require("util/ProductCardText")
local ui = require("util/ui")

local P = Gui.Props
local Events = App.Events

local ProductListActionButton = {}

local ITEMS = {
  {id = "downloadselected", text = "Download selected", event = Events.DownloadSelectedProductsEvent},
  {id = "updateselected", text = "Update selected", event = Events.UpdateSelectedProductsEvent},
}

ProductListActionButton.type = gui.bindElement("ProductListActionButton", function(p)
  p:extend("container")
  p:extend("button")
  p:appendStyle("Button")
  p:appendStyle("productListActionButton")
  p.props = {[P.Id] = "listActionButton", [P.TabIndex] = 0}
  local caption = ui.text(p.children, "", "ButtonCaption", "listActionLabel")
  local function show()
    local n = p.props:optGet(P.QethSelectedItemCount) or 0
    caption.props = {[P.Text] = text.selectedCount(n)}
    ui.setShown(p, n > 0)
  end
  p:onPropChanged(P.QethSelectedItemCount, show)
  StateLook.follow(p)
  p:addListener(Gui.Events.MouseClickEvent, function()
    DropDown.show({anchor = p, id = "listActionMenu", items = ITEMS, onChoose = function(index)
      -- The menu has closed by now; the request comes from the button.
      p:dispatchEvent(ITEMS[index].event:new())
    end})
    return true
  end)
  show()
end)

-- Shows the number of products of `catalog` that carry the selection tag.
function ProductListActionButton.recount(button, catalog)
  local n = 0
  if catalog ~= nil then
    n = fyrne.storage:count(catalog, App.Model.ProductSelectedTag)
  end
  button.props = {[P.QethSelectedItemCount] = n}
end

return ProductListActionButton
