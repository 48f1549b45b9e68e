#include "fyrne/gfx/detail/FontFallback.h"

#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fyrne/DenseMap.h"
#include "fyrne/detail/LeakSanitizer.h"
#include "fyrne/gfx/detail/FontEntry.h"

namespace fyrne::gfx::detail {

namespace {

// The installed fonts in the order they match a family, weight and slant.
struct SortedFonts {
  std::string family;
  int weight = 0;
  bool italic = false;
  FcFontSet* set = nullptr;
};

std::vector<std::uint8_t> readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool boolOf(FcPattern* pattern, const char* object, bool otherwise) {
  FcBool value = FcFalse;
  return FcPatternGetBool(pattern, object, 0, &value) == FcResultMatch ? value != FcFalse : otherwise;
}

}  // namespace

struct FontFallback::Pimpl {
  explicit Pimpl(RenderBackend& owner) : backend(owner) {}
  ~Pimpl() { clear(); }

  void clear() {
    for (SortedFonts& sorted : sortings) {
      FcFontSetDestroy(sorted.set);
    }
    sortings.clear();
    chosen = {};
    // The atlases give their textures back to the back end, which is still there.
    loaded.clear();
    if (config != nullptr) {
      FcConfigDestroy(config);
      config = nullptr;
    }
    configFailed = false;
  }

  FcConfig* fontConfig() {
    if (config == nullptr && !configFailed) {
      // The configuration lives as long as the back end (clear destroys it), and what fontconfig
      // reads from its configuration files holds blocks the leak checker cannot trace from it
      // (fontconfig reaches some of its records by offsets): a leak check while a back end lives
      // (libFuzzer's after an input) would report them. Only this call is left out; the sortings
      // and the patterns made later stay checked.
      const fyrne::detail::LeakCheckPause lastingConfiguration;
      config = FcInitLoadConfigAndFonts();
      configFailed = config == nullptr;
    }
    return config;
  }

  // The index of the sorting for a font's family, weight and slant, made on first use; -1
  // without fontconfig.
  int sortingFor(const FontEntry& font, int weight, bool italic) {
    for (std::size_t i = 0; i < sortings.size(); ++i) {
      if (sortings[i].family == font.familyName() && sortings[i].weight == weight && sortings[i].italic == italic) {
        return static_cast<int>(i);
      }
    }
    FcConfig* fc = fontConfig();
    if (fc == nullptr) {
      return -1;
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(font.familyName().c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(fc, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Untrimmed: a colour font may add no coverage to the fonts before it and still be wanted.
    FcFontSet* set = FcFontSort(fc, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    if (set == nullptr) {
      set = FcFontSetCreate();
    }
    sortings.push_back({font.familyName(), weight, italic, set});
    return static_cast<int>(sortings.size() - 1);
  }

  // The font of a file and face, loaded on first use; null when it does not load.
  FontEntry* load(const char* path, int index) {
    auto [it, added] = loaded.try_emplace({path, index});
    if (added) {
      auto entry = std::make_unique<FontEntry>(backend);
      const std::vector<std::uint8_t> bytes = readFile(path);
      if (entry->load(bytes, index)) {
        it->second = std::move(entry);
      }
    }
    return it->second.get();
  }

  FontEntry* find(const FontEntry& font, char32_t codePoint, int weight, bool italic, bool preferColour) {
    const int sorting = sortingFor(font, weight, italic);
    if (sorting < 0) {
      return nullptr;
    }
    const std::uint64_t key = static_cast<std::uint64_t>(sorting) << 33U | std::uint64_t{preferColour} << 32U |
                              static_cast<std::uint64_t>(codePoint);
    if (auto it = chosen.find(key); it != chosen.end()) {
      return it->second;
    }
    FcFontSet* set = sortings[static_cast<std::size_t>(sorting)].set;
    FontEntry* found = nullptr;
    for (int pass = preferColour ? 0 : 1; pass < 2 && found == nullptr; ++pass) {
      for (int i = 0; i < set->nfont && found == nullptr; ++i) {
        FcPattern* candidate = set->fonts[i];
        FcCharSet* charset = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        // Bitmap fonts of fixed sizes would draw blurred or blocky; colour bitmap fonts count as
        // scalable.
        if (!boolOf(candidate, FC_SCALABLE, true) || (pass == 0 && !boolOf(candidate, FC_COLOR, false)) ||
            FcPatternGetCharSet(candidate, FC_CHARSET, 0, &charset) != FcResultMatch ||
            FcCharSetHasChar(charset, codePoint) == FcFalse ||
            FcPatternGetString(candidate, FC_FILE, 0, &file) != FcResultMatch) {
          continue;
        }
        if (FcPatternGetInteger(candidate, FC_INDEX, 0, &index) != FcResultMatch) {
          index = 0;
        }
        found = load(reinterpret_cast<const char*>(file), index);
      }
    }
    chosen.try_emplace(key, found);
    return found;
  }

  RenderBackend& backend;
  FcConfig* config = nullptr;
  bool configFailed = false;
  std::vector<SortedFonts> sortings;
  DenseMap<std::uint64_t, FontEntry*> chosen;
  std::map<std::pair<std::string, int>, std::unique_ptr<FontEntry>> loaded;
};

FontFallback::FontFallback(RenderBackend& backend) : m_pimpl(std::make_unique<Pimpl>(backend)) {}

FontFallback::~FontFallback() = default;

FontEntry* FontFallback::find(const FontEntry& font, char32_t codePoint, int weight, bool italic, bool preferColour) {
  return m_pimpl->find(font, codePoint, weight, italic, preferColour);
}

void FontFallback::upload() {
  for (const auto& [file, entry] : m_pimpl->loaded) {
    if (entry != nullptr) {
      (void)entry->cache().upload();
    }
  }
}

void FontFallback::clear() { m_pimpl->clear(); }

std::size_t FontFallback::fontCount() const noexcept {
  std::size_t count = 0;
  for (const auto& [file, entry] : m_pimpl->loaded) {
    count += entry != nullptr ? 1U : 0U;
  }
  return count;
}

}  // namespace fyrne::gfx::detail
