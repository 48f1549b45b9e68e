-- The product group tree of a partner's catalog: one node per product group below the partner
-- entity, nested by the groups' parent ids and ordered by their sort weights among siblings, and
-- a "Clear" button. The nodes form one flat column in tree order; a node's depth is its
-- "qeth.treeIndent" and shows as that many indent steps. A node with children has a toggle that
-- collapses it ("qeth.collapsed", kept as the collapsed tag on the group's entity), which hides
-- its descendants. A click on a node's name selects or deselects its group (the selected tag on
-- the group's entity, which the controller filters the catalog by); "Clear" deselects all.
local ui = require("util/ui")
local StateLook = require("elements/StateLook")

local P = Gui.Props
local Selected = App.Model.TreeViewNodeSelectedTag
local Collapsed = App.Model.TreeViewNodeCollapsedTag

local GroupTree = {}

-- The node's group record; nil once its entity lost it.
local function groupOf(node)
  return node.entityHandle:get(Cloud.Model.ProductGroup)
end

-- Siblings by sort weight, then by name and id so that the order is stable.
local function before(a, b)
  if a.group.sortWeight ~= b.group.sortWeight then
    return a.group.sortWeight < b.group.sortWeight
  end
  if a.group.name ~= b.group.name then
    return a.group.name < b.group.name
  end
  return a.group.id < b.group.id
end

local function setIndent(node, depth)
  node.props = {[P.QethTreeIndent] = depth}
  local indent = node.state.indent
  while indent.children.size < depth do
    ui.box(indent.children, "groupTreeIndentStep")
  end
  while indent.children.size > depth do
    indent.children.back:removeSelf()
  end
end

-- Puts the nodes in tree order and sets their depth, toggle and display. A group whose parent
-- is not in the tree is a root; groups caught in a parent cycle follow the roots.
local function arrange(tree)
  local items = {}
  local byId = {}
  for node in pairs(tree.children) do
    local group = node.state.entity ~= nil and groupOf(node) or nil
    if group ~= nil then
      local item = {node = node, group = group, children = {}}
      items[#items + 1] = item
      byId[group.id] = item
    end
  end
  local roots = {}
  for _, item in ipairs(items) do
    local parent = item.group.parentId ~= nil and byId[item.group.parentId] or nil
    if parent ~= nil and parent ~= item then
      table.insert(parent.children, item)
    else
      table.insert(roots, item)
    end
  end
  local placed = {}
  local function place(item, depth, hidden)
    if placed[item] then
      return
    end
    placed[item] = true
    local node = item.node
    tree.children:append(node)
    setIndent(node, depth)
    local collapsed = fyrne.storage:has(node.state.entity, Collapsed)
    local toggle = node.state.toggle
    if #item.children > 0 then
      toggle.props = {[P.Id] = string.format("groupToggle-%d", item.group.id), [P.Text] = collapsed and "+" or "-"}
      node.props = {[P.QethCollapsed] = collapsed}
    else
      toggle.props = {[P.Id] = "", [P.Text] = ""}
      node.props:set(P.QethCollapsed, nil)
    end
    ui.setShown(node, not hidden)
    table.sort(item.children, before)
    for _, child in ipairs(item.children) do
      place(child, depth + 1, hidden or collapsed)
    end
  end
  table.sort(roots, before)
  for _, item in ipairs(roots) do
    place(item, 0, false)
  end
  table.sort(items, before)
  for _, item in ipairs(items) do
    place(item, 0, false)
  end
end

local function buildNode(tree, handle)
  local entity = handle.entity
  return tree.children:create(function(node)
    node:extend("container")
    node:appendStyle("groupTreeNode")
    node.state.entity = entity
    node.state.indent = ui.box(node.children, "groupTreeIndent")
    node.state.toggle = ui.text(node.children, "", "groupTreeToggle")
    node.state.toggle.state.toggles = node
    node.state.name = ui.text(node.children, "", "groupTreeName")
    node.props = {[P.Entity] = entity}
    StateLook.follow(node)
    node:attachment(Selected):onChange(function(h)
      node.props = {[P.Selected] = fyrne.storage:has(h.entity, Selected)}
      node:invalidateState()
    end)
    node:attachment(Collapsed):onChange(function()
      tree.state.arrange()
    end)
  end)
end

local function showGroup(node, group)
  node.props = {[P.Id] = string.format("group-%d", group.id)}
  node.state.name.props = {[P.Text] = group.name}
end

local function onClick(tree, target)
  local element = target
  while element.valid and element.parent ~= tree do
    -- A leaf's toggle is an empty place holder: its click selects like the name's.
    if element.state.toggles ~= nil and element.id ~= "" then
      local entity = element.state.toggles.state.entity
      if fyrne.storage:has(entity, Collapsed) then
        fyrne.storage:remove(entity, Collapsed)
      else
        fyrne.storage:assignOrUpdate(entity, Collapsed)
      end
      return true
    end
    element = element.parent
  end
  if not element.valid or element.state.entity == nil then
    return false
  end
  local entity = element.state.entity
  if fyrne.storage:has(entity, Selected) then
    fyrne.storage:remove(entity, Selected)
  else
    fyrne.storage:assignOrUpdate(entity, Selected)
  end
  return true
end

-- Makes the tree with its "Clear" button in `slot`; returns the element to hand to setPartner.
function GroupTree.create(slot)
  local box = ui.box(slot, "groupTreeBox")
  local tree = box.children:create(function(o)
    o:extend("container")
    o:appendStyle("groupTreeColumn")
    o.props = {[P.Id] = "groupTree"}
    local arranging = false
    o.state.arrange = function()
      if not arranging then
        arranging = true
        arrange(o)
        arranging = false
      end
    end
    o:observe(Cloud.Model.ProductGroup, function(handle)
      local node = buildNode(o, handle)
      showGroup(node, handle:get(Cloud.Model.ProductGroup))
      return node
    end, function(handle, node)
      showGroup(node, handle:get(Cloud.Model.ProductGroup))
      o.state.arrange()
    end)
    o:onChildAppended(o.state.arrange)
    o:onChildRemoved(o.state.arrange)
    o:addListener(Gui.Events.MouseClickEvent, function(ev)
      -- `ev.current` is the tree as an element, which the prototype object never equals.
      return onClick(ev.current, ev.target)
    end)
  end)
  ui.button(box.children, "Clear", "secondary", function()
    local partner = tree.state.partner
    if partner ~= nil then
      fyrne.storage:removeFromChildren(partner, Selected)
    end
  end, "groupTreeClear").props = {[P.Id] = "clearGroups"}
  box.state.tree = tree
  return box
end

-- Shows the product groups of the partner entity.
function GroupTree.setPartner(box, partner)
  local tree = box.state.tree
  tree.state.partner = partner
  tree.props = {[P.Entity] = partner}
end

return GroupTree
