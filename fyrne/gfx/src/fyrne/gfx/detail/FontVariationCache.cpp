/*
 * Opens one font from memory and hands out versions of it by size, scale and axis values, each
 * built on first request and kept under its key. load copies the bytes, opens a FreeType face on
 * them, wraps that in a HarfBuzz face and records the family name and covered code points.
 * variation builds new entries from the shared HarfBuzz face, and upload passes their atlas
 * changes on. clear tears everything down in order of dependence and has to run before a second
 * load.
 */
#include "fyrne/gfx/detail/FontVariationCache.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>

#include <limits>

#include "fyrne/Assert.h"
#include "fyrne/Hash.h"
#include "fyrne/gfx/RenderBackend.h"
#include "fyrne/gfx/detail/SvgGlyphHooks.h"

namespace fyrne::gfx::detail {

std::uint64_t FontVariationKeyHash::operator()(const FontVariationKey& key) const noexcept {
  // + 0.0F turns -0.0 into 0.0.
  std::uint64_t hash = fnv1a64Value(key.size + 0.0F);
  hash = fnv1a64Value(key.scale + 0.0F, hash);
  // An unset value hashes as -1, so a key with slnt at -1 and one without slnt hash alike; key
  // equality has to tell them apart.
  hash = fnv1a64Value(key.namedInstance ? static_cast<std::int64_t>(*key.namedInstance) : std::int64_t{-1}, hash);
  for (const auto* axis : {&key.ital, &key.opsz, &key.slnt, &key.wdth, &key.wght}) {
    hash = fnv1a64Value(axis->has_value() ? static_cast<std::int64_t>(**axis) : std::int64_t{-1}, hash);
  }
  return hash;
}

namespace {

// A name table entry in the default language, at most 63 bytes of UTF-8.
std::string readName(hb_face_t* face, hb_ot_name_id_t id) {
  char buffer[64] = {};
  // In: the buffer size with room for the terminator. Out: the bytes written without it, 0 for a
  // missing name, which then reads as an empty string.
  unsigned size = sizeof(buffer);
  hb_ot_name_get_utf8(face, id, HB_LANGUAGE_INVALID, &size, buffer);
  return std::string(buffer, size);
}

// True when every document of the face's "SVG " table lies inside the table. FreeType 2.12
// hands the SVG hooks a document as its index gives it, without checking it against the table.
bool svgDocumentsInBounds(FT_Face face) {
  const FT_ULong tag = FT_MAKE_TAG('S', 'V', 'G', ' ');
  // A length of 0 makes the first call report the table's full size, which the second call then
  // reads.
  FT_ULong size = 0;
  if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &size) != 0) {
    return true;  // no such table
  }
  std::vector<FT_Byte> table(size);
  if (FT_Load_Sfnt_Table(face, tag, 0, table.data(), &size) != 0) {
    return false;
  }
  // Reads a big-endian number, so bytes 1 and 2 give 258. It does no bounds check itself: each
  // size test below must stay ahead of the reads it covers.
  const auto read = [&](std::size_t at, int bytes) {
    unsigned long long value = 0;
    for (int i = 0; i < bytes; ++i) {
      value = value << 8 | table[at + static_cast<std::size_t>(i)];
    }
    return value;
  };
  // Header: version (2), document list offset (4), reserved (4).
  if (size < 10) {
    return false;
  }
  const unsigned long long list = read(2, 4);
  if (list + 2 > size) {
    return false;
  }
  // The list: entry count (2), then entries of first glyph (2), last glyph (2), document
  // offset from the list (4) and length (4).
  const unsigned long long count = read(static_cast<std::size_t>(list), 2);
  // With the list at 10 and two entries, the table needs 10 + 2 + 24 = 36 bytes. The sums are 64
  // bits wide, so 32-bit offsets and lengths from the font cannot wrap them.
  if (list + 2 + count * 12 > size) {
    return false;
  }
  for (unsigned long long i = 0; i < count; ++i) {
    const auto entry = static_cast<std::size_t>(list + 2 + i * 12);
    const unsigned long long offset = read(entry + 4, 4);
    const unsigned long long length = read(entry + 8, 4);
    if (list + offset + length > size) {
      return false;
    }
  }
  return true;
}

}  // namespace

FontVariationCache::FontVariationCache(RenderBackend& backend) : m_backend(backend) {}

FontVariationCache::~FontVariationCache() { clear(); }

Result<Nothing> FontVariationCache::load(std::span<const std::uint8_t> data, int faceIndex) {
  FYRNE_ASSERT(m_hbFace == nullptr, "m_hbFace == nullptr");
  if (data.empty()) {
    return Error("Font data is empty");
  }
  // The size is cast to FT_Long below, which has only 32 bits on some platforms.
  if (data.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return Error("Font data is too large");
  }
  clear();
  // FreeType reads from this buffer without copying it, so it must not change or move while a face
  // is open.
  m_data.assign(data.begin(), data.end());
  FT_Face face = nullptr;
  const FT_Error error = FT_New_Memory_Face(m_backend.fontLibrary(), m_data.data(),
                                            static_cast<FT_Long>(m_data.size()), faceIndex, &face);
  if (error != 0) {
    // Empty data is how variation recognises that no font is loaded, so each failure from here on
    // clears it again.
    m_data.clear();
    if (const char* text = FT_Error_String(error); text != nullptr) {
      return Error("Failed to create font face: {}", text);
    }
    return Error("Failed to create font face, error code {}", error);
  }
  if ((face->face_flags & FT_FACE_FLAG_SVG) != 0 && !svgDocumentsInBounds(face)) {
    FT_Done_Face(face);
    m_data.clear();
    return Error("Failed to create font face: {}", "SVG document outside its table");
  }
  // The HarfBuzz face takes its own reference to the FreeType face; ours remains and is released
  // separately.
  hb_face_t* hbFace = hb_ft_face_create_referenced(face);
  if (hbFace == nullptr || hbFace == hb_face_get_empty()) {
    FT_Done_Face(face);
    m_data.clear();
    return Error("Failed to create hb_face");
  }
  m_familyName = readName(hbFace, HB_OT_NAME_ID_FONT_FAMILY);
  m_codePoints = hb_set_create();
  hb_face_collect_unicodes(hbFace, m_codePoints);
  for (char32_t c = 0; c < m_latin1.size(); ++c) {
    m_latin1[c] = hb_set_has(m_codePoints, c) != 0;
  }
  // Stored last, so a failed load leaves both faces null and load can be called again.
  m_hbFace = hbFace;
  m_ftFace = face;
  return {};
}

std::vector<std::string> FontVariationCache::namedInstanceNames() const {
  std::vector<std::string> names;
  if (m_hbFace == nullptr) {
    return names;
  }
  const unsigned count = hb_ot_var_get_named_instance_count(m_hbFace);
  names.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    // Position i is the index that a key's namedInstance selects, so the order must be kept.
    names.push_back(readName(m_hbFace, hb_ot_var_named_instance_get_subfamily_name_id(m_hbFace, i)));
  }
  return names;
}

Result<FontVariation*> FontVariationCache::variation(const FontVariationKey& key) {
  if (m_data.empty()) {
    return Error("Font data is empty");
  }
  if (auto it = m_variations.find(key); it != m_variations.end()) {
    return it->second.get();
  }
  auto created = std::make_unique<FontVariation>(m_backend);
  // A failed variation is not stored, so the next request for the same key tries again.
  if (auto initialised = created->init(m_hbFace, key); !initialised) {
    return initialised.error();
  }
  // The glyphs are rendered by HarfBuzz's own face, so the hooks go on the library that owns it.
  if (FT_Face face = created->ftFace(); m_svgHooks && (face->face_flags & FT_FACE_FLAG_SVG) != 0) {
    installSvgGlyphHooks(face->glyph->library);
  }
  FontVariation* result = created.get();
  m_variations.insert_or_assign(key, std::move(created));
  return result;
}

bool FontVariationCache::hasCodePoint(char32_t codePoint) const noexcept {
  if (codePoint < m_latin1.size()) {
    return m_latin1[codePoint];
  }
  // Without a loaded font the set is null and the Latin-1 bits are cleared, so both paths answer
  // false.
  return m_codePoints != nullptr && hb_set_has(m_codePoints, codePoint) != 0;
}

void FontVariationCache::clear() {
  // Variations go first: each holds a reference to the HarfBuzz face, which would otherwise
  // outlive the font bytes. Pointers handed out by variation end here.
  m_variations = {};
  if (m_codePoints != nullptr) {
    hb_set_destroy(m_codePoints);
    m_codePoints = nullptr;
  }
  m_latin1.reset();
  // The FreeType face reads from the data, so it goes with it (and the HarfBuzz face over it).
  if (m_hbFace != nullptr) {
    hb_face_destroy(m_hbFace);
    m_hbFace = nullptr;
  }
  if (m_ftFace != nullptr) {
    FT_Done_Face(m_ftFace);
    m_ftFace = nullptr;
  }
  m_data.clear();
}

Result<Nothing> FontVariationCache::upload() {
  Result<Nothing> result;
  for (auto& [key, variation] : m_variations) {
    if (auto uploaded = variation->atlas().upload(); !uploaded) {
      // The loop goes on after a failure so the remaining atlases still get their upload; the
      // caller sees the last error.
      result = uploaded;
    }
  }
  return result;
}

}  // namespace fyrne::gfx::detail
