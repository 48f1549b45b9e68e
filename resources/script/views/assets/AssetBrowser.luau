-- The asset browser: the main view's second sub-view.
local AssetBrowser = {}

AssetBrowser.type = gui.bindElement("AssetBrowser", function(p)
  p:extend("container")
  p:useDefaultStyle()
  p.props = {[Gui.Props.Id] = "assetBrowser"}
end)

return AssetBrowser
