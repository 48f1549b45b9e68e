/*
 * Pins down how values are read from and written to key files, text made of [group] headers and
 * key=value lines. Both tests run tables of whole texts, and the writing test feeds its result
 * back through the reader.
 */
#include "fyrne/platform/KeyFile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace fyrne::platform {
namespace {

TEST(KeyFileTests, ReadingTakesWhatOtherProgramsWrite) {
  struct Case {
    const char* description;
    std::string text;
    // nullopt means the key was not found, which differs from "", the value of a line that ends
    // right after the equals sign.
    std::optional<std::string> value;  // of "Exec" in "Desktop Entry"
  };
  const Case cases[] = {
      {"plain", "[Desktop Entry]\nExec=run %u\n", "run %u"},
      {"blanks around = and the header", "  [Desktop Entry] \n  Exec \t= run\n", "run"},
      {"trailing blanks of the value stay", "[Desktop Entry]\nExec=run  \n", "run  "},
      {"CRLF lines", "[Desktop Entry]\r\nExec=run\r\n", "run"},
      {"last line without a break", "[Desktop Entry]\nExec=run", "run"},
      {"escapes stay raw", "[Desktop Entry]\nExec=\"a\\\\\\\"b\"\n", "\"a\\\\\\\"b\""},
      {"first of a repeated key", "[Desktop Entry]\nExec=one\nExec=two\n", "one"},
      {"first of a repeated group", "[Desktop Entry]\nName=x\n[Desktop Entry]\nExec=two\n", std::nullopt},
      {"another group's key", "[Other]\nExec=no\n[Desktop Entry]\nName=x\n", std::nullopt},
      {"before any group", "Exec=no\n[Desktop Entry]\n", std::nullopt},
      {"localized key is another key", "[Desktop Entry]\nExec[de]=nein\n", std::nullopt},
      {"comments and lines without =", "[Desktop Entry]\n# Exec=no\nExec\nExec=yes\n", "yes"},
      {"empty value", "[Desktop Entry]\nExec=\n", ""},
      {"unclosed header is no header", "[Desktop Entry\nExec=no\n", std::nullopt},
      {"empty text", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    // The trace names the failing row, since the rows share this one assertion.
    EXPECT_EQ(keyFileValue(c.text, "Desktop Entry", "Exec"), c.value);
  }
}

TEST(KeyFileTests, SettingAValueKeepsEveryOtherLine) {
  struct Case {
    const char* description;
    std::string text;
    std::string written;
  };
  // A replaced line is written afresh as k=v, so " k = old" loses its blanks but keeps its CRLF.
  // An added line goes before the blank line that separates its group from the next, and a text
  // that lacks a final line break gets one first.
  const Case cases[] = {
      {"empty text", "", "[G]\nk=v\n"},
      {"replaced in place, CRLF kept", "[G]\r\na=1\r\n k = old\r\nb=2\r\n", "[G]\r\na=1\r\nk=v\r\nb=2\r\n"},
      {"added after the group's last line", "[G]\na=1\n\n[H]\nk=h\n", "[G]\na=1\nk=v\n\n[H]\nk=h\n"},
      {"added to a group without lines", "[G]\n[H]\n", "[G]\nk=v\n[H]\n"},
      {"added to a last group without a break", "[G]\na=1", "[G]\na=1\nk=v\n"},
      {"group added after a text without a break", "# note", "# note\n[G]\nk=v\n"},
      {"only the first group", "[G]\n[G]\nk=old\n", "[G]\nk=v\n[G]\nk=old\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description);
    const std::string written = setKeyFileValue(c.text, "G", "k", "v");
    EXPECT_EQ(written, c.written);
    // The reader must find the new value. In the row with two [G] groups this holds only because
    // the key was added to the first, the one the reader looks in.
    EXPECT_EQ(keyFileValue(written, "G", "k"), "v");
    // Setting the same value again must change nothing, or repeated writes would keep altering the
    // text.
    EXPECT_EQ(setKeyFileValue(written, "G", "k", "v"), written);
  }
}

}  // namespace
}  // namespace fyrne::platform
