// Proves that every third-party library of doravin is found, compiles and links, and that each
// answers a small call the way the program relies on. Prints one line per library; exits 1 if
// any check fails. Needs no display, no network and no audio device.
#include <SDL3/SDL.h>
#include <boost/interprocess/shared_memory_object.hpp>
#include <boost/version.hpp>
#include <cairo.h>
#include <curl/curl.h>
#include <fast_float/fast_float.h>
#include <fmt/format.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_OTSVG_H
#include <hb.h>
#include <librsvg/rsvg.h>
#include <miniaudio.h>
#include <nlohmann/json.hpp>
#include <ogg/ogg.h>
#include <opus.h>
#include <opusfile.h>
#include <sndfile.h>
#include <sol/sol.hpp>
#include <spdlog/version.h>
#include <tinyxml2.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisfile.h>
#include <vulkan/vulkan.h>
#include <webp/decode.h>
#include <yoga/Yoga.h>
#include <zip.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize2.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Only report raises this count, and main turns it into the closing line and the exit status, so a
// check that returned without reporting would pass unnoticed.
int failures = 0;

// Prints one padded line and counts a failure without stopping the run, so later checks still
// execute. The name goes through std::string because a string_view need not end in a NUL, which %s
// requires.
void report(std::string_view name, bool ok, const std::string& detail) {
  std::printf("%-5s %-11s %s\n", ok ? "ok" : "FAIL", std::string(name).c_str(), detail.c_str());
  if (!ok) ++failures;
}

// Null counts as no match, since curl's ssl_version can be null in a build without TLS. substr
// clamps to the text's length, so a text shorter than the prefix compares unequal instead of being
// read past its end.
bool starts_with(const char* text, std::string_view prefix) {
  return text != nullptr && std::string_view(text).substr(0, prefix.size()) == prefix;
}

void check_sdl3() {
  const int v = SDL_GetVersion();
  const int major = SDL_VERSIONNUM_MAJOR(v), minor = SDL_VERSIONNUM_MINOR(v);
  // Accepts 3.2 and later within major version 3; 4.0 would fail. SDL_GetVersion answers for the
  // library linked in at run time, not for the headers.
  report("sdl3", major == 3 && minor >= 2,
         fmt::format("{}.{}.{} ({})", major, minor, SDL_VERSIONNUM_MICRO(v), SDL_GetRevision()));
}

void check_curl() {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  const bool tls = (info->features & CURL_VERSION_SSL) != 0 && starts_with(info->ssl_version, "OpenSSL");
  // curl packs its version one byte per part, so 0x075800 is 7.88.0. The detail replaces a null
  // ssl_version, which must not reach fmt as a C string.
  report("curl", tls && info->version_num >= 0x075800,
         fmt::format("{} with {}", info->version, info->ssl_version ? info->ssl_version : "no TLS"));
}

void check_harfbuzz() {
  hb_buffer_t* buffer = hb_buffer_create();
  // The first -1 says the text is NUL-terminated, the last one takes everything from offset 0.
  // Seven ASCII letters become seven code points, hence the expected length; nothing is shaped, so
  // no font is needed.
  hb_buffer_add_utf8(buffer, "doravin", -1, 0, -1);
  const unsigned length = hb_buffer_get_length(buffer);
  hb_buffer_destroy(buffer);
  report("harfbuzz", length == 7 && hb_version_atleast(6, 0, 0), hb_version_string());
}

void check_freetype() {
  FT_Library library = nullptr;
  // FreeType calls return 0 on success. Without a library handle nothing below can run, so the
  // check reports here and leaves.
  if (FT_Init_FreeType(&library) != 0) {
    report("freetype", false, "FT_Init_FreeType failed");
    return;
  }
  FT_Int major = 0, minor = 0, patch = 0;
  FT_Library_Version(library, &major, &minor, &patch);
  // The OT-SVG glyph hooks are how colour SVG glyphs get rendered through librsvg.
  // FreeType accepts the hooks only when all four are set; these do nothing.
  SVG_RendererHooks hooks{};
  hooks.init_svg = [](FT_Pointer*) -> FT_Error { return 0; };
  hooks.free_svg = [](FT_Pointer*) {};
  hooks.render_svg = [](FT_GlyphSlot, FT_Pointer*) -> FT_Error { return 0; };
  hooks.preset_slot = [](FT_GlyphSlot, FT_Bool, FT_Pointer*) -> FT_Error { return 0; };
  // An error here means that FreeType lacks the ot-svg module or refused the hooks. The lambdas
  // capture nothing, so they convert to the plain function pointers the C structure holds.
  const bool svg_hooks = FT_Property_Set(library, "ot-svg", "svg-hooks", &hooks) == 0;
  FT_Done_FreeType(library);
  // The lowest version accepted is 2.12: 2.11 fails on the minor number, while 3.0 passes on the
  // major number alone.
  report("freetype", svg_hooks && (major > 2 || (major == 2 && minor >= 12)),
         fmt::format("{}.{}.{}{}", major, minor, patch, svg_hooks ? ", OT-SVG hooks" : ", no OT-SVG hooks"));
}

void check_boost() {
  // Interprocess is header-only but needs shm_unlink from the C library.
  const bool removed = boost::interprocess::shared_memory_object::remove("doravin-depcheck-absent");
  // remove returns false for a name that does not exist, so false is the good answer. If an object
  // of that name did exist, it would be deleted and this one run would fail. 107400 stands for
  // Boost 1.74.0.
  report("boost", !removed && BOOST_VERSION >= 107400, BOOST_LIB_VERSION);
}

void check_opus() {
  int error = 0;
  OpusEncoder* encoder = opus_encoder_create(48000, 2, OPUS_APPLICATION_AUDIO, &error);
  if (encoder != nullptr) opus_encoder_destroy(encoder);
  const unsigned char not_ogg[] = "this is not an Ogg stream at all, just text....";
  // op_test returns a negative code for data that is not an Ogg Opus stream, so the rejection is
  // what passes.
  const int probe = op_test(nullptr, not_ogg, sizeof not_ogg);
  ogg_sync_state sync;
  // Nothing is fed to the sync state; the pair of calls is there to need libogg's own symbols at
  // link time.
  ogg_sync_init(&sync);
  ogg_sync_clear(&sync);
  report("opus", error == OPUS_OK && probe < 0,
         fmt::format("{}, opusfile rejects non-Ogg ({})", opus_get_version_string(), probe));
}

void check_vorbis() {
  OggVorbis_File file;
  // The folder does not exist, so a working library returns a negative code. As nothing was
  // opened, there is no ov_clear to call.
  const int opened = ov_fopen("/nonexistent/doravin/depcheck.ogg", &file);
  report("vorbis", starts_with(vorbis_version_string(), "Xiph.Org libVorbis") && opened < 0,
         vorbis_version_string());
}

void check_sndfile() {
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
  // sf_format_check judges whether container, sample coding, channel count and rate go together,
  // without opening a file. 24-bit stereo WAV at 48000 Hz must be accepted.
  report("sndfile", sf_format_check(&info) != 0 && starts_with(sf_version_string(), "libsndfile-1."),
         sf_version_string());
}

void check_fast_float() {
  const std::string_view text = "3.25e2";
  double value = 0;
  const auto result = fast_float::from_chars(text.data(), text.data() + text.size(), value);
  // 325 has an exact binary representation, so comparing with == is sound here; a text such as 0.1
  // would not make as plain a test.
  report("fast_float", result.ec == std::errc() && value == 325.0, fmt::format("parsed {} as {}", text, value));
}

void check_zip() {
  // Writes an archive into memory, then opens it again and reads the entry back.
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &error);
  bool ok = memory != nullptr;
  std::string content;
  if (ok) {
    // An opened archive takes over one reference to its source and drops it when closed. The extra
    // reference keeps the written bytes alive for the second opening.
    zip_source_keep(memory);
    zip_t* archive = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
    static const char text[] = "sample pack";
    // The last argument, 0, tells libzip not to free the text. The bytes are read only when the
    // archive is closed, so they must live until then, which static storage ensures. sizeof minus
    // 1 leaves out the NUL, giving 11 bytes.
    zip_source_t* entry = archive ? zip_source_buffer(archive, text, sizeof text - 1, 0) : nullptr;
    // The order matters: the entry must be added before zip_close, and it is zip_close that writes
    // the archive into the memory source. Its result therefore decides whether there is anything
    // to read back.
    ok = entry != nullptr && zip_file_add(archive, "Samples/readme.txt", entry, ZIP_FL_ENC_UTF_8) >= 0 &&
         zip_close(archive) == 0;
    if (ok) {
      // The second archive consumes a reference as well, so another is taken for it; the one freed
      // at the end remains ours.
      zip_source_keep(memory);
      zip_t* reread = zip_open_from_source(memory, ZIP_RDONLY, &error);
      zip_file_t* file = reread ? zip_fopen(reread, "Samples/readme.txt", 0) : nullptr;
      if (file != nullptr) {
        std::array<char, 64> buffer{};
        const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
        // zip_fread returns -1 on error, so only a positive count is converted to a size.
        // Otherwise content stays empty and the final comparison fails.
        if (n > 0) content.assign(buffer.data(), static_cast<size_t>(n));
        zip_fclose(file);
      }
      if (reread != nullptr) zip_discard(reread);
    }
    zip_source_free(memory);
  }
  zip_error_fini(&error);
  report("zip", ok && content == "sample pack", fmt::format("libzip {}, in-memory round trip", zip_libzip_version()));
}

void check_lua_and_sol2() {
  lua_State* state = luaL_newstate();
  luaL_openlibs(state);
  const bool ran = luaL_dostring(state, "return _VERSION") == LUA_OK;
  // The string belongs to the Lua state, so it is copied before lua_close releases it.
  const std::string version = ran ? lua_tostring(state, -1) : "";
  lua_close(state);
  report("lua", version == "Lua 5.4", version);

  sol::state lua;
  lua.open_libraries(sol::lib::base, sol::lib::string);
  lua.set_function("twice", [](int x) { return 2 * x; });
  // Goes through both directions of the binding: Lua computes 3 * 7 = 21, the C++ lambda doubles
  // it, and 42 comes back converted to int.
  const int answer = lua.script("return twice(string.len('abc') * 7)");
  report("sol2", answer == 42, fmt::format("{}, C++ function called from Lua", SOL_VERSION_STRING));
}

void check_rsvg() {
  static const char svg[] =
      "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'>"
      "<rect width='8' height='8' fill='#ff0000'/></svg>";
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg), sizeof svg - 1, &error);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  cairo_t* cr = cairo_create(surface);
  const RsvgRectangle viewport{0, 0, 8, 8};
  // Rendering is skipped when loading failed, so error is still null whenever it is passed to the
  // second call, as GLib requires.
  const bool rendered = handle != nullptr && rsvg_handle_render_document(handle, cr, &viewport, &error);
  // Cairo may hold back drawing, so the surface must be flushed before its memory is read
  // directly.
  cairo_surface_flush(surface);
  std::uint32_t pixel = 0;
  // Reads the pixel at row 4, column 4: four strides down, then 16 bytes at 4 bytes per pixel.
  // ARGB32 is stored in native byte order, so opaque red reads as 0xffff0000 on any machine, and
  // an undrawn surface would give 0.
  std::memcpy(&pixel, cairo_image_surface_get_data(surface) + 4 * cairo_image_surface_get_stride(surface) + 16,
              sizeof pixel);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  if (handle != nullptr) g_object_unref(handle);
  if (error != nullptr) g_error_free(error);
  report("rsvg", rendered && pixel == 0xffff0000u,
         fmt::format("librsvg {} + cairo {}, red square rendered ({:08x})", LIBRSVG_VERSION, cairo_version_string(),
                     pixel));
}

void check_tinyxml2() {
  tinyxml2::XMLDocument document;
  const bool parsed = document.Parse("<theme><colour name='accent' value='12'/></theme>") == tinyxml2::XML_SUCCESS;
  // The chained lookups are reached only after a successful parse, which guarantees that the theme
  // element is there.
  const tinyxml2::XMLElement* colour = parsed ? document.FirstChildElement("theme")->FirstChildElement("colour") : nullptr;
  report("tinyxml2", colour != nullptr && colour->IntAttribute("value") == 12 && TIXML2_MAJOR_VERSION >= 9,
         fmt::format("{}.{}.{}", TIXML2_MAJOR_VERSION, TIXML2_MINOR_VERSION, TIXML2_PATCH_VERSION));
}

void check_json() {
  // The top level has to be an object because BSON can encode nothing else. The values mix an
  // integer, strings, an array and a fraction that binary floating point holds exactly, so
  // equality survives each format.
  const nlohmann::json value = {{"id", 17}, {"name", "Strings"}, {"tags", {"pad", "warm"}}, {"size", 1.5}};
  const bool ok = nlohmann::json::from_cbor(nlohmann::json::to_cbor(value)) == value &&
                  nlohmann::json::from_msgpack(nlohmann::json::to_msgpack(value)) == value &&
                  nlohmann::json::from_bson(nlohmann::json::to_bson(value)) == value &&
                  nlohmann::json::from_ubjson(nlohmann::json::to_ubjson(value)) == value &&
                  nlohmann::json::from_bjdata(nlohmann::json::to_bjdata(value)) == value;
  report("json", ok, fmt::format("{}.{}.{}, CBOR/MessagePack/BSON/UBJSON/BJData round trips",
                                 NLOHMANN_JSON_VERSION_MAJOR, NLOHMANN_JSON_VERSION_MINOR, NLOHMANN_JSON_VERSION_PATCH));
}

void check_miniaudio() {
  // The null back end needs no sound card, so this works on CI too.
  const ma_backend backends[] = {ma_backend_null};
  ma_context context;
  const bool ok = ma_context_init(backends, 1, nullptr, &context) == MA_SUCCESS;
  if (ok) ma_context_uninit(&context);
  // Unlike the minimum versions elsewhere, this is an exact match: moving to another miniaudio
  // release means changing this string too.
  report("miniaudio", ok && std::string_view(ma_version_string()) == "0.11.25",
         fmt::format("{}, null back end", ma_version_string()));
}

void check_stb() {
  const std::array<unsigned char, 12> pixels{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  std::vector<unsigned char> png;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(context);
        // Appends rather than assigns, so the result is right however many pieces the writer
        // delivers.
        out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
      },
      &png, 2, 2, 3, pixels.data(), 6);
  int w = 0, h = 0, channels = 0;
  // The final 3 asks for RGB output whatever the file holds. PNG is lossless, so the 2 by 2 image
  // must return as the same 12 bytes.
  stbi_uc* decoded = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &channels, 3);
  const bool same = decoded != nullptr && w == 2 && h == 2 && std::memcmp(decoded, pixels.data(), pixels.size()) == 0;
  std::array<unsigned char, 4 * 4 * 3> larger{};
  const bool resized = decoded != nullptr &&
                       stbir_resize_uint8_linear(decoded, 2, 2, 0, larger.data(), 4, 4, 0, STBIR_RGB) != nullptr;
  stbi_image_free(decoded);
  report("stb", same && resized, "PNG write/read and stb_image_resize2");
}

void check_webp() {
  const int version = WebPGetDecoderVersion();
  // One byte per part again: 0x010204 is 1.2.4.
  report("webp", version >= 0x010204, fmt::format("decoder {}.{}.{}", version >> 16, (version >> 8) & 0xFF, version & 0xFF));
}

void check_yoga() {
  YGNodeRef row = YGNodeNew();
  YGNodeStyleSetFlexDirection(row, YGFlexDirectionRow);
  YGNodeStyleSetWidth(row, 300);
  YGNodeStyleSetHeight(row, 40);
  YGNodeRef fixed = YGNodeNew();
  YGNodeStyleSetWidth(fixed, 100);
  YGNodeRef grow = YGNodeNew();
  YGNodeStyleSetFlexGrow(grow, 1);
  YGNodeInsertChild(row, fixed, 0);
  YGNodeInsertChild(row, grow, 1);
  YGNodeCalculateLayout(row, YGUndefined, YGUndefined, YGDirectionLTR);
  // The fixed child takes 100 of the row's 300, so the growing one starts at 100 and gets the
  // remaining 200. Both values are read before the tree is freed.
  const float left = YGNodeLayoutGetLeft(grow), width = YGNodeLayoutGetWidth(grow);
  // Frees the two children along with the row, so they must not be freed separately.
  YGNodeFreeRecursive(row);
  report("yoga", left == 100.0f && width == 200.0f, fmt::format("flex row laid out: grow child at {} width {}", left, width));
}

void check_vulkan() {
  std::uint32_t version = 0;
  // This query needs neither an instance nor a GPU, so it tests the loader alone.
  const bool ok = vkEnumerateInstanceVersion(&version) == VK_SUCCESS && version >= VK_API_VERSION_1_3;
  report("vulkan", ok, fmt::format("loader {}.{}.{}", VK_API_VERSION_MAJOR(version), VK_API_VERSION_MINOR(version),
                                   VK_API_VERSION_PATCH(version)));
}

}  // namespace

// The checks share nothing but the failure count, so their order affects only the order of the
// printed lines.
int main() {
  check_sdl3();
  check_curl();
  check_harfbuzz();
  check_freetype();
  check_boost();
  check_opus();
  check_vorbis();
  check_sndfile();
  check_fast_float();
  check_zip();
  check_lua_and_sol2();
  check_rsvg();
  check_tinyxml2();
  check_json();
  check_miniaudio();
  check_stb();
  check_webp();
  check_yoga();
  check_vulkan();
  // These versions are header macros, fixed at compile time. FMT_VERSION 90100 is 9.1.0.
  report("fmt/spdlog", FMT_VERSION >= 90100 && SPDLOG_VER_MAJOR == 1 && SPDLOG_VER_MINOR >= 10,
         fmt::format("fmt {}, spdlog {}.{}.{}", FMT_VERSION, SPDLOG_VER_MAJOR, SPDLOG_VER_MINOR, SPDLOG_VER_PATCH));
  std::printf("%s\n", failures == 0 ? "all dependencies found and working" : "some dependencies failed");
  return failures == 0 ? 0 : 1;
}
