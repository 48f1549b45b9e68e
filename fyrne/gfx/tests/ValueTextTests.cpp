#include "fyrne/gfx/ValueText.h"

#include <fmt/format.h>

#include <gtest/gtest.h>
#include <locale.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <variant>

#include <unistd.h>

#include "fyrne/gfx/Vector2Format.h"

namespace fyrne::gfx {
namespace {

using Color = Color4<float>;

// Colour texts: hexadecimal bytes after "#" or "0x" are divided by 255, channel values are
// taken as they are. A successful case is written back in the comma form.
TEST(ValueTextTest, ColorTexts) {
  struct Case {
    const char* text;
    std::optional<Color> expected;
    const char* written = nullptr;
  };
  const Case cases[] = {
      {"#ff8000", Color{1, 128 / 255.0f, 0, 1}, "1,0.5019608,0,1"},
      {"#41C0FA00", Color{0x41 / 255.0f, 0xC0 / 255.0f, 0xFA / 255.0f, 0}},
      {"#0f0f0f", Color{15 / 255.0f, 15 / 255.0f, 15 / 255.0f, 1}},
      {"#ff00ff8", Color{1, 0, 1, 8 / 255.0f}},
      {"#ff 00 ff", Color{1, 0, 1, 1}},  // white space before each number is skipped
      {"#fff", std::nullopt},
      {"#ff", std::nullopt},
      {"#", std::nullopt},
      {"", std::nullopt},
      {"#gg0000", std::nullopt},  // a text starting with "#" is read in no other form
      {"1,0,0", Color{1, 0, 0, 1}, "1,0,0,1"},
      {"0.5,0.25,1,0.5", Color{0.5f, 0.25f, 1, 0.5f}, "0.5,0.25,1,0.5"},
      {"2,-1,0", Color{2, -1, 0, 1}, "2,-1,0,1"},
      {" 1, 0.5 ,0", std::nullopt},  // a blank before a comma ends the scan
      {"1e-5,+.5,3.,1", Color{1e-5f, 0.5f, 3, 1}, "1e-05,0.5,3,1"},
      {"1,1,1,1 and more", Color{1, 1, 1, 1}},
      {"0x11223344", Color{17 / 255.0f, 34 / 255.0f, 51 / 255.0f, 68 / 255.0f}},
      {"0x112233", Color{17 / 255.0f, 34 / 255.0f, 51 / 255.0f, 1}},
      {"0x1122", std::nullopt},  // shorter than 8 characters: not tried as hexadecimal
      {"0X11223344", std::nullopt},
      {"0.5,0.5", std::nullopt},
      {" #ff0000", std::nullopt},
      {"red", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<Color> parsed = parseColor(c.text);
    EXPECT_EQ(parsed, c.expected);
    if (parsed && c.written != nullptr) {
      EXPECT_EQ(toString(*parsed), c.written);
      EXPECT_EQ(parseColor(c.written), parsed);
    }
  }
}

// Vectors and rectangles: exactly the required numbers separated by commas; blanks only before
// a number; text after the last number ignored; integer patterns take no fraction.
TEST(ValueTextTest, VectorAndRectTexts) {
  using Value = std::variant<Vector2<float>, Vector2<int>, Rect<float>, Rect<int>>;
  struct Case {
    const char* text;
    Value kind;  // selects the parser; its value is ignored
    std::optional<Value> expected;
    const char* written = nullptr;
  };
  const Vector2<float> vec2f;
  const Vector2<int> vec2i;
  const Rect<float> rectf;
  const Rect<int> recti;
  const Case cases[] = {
      {"1.5, 2", vec2f, Vector2<float>{1.5f, 2}, "1.5,2"},
      {"1.5 ,2", vec2f, std::nullopt},
      {"3,4,5", vec2f, Vector2<float>{3, 4}, "3,4"},
      {"\t-0.25,\n1e3", vec2f, Vector2<float>{-0.25f, 1000}, "-0.25,1000"},
      {"0x10,2", vec2f, Vector2<float>{16, 2}},  // hexadecimal floating point, as %f reads it
      {"1,", vec2f, std::nullopt},
      {"1.5,2", vec2i, std::nullopt},
      {"1,-2", vec2i, Vector2<int>{1, -2}, "1,-2"},
      {"+7, 8x", vec2i, Vector2<int>{7, 8}, "7,8"},
      {"2147483647,-2147483648", vec2i, Vector2<int>{2147483647, -2147483647 - 1}, "2147483647,-2147483648"},
      {"2147483648,0", vec2i, std::nullopt},  // beyond the range: the conversion fails
      {"1,2,3", recti, std::nullopt},
      {"1,2,3,4", recti, Rect<int>{{1, 2}, {3, 4}}, "1,2,3,4"},
      {"1,2,-3,-4", recti, Rect<int>{{1, 2}, {-3, -4}}, "1,2,-3,-4"},
      {"0.5,1,2.25,3", rectf, Rect<float>{{0.5f, 1}, {2.25f, 3}}, "0.5,1,2.25,3"},
      {"0.5,1,2.25", rectf, std::nullopt},
      {"", rectf, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<Value> parsed = std::visit(
        [&](const auto& kind) -> std::optional<Value> {
          using T = std::decay_t<decltype(kind)>;
          std::optional<T> value;
          if constexpr (std::is_same_v<T, Vector2<float>>) {
            value = parseVector2F(c.text);
          } else if constexpr (std::is_same_v<T, Vector2<int>>) {
            value = parseVector2I(c.text);
          } else if constexpr (std::is_same_v<T, Rect<float>>) {
            value = parseRectF(c.text);
          } else {
            value = parseRectI(c.text);
          }
          if (!value) {
            return std::nullopt;
          }
          return Value(*value);
        },
        c.kind);
    EXPECT_EQ(parsed, c.expected);
    if (parsed && c.written != nullptr) {
      EXPECT_EQ(std::visit([](const auto& value) { return toString(value); }, *parsed), c.written);
    }
  }
}

// Integer vectors in messages: "(x, y)", padded and aligned as one text.
TEST(ValueTextTest, IntegerVectorsFormatAsOneText) {
  EXPECT_EQ(fmt::format("{}", Vector2<int>{3, -4}), "(3, -4)");
  EXPECT_EQ(fmt::format("{:>10}", Vector2<int>{3, -4}), "   (3, -4)");
  EXPECT_EQ(fmt::format("{:*<9}", Vector2<int>{0, 0}), "(0, 0)***");
}

// Floats are written as the shortest text that reads back to the same float.
TEST(ValueTextTest, FloatsWriteTheShortestTextThatReadsBack) {
  const float values[] = {1e-5f, 0.1f, 1.0f / 3, 16777216.0f, -0.0f, 3.4028235e38f,
                          std::numeric_limits<float>::denorm_min()};
  for (float value : values) {
    const std::string text = *toString(Vector2<float>{value, -value});
    SCOPED_TRACE(text);
    const std::optional<Vector2<float>> back = parseVector2F(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->x, value);
    EXPECT_EQ(back->y, -value);
  }
  EXPECT_EQ(toString(Vector2<float>{1e-5f, 0.1f}), "1e-05,0.1");
}

// A locale of this process whose decimal separator is a comma, compiled into a temporary folder
// with localedef; the calling thread uses it until the guard ends.
class DecimalCommaLocale {
public:
  DecimalCommaLocale() {
    m_folder = std::filesystem::temp_directory_path() / ("gfx-locale-" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_folder);
    const std::filesystem::path source = m_folder / "comma.def";
    std::ofstream(source) << "LC_CTYPE\ncopy \"POSIX\"\nEND LC_CTYPE\n"
                             "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\n"
                             "grouping 3;3\nEND LC_NUMERIC\n";
    // Categories left undefined only raise warnings; -c writes the locale all the same.
    const std::string command = "localedef -c -i '" + source.string() + "' -f ANSI_X3.4-1968 '" +
                                (m_folder / "xx_COMMA").string() + "' >/dev/null 2>&1";
    [[maybe_unused]] const int status = std::system(command.c_str());
    ::setenv("LOCPATH", m_folder.c_str(), 1);
    m_locale = ::newlocale(LC_ALL_MASK, "xx_COMMA", nullptr);
    ::unsetenv("LOCPATH");
    if (m_locale != nullptr) {
      ::uselocale(m_locale);
    }
  }
  ~DecimalCommaLocale() {
    ::uselocale(LC_GLOBAL_LOCALE);
    if (m_locale != nullptr) {
      ::freelocale(m_locale);
    }
    std::filesystem::remove_all(m_folder);
  }
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

  bool active() const { return m_locale != nullptr; }

private:
  std::filesystem::path m_folder;
  locale_t m_locale = nullptr;
};

// The C library reads "0.5,0.25" differently under a decimal comma; these texts must not.
TEST(ValueTextTest, ReadingAndWritingIgnoreTheLocale) {
  const DecimalCommaLocale locale;
  ASSERT_TRUE(locale.active()) << "localedef could not build the test locale";
  ASSERT_EQ(std::strtod("0,5", nullptr), 0.5);  // the comma locale is in effect

  EXPECT_EQ(parseVector2F("0.5,0.25"), (Vector2<float>{0.5f, 0.25f}));
  EXPECT_EQ(parseRectF("0.5,1.5,2,3"), (Rect<float>{{0.5f, 1.5f}, {2, 3}}));
  EXPECT_EQ(parseColor("0.5,0.25,1"), (Color{0.5f, 0.25f, 1, 1}));
  EXPECT_EQ(toString(Color{1, 128 / 255.0f, 0, 1}), "1,0.5019608,0,1");
}

}  // namespace
}  // namespace fyrne::gfx
