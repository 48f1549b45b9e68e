-- The columns the asset table knows: the field each shows (its full name, as the asset list's
-- view state names it), the header label, the width globals and how a row's cell shows the
-- value. Columns whose minimum and maximum width are the same global are fixed: no sizer.
local ProductCardText = require("util/ProductCardText")

local M = App.Model
local A = Audio.Model

local assetColumns = {}

-- The field `field` of the entity's `owner` record; nil when the entity has no such record.
function assetColumns.read(entity, owner, field)
  if entity == nil or not fyrne.storage:has(entity, owner) then
    return nil
  end
  return fyrne.storage:get(entity, owner[field])
end

local function fieldNameOf(owner, field)
  return typeInfo(owner).fullName .. "." .. field
end

local function text(value)
  if value == nil then
    return ""
  end
  return tostring(value)
end

local function size(value)
  if value == nil then
    return ""
  end
  return ProductCardText.byteSize(value)
end

local function number(value)
  if value == nil then
    return ""
  end
  return string.format("%d", value)
end

-- Seconds as "m:ss".
local function duration(value)
  if value == nil then
    return ""
  end
  local seconds = math.floor(value + 0.5)
  return string.format("%d:%02d", seconds // 60, seconds % 60)
end

-- kind "text" shows `format(value)`, "waveform" the asset's waveform. `width` is the global of a
-- fixed width, `minWidth` and `initialWidth` those of a resizable column.
local function column(owner, field, label, kind, format, widths)
  return {
    owner = owner,
    field = field,
    fieldName = fieldNameOf(owner, field),
    label = label,
    kind = kind,
    format = format,
    fixedWidth = widths.fixed,
    minWidth = widths.min,
    initialWidth = widths.initial,
  }
end

local kText = {min = "assetColumnMinWidth", initial = "assetColumnTextWidth"}

assetColumns.list = {
  column(M.ProductAudioAsset, "fileName", "File", "text", text,
    {min = "assetColumnFileMinWidth", initial = "assetColumnFileWidth"}),
  column(M.ProductAudioAsset, "previewFileId", "Preview", "waveform", nil,
    {min = "assetColumnPreviewMinWidth", initial = "assetColumnPreviewWidth"}),
  column(M.ProductAudioAsset, "uncompressedSize", "Size", "text", size, {fixed = "assetColumnSizeWidth"}),
  column(A.AudioFileMetaData, "category", "Cat", "text", text, kText),
  column(A.AudioFileMetaData, "subCategory", "SubCat", "text", text, kText),
  column(A.AudioFileMetaData, "name", "Name", "text", text, kText),
  column(A.AudioFileMetaData, "description", "Description", "text", text, kText),
  column(A.AudioFileMetaData, "library", "Library", "text", text, kText),
  column(A.AudioFileMetaData, "vendor", "Vendor", "text", text, kText),
  column(A.AudioFileMetaData, "comment", "Comment", "text", text, kText),
  column(A.AudioFileDetails, "sampleRate", "SR", "text", number, {fixed = "assetColumnSrWidth"}),
  column(A.AudioFileDetails, "bitDepth", "Bit", "text", number, {fixed = "assetColumnBitWidth"}),
  column(A.AudioFileDetails, "channelCount", "Ch", "text", number, {fixed = "assetColumnChWidth"}),
  column(A.AudioFileDetails, "durationSeconds", "Dur", "text", duration,
    {min = "assetColumnMinWidth", initial = "assetColumnDurWidth"}),
}

local byFieldName = {}
for _, known in ipairs(assetColumns.list) do
  byFieldName[known.fieldName] = known
end

-- The known column of a field's full name; nil for a field the table does not know.
function assetColumns.find(fieldName)
  return byFieldName[fieldName]
end

-- The known columns that the view state's entries offer (available), in list order, each
-- with the entry's `show`: {column, show}.
function assetColumns.offered(entries)
  local result = {}
  for _, entry in ipairs(entries or {}) do
    local known = byFieldName[entry.fieldName]
    if known ~= nil and entry.isAvailable then
      table.insert(result, {column = known, show = entry.show})
    end
  end
  return result
end

-- The known columns that the view state's entries show, in list order.
function assetColumns.shown(entries)
  local result = {}
  for _, offered in ipairs(assetColumns.offered(entries)) do
    if offered.show then
      table.insert(result, offered.column)
    end
  end
  return result
end

-- The id of the column's header cell, which the row cells of the column share.
function assetColumns.cellId(known)
  return "assetHeader." .. known.label
end

-- The text a row's cell shows for the asset entity; "" when the entity lacks the value.
function assetColumns.cellText(known, entity)
  return known.format(assetColumns.read(entity, known.owner, known.field))
end

return assetColumns
