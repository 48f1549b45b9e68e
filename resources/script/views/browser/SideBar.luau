-- The product browser's side bar. For the user's own catalog it holds the availability entries
-- (a radio group linked to the catalog's availability filter; "Available Update" carries the
-- number of products with an update), for a partner's catalog the partner's product group tree.
-- `SideBar.setCatalog` switches between the two; they never show together.
local dataRoot = require("util/dataRoot")
local ui = require("util/ui")
local StateLook = require("elements/StateLook")
local GroupTree = require("views/browser/GroupTree")

local P = Gui.Props
local A = App.AvailabilityFilter

local SideBar = {}

-- The entries in their order: the element id is the filter's number.
local kEntries = {
  {id = "0", value = A.kAll, text = "All"},
  {id = "1", value = A.kInstalled, text = "Downloaded"},
  {id = "2", value = A.kAvailable, text = "Available for Download", onlineOnly = true},
  {id = "3", value = A.kUpdateAvailable, text = "Available Update", onlineOnly = true},
}

-- The availability entries of the own catalog (the data root).
local function buildAvailability(slot)
  local root = dataRoot.entity()
  fyrne.storage:getOrAssign(root, App.Model.ProductListViewState)
  local entries = {}
  local group = slot:create(function(o)
    o:extend("container")
    o:extend("qeth.radioGroup")
    o:appendStyle("sideBarEntries")
    o.props = {[P.Id] = "availabilityFilter", [P.Entity] = root}
    o:link(App.Model.ProductListViewState.availability, o, P.Value)
    for _, entry in ipairs(kEntries) do
      local element = ui.box(o.children, "sideBarEntry", entry.id)
      ui.text(element.children, entry.text, "sideBarEntryText")
      element.state.entry = entry
      StateLook.follow(element)
      entries[#entries + 1] = element
    end
    -- Entries that need the service are disabled while the application is not online.
    dataRoot.follow(o, App.Model.AppState, function(handle)
      local online = handle:get(App.Model.AppState.status) == App.AppStatus.kOnline
      for _, element in ipairs(entries) do
        if element.state.entry.onlineOnly then
          element.props = {[P.Disabled] = not online}
          element:invalidateState()
        end
      end
    end)
    o:addListener(Gui.Events.MouseClickEvent, function(ev)
      local element = ev.target
      while element.valid and element.parent ~= ev.current do
        element = element.parent
      end
      if not element.valid or element.state.entry == nil then
        return false
      end
      if not element.disabled then
        fyrne.storage:set(root, App.Model.ProductListViewState.availability, element.state.entry.value)
      end
      return true
    end)
  end)

  -- The badge counts the own products that carry the update tag; a hidden observer element
  -- hears them come and go.
  local badge = ui.text(entries[4].children, "", "sideBarBadge", "updateBadge")
  local function count()
    local n = fyrne.storage:count(root, App.Model.ProductUpdateAvailableTag)
    badge.props = {[P.Text] = string.format("%d", n)}
    ui.setShown(badge, n > 0)
  end
  local counter = slot:create(function(o)
    o:extend("container")
    o:observe(App.Model.ProductUpdateAvailableTag, function()
      return o.children:create(Gui.Elements.Container)
    end, nil)
    o:onChildAppended(count)
    o:onChildRemoved(count)
  end)
  counter.props = {[P.Entity] = root}
  ui.setShown(counter, false)
  group.state.counter = counter
  count()

  return group
end

SideBar.type = gui.bindElement("SideBar", function(p)
  p:extend("container")
  p:useDefaultStyle()
  p.props = {[P.Id] = "sideBar"}
  ui.setShown(p, false)
end)

-- Shows the side bar of the catalog: the availability entries for the data root, the group tree
-- for a partner entity.
function SideBar.setCatalog(bar, catalog)
  local state = bar.state
  local own = catalog == dataRoot.entity()
  if own then
    if state.tree ~= nil then
      state.tree:removeSelf()
      state.tree = nil
    end
    if state.availability == nil then
      state.availability = buildAvailability(bar.children)
    end
  else
    if state.availability ~= nil then
      -- The badge's counter goes with the entries.
      state.availability.state.counter:removeSelf()
      state.availability:removeSelf()
      state.availability = nil
    end
    if state.tree == nil then
      state.tree = GroupTree.create(bar.children)
    end
    GroupTree.setPartner(state.tree, catalog)
  end
  ui.setShown(bar, true)
end

return SideBar
