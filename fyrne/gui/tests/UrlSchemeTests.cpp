/*
 * Registers a URL scheme in a temporary home tree and checks the desktop entry and the
 * mimeapps.list that result. SetUp points HOME, the XDG folders and PATH into that tree before a
 * test body runs, so the calls work on the test's files and not on the machine's. startUp plays an
 * application's start: it asks for the user's registration, then the system's, and registers when
 * neither matches. Stamps taken before and after a call tell an untouched file from one rewritten
 * with the same bytes, and recording scripts on PATH show which helper programs ran and with what
 * arguments.
 */
#include <fyrne/gui/UrlScheme.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/EnvironmentGuard.h"
#include "support/TempFolder.h"

namespace fyrne::gui {
namespace {

// In mixed case, so the expectations can tell where the case is kept (the entry's Name) from where
// it is lowered (the file name and the MIME type).
constexpr char kScheme[] = "Brenthaval-Doravin";
// Relative to the temporary folder. "data" and "config" are the folders SetUp puts into
// XDG_DATA_HOME and XDG_CONFIG_HOME, so the names must change together.
constexpr char kEntry[] = "data/applications/brenthaval-doravin.desktop";
constexpr char kMimeApps[] = "config/mimeapps.list";

// A Desktop Entry reader of the test's own: the string value's escapes, then the Exec line's
// arguments (quoted ones with their backslash escapes) and "%%".
std::string unescapeString(const std::string& value) {
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept as it stands.
    if (value[i] != '\\' || i + 1 == value.size()) {
      text.push_back(value[i]);
      continue;
    }
    // Steps over the escaped character as well, so two backslashes followed by s give a backslash
    // and an s, not a backslash and a blank. An escape not listed here gives the character itself.
    const char next = value[++i];
    text.push_back(next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next);
  }
  return text;
}

std::vector<std::string> execArguments(const std::string& exec) {
  std::vector<std::string> arguments;
  // Empty while no argument is open. That differs from an open argument without text: a pair of
  // quotes alone gives one empty argument, a run of blanks gives none.
  std::optional<std::string> current;
  bool quoted = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted) {
      if (c == '\\' && i + 1 < exec.size()) {
        current->push_back(exec[++i]);
      } else if (c == '"') {
        // The closing quote ends the quoting, not the argument, which goes on to the next blank:
        // "a"b reads as ab.
        quoted = false;
      } else {
        current->push_back(c);
      }
    } else if (c == ' ') {
      if (current) {
        arguments.push_back(*current);
      }
      current.reset();
    } else {
      if (!current) {
        current.emplace();
      }
      if (c == '"') {
        quoted = true;
      } else {
        current->push_back(c);
      }
    }
  }
  // The last argument has no blank after it to close it.
  if (current) {
    arguments.push_back(*current);
  }
  for (std::string& argument : arguments) {
    // Goes on behind the percent sign that was kept, so four in a row become two; searching again
    // from the same place would shrink them to one. A single one, as in %u, stays.
    for (std::size_t at = argument.find("%%"); at != std::string::npos; at = argument.find("%%", at + 1)) {
      argument.erase(at, 1);
    }
  }
  return arguments;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> split;
  std::istringstream in(text);
  // getline drops the line ends, so a text with and one without a final newline give the same
  // lines. Where that matters, the tests compare the whole text.
  for (std::string line; std::getline(in, line);) {
    split.push_back(line);
  }
  return split;
}

// The value of a key in the test's reading (first match, anywhere in the file).
std::string valueOf(const std::string& text, const std::string& key) {
  for (const std::string& line : lines(text)) {
    // The "=" is part of the prefix looked for, so a longer key that starts with the same letters
    // does not match.
    if (line.rfind(key + "=", 0) == 0) {
      return line.substr(key.size() + 1);
    }
  }
  return "(none)";
}

// A file's identity and time: a rewrite through rename changes the inode.
struct Stamp {
  // The zeros are also what stamp() gives for a file it cannot stat, so two missing files compare
  // equal.
  ino_t inode = 0;
  long long modified = 0;
  friend bool operator==(const Stamp&, const Stamp&) = default;
};

// The user's folders and the system's data folders in a temporary tree ($LOCALAPPDATA unset),
// and PATH holding only the test's program folder, so no desktop tool of the machine runs.
class UrlSchemeTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_environment.set("HOME", folder.native("home").string());
    m_environment.set("LOCALAPPDATA", std::nullopt);
    m_environment.set("XDG_DATA_HOME", folder.native("data").string());
    m_environment.set("XDG_CONFIG_HOME", folder.native("config").string());
    m_environment.set("XDG_DATA_DIRS", folder.native("system1").string() + ":" + folder.native("system2").string());
    // Only bin is made here. The data, config and system folders stay missing until something
    // writes into them, and the tests that expect nothing written rely on that.
    std::filesystem::create_directories(folder.native("bin"));
    m_environment.set("PATH", folder.native("bin").string());
  }

  // The first instance's start: the user's registration, else the system's, else register.
  // Whether it registered.
  static bool startUp(const Path& executable, std::string_view scheme = kScheme) {
    if (isUrlSchemeRegistered(UrlSchemeRoot::kCurrentUser, scheme, executable) ||
        isUrlSchemeRegistered(UrlSchemeRoot::kClassesRoot, scheme, executable)) {
      return false;
    }
    // A failed registration is reported here and the result is still true: it says that neither
    // root had a match.
    EXPECT_TRUE(registerUrlScheme(scheme, executable));
    return true;
  }

  Stamp stamp(const char* relative) const {
    struct stat info {};
    if (::stat(folder.native(relative).c_str(), &info) != 0) {
      return {};
    }
    // Put together in nanoseconds, so two writes within one second can still differ.
    return {info.st_ino, static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
  }

  // A program on PATH that appends its arguments, a line each, to bin/<name>.log.
  void addRecordingProgram(const std::string& name) const {
    const std::string log = folder.native("bin/" + name + ".log").string();
    // The log's full path is written into the script, so the caller's working folder does not
    // matter. A call without arguments leaves no log, since the loop body never runs.
    folder.write("bin/" + name, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log + "'; done\n");
    std::filesystem::permissions(folder.native("bin/" + name), std::filesystem::perms::owner_all);
  }

  // Declared before m_environment and so destroyed after it: the folders still exist when the
  // guard goes.
  fyrne::vfs::test::TempFolder folder;

private:
  fyrne::vfs::test::EnvironmentGuard m_environment;
};

const Path kExecutable("/opt/doravin/bin/doravin");

TEST_F(UrlSchemeTest, AFirstStartRegistersAndTheNextWritesNothing) {
  EXPECT_FALSE(isUrlSchemeRegistered(UrlSchemeRoot::kCurrentUser, kScheme, kExecutable));
  ASSERT_TRUE(startUp(kExecutable));
  // The lines are compared in order. The path is quoted, while %u stands outside the quotes as an
  // argument of its own.
  EXPECT_EQ(lines(folder.read(kEntry)), (std::vector<std::string>{
                                            "[Desktop Entry]",
                                            "Type=Application",
                                            "Name=URL:Brenthaval-Doravin",
                                            "Exec=\"/opt/doravin/bin/doravin\" %u",
                                            "MimeType=x-scheme-handler/brenthaval-doravin;",
                                            "NoDisplay=true",
                                            "Terminal=false",
                                        }));
  EXPECT_EQ(lines(folder.read(kMimeApps)), (std::vector<std::string>{
                                               "[Default Applications]",
                                               "x-scheme-handler/brenthaval-doravin=brenthaval-doravin.desktop;",
                                           }));
  struct stat info {};
  ASSERT_EQ(::stat(folder.native(kEntry).c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  ASSERT_EQ(::stat(folder.native("data/applications").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "a folder made for the entry is the user's alone";

  const Stamp entry = stamp(kEntry);
  const Stamp defaults = stamp(kMimeApps);
  EXPECT_TRUE(isUrlSchemeRegistered(UrlSchemeRoot::kCurrentUser, kScheme, kExecutable));
  EXPECT_FALSE(isUrlSchemeRegistered(UrlSchemeRoot::kCurrentUser, "brenthaval-doravin", kExecutable))
      << "the name keeps the scheme's case";
  EXPECT_FALSE(startUp(kExecutable));
  EXPECT_EQ(stamp(kEntry), entry);
  EXPECT_EQ(stamp(kMimeApps), defaults);
}

TEST_F(UrlSchemeTest, WhereARegistrationCountsAndWhenItIsRewritten) {
  ASSERT_TRUE(registerUrlScheme(kScheme, kExecutable));
  // The exact bytes of a good entry, used below as the package's entry. The user's own folders are
  // then removed, so that nothing but the system's entry can answer.
  const std::string expected = folder.read(kEntry);
  std::filesystem::remove_all(folder.native("data"));
  std::filesystem::remove_all(folder.native("config"));

  // A package's entry in the second system folder, with the same program.
  folder.write("system2/applications/brenthaval-doravin.desktop", expected);
  // system1 does not exist, so a missing folder early in XDG_DATA_DIRS must not end the search
  // before system2.
  EXPECT_FALSE(startUp(kExecutable));
  EXPECT_FALSE(std::filesystem::exists(folder.native("data"))) << "nothing written for the user";
  EXPECT_FALSE(std::filesystem::exists(folder.native("config")));
  EXPECT_FALSE(isUrlSchemeRegistered(UrlSchemeRoot::kClassesRoot, kScheme, Path("/usr/bin/doravin")));

  // The user's entry for another program is replaced.
  std::filesystem::remove_all(folder.native("system2"));
  // system2 had to go first: its entry for kExecutable would have answered startUp, and the user's
  // entry would not have been replaced.
  ASSERT_TRUE(registerUrlScheme(kScheme, Path("/old/place/doravin")));
  EXPECT_TRUE(startUp(kExecutable));
  EXPECT_EQ(folder.read(kEntry), expected);

  // A mimeapps.list that names another handler first is no registration.
  folder.write(kMimeApps, "[Default Applications]\nx-scheme-handler/brenthaval-doravin=other.desktop;\n");
  // The entry itself is still right here, so both files have to agree before a registration
  // counts.
  EXPECT_FALSE(isUrlSchemeRegistered(UrlSchemeRoot::kCurrentUser, kScheme, kExecutable));
  // An entry with a key changed is no registration either.
  EXPECT_TRUE(startUp(kExecutable));
  std::string changed = folder.read(kEntry);
  // 14 is the length of "Terminal=false". The Exec line stays as it was, so the check has to look
  // at more than the command.
  changed.replace(changed.find("Terminal=false"), 14, "Terminal=true");
  folder.write(kEntry, changed);
  EXPECT_FALSE(isUrlSchemeRegistered(UrlSchemeRoot::kCurrentUser, kScheme, kExecutable));
}

TEST_F(UrlSchemeTest, ALongExecutablePathWithSpecialCharactersReadsBackWhole) {
  std::string text = "/opt/My \"Audio\" $HOME `tools` 'single' 100% done/";
  // Pads the path to 200 characters: the 49 so far, 143 times x, and the 8 of "/doravin".
  text.append(200 - text.size() - 8, 'x');
  text += "/doravin";
  ASSERT_EQ(text.size(), 200u);
  const Path executable(text);
  ASSERT_TRUE(executable.valid());
  ASSERT_EQ(executable.text(), text);

  ASSERT_TRUE(startUp(executable));
  // The order counts: the string escapes come off first, then the quoting of the Exec line. Two
  // backslashes before a dollar sign become one, and the second reader drops that one too.
  const std::string exec = unescapeString(valueOf(folder.read(kEntry), "Exec"));
  EXPECT_EQ(execArguments(exec), (std::vector<std::string>{text, "%u"}));
  const Stamp entry = stamp(kEntry);
  EXPECT_FALSE(startUp(executable)) << "a command longer than 127 characters still compares equal";
  EXPECT_EQ(stamp(kEntry), entry);
}

TEST_F(UrlSchemeTest, RefusedSchemesAndPathsWriteNothing) {
  struct Case {
    const char* name;
    std::string scheme;
    Path executable;
  };
  // Each case has one bad side and a good one, so the refusal must come from the side its name
  // tells of.
  const Case cases[] = {
      {"scheme starting with a digit", "1bad", kExecutable},
      {"scheme with a blank", "a b", kExecutable},
      {"empty scheme", "", kExecutable},
      {"scheme with a slash", "a/b", kExecutable},
      {"relative executable", kScheme, Path("bin/doravin")},
      {"invalid executable", kScheme, Path()},
      {"executable with a control character", kScheme, Path("/opt/do\travin")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(registerUrlScheme(c.scheme, c.executable));
    EXPECT_FALSE(isUrlSchemeRegistered(UrlSchemeRoot::kCurrentUser, c.scheme, c.executable));
    // The cases share one tree, so a folder left by one of them would fail the following ones too.
    // This is why the accepted scheme is tried after the loop.
    EXPECT_FALSE(std::filesystem::exists(folder.native("data")));
    EXPECT_FALSE(std::filesystem::exists(folder.native("config")));
  }
  EXPECT_TRUE(registerUrlScheme("a+b.c-1", kExecutable)) << "letters, digits, '+', '.' and '-' after a letter";
}

TEST_F(UrlSchemeTest, OtherLinesOfTheUsersChoicesSurvive) {
  // The stale line has neighbours in its group and groups on both sides, so a line lost or moved
  // shows up in the comparison.
  const std::string before =
      "# chosen by the user\n"
      "[Added Associations]\n"
      "audio/x-wav=player.desktop;\n"
      "\n"
      "[Default Applications]\n"
      "text/html=browser.desktop;\n"
      "x-scheme-handler/brenthaval-doravin=stale.desktop;\n"
      "image/png=viewer.desktop;\n"
      "\n"
      "[Removed Associations]\n"
      "video/mp4=old.desktop;\n";
  folder.write(kMimeApps, before);
  ASSERT_TRUE(startUp(kExecutable));
  std::string expected = before;
  // 13 is the length of "stale.desktop". The line is expected to change in place, with its
  // semicolon kept.
  expected.replace(expected.find("stale.desktop"), 13, "brenthaval-doravin.desktop");
  EXPECT_EQ(folder.read(kMimeApps), expected);

  // Without the group, it is added after the last line.
  folder.write(kMimeApps, "[Added Associations]\naudio/x-wav=player.desktop;");
  // The text above has no newline at its end, so one has to be added or the group's header would
  // run into the last line.
  ASSERT_TRUE(registerUrlScheme(kScheme, kExecutable));
  EXPECT_EQ(folder.read(kMimeApps),
            "[Added Associations]\naudio/x-wav=player.desktop;\n"
            "[Default Applications]\nx-scheme-handler/brenthaval-doravin=brenthaval-doravin.desktop;\n");
}

TEST_F(UrlSchemeTest, TheDesktopsHelperProgramsRunWhereTheyExistAndOnlyForWhatChanged) {
  // None on PATH: the registration stands.
  EXPECT_TRUE(registerUrlScheme(kScheme, kExecutable));
  EXPECT_TRUE(isUrlSchemeRegistered(UrlSchemeRoot::kCurrentUser, kScheme, kExecutable));

  addRecordingProgram("xdg-mime");
  addRecordingProgram("update-desktop-database");
  const std::vector<std::string> indexed{folder.native("data/applications").string()};
  const std::vector<std::string> defaulted{"default", "brenthaval-doravin.desktop",
                                          "x-scheme-handler/brenthaval-doravin"};
  const std::vector<std::string> none{"(none)"};
  // What each helper was called with since the last look, a line per argument.
  const auto calls = [&](const std::string& name) {
    const std::string log = "bin/" + name + ".log";
    if (!std::filesystem::exists(folder.native(log))) {
      return none;
    }
    std::vector<std::string> arguments = lines(folder.read(log));
    // The scripts append to their logs, so without this the next look would show the earlier calls
    // again.
    std::filesystem::remove(folder.native(log));
    return arguments;
  };

  const Stamp entry = stamp(kEntry);
  const Stamp defaults = stamp(kMimeApps);
  EXPECT_TRUE(registerUrlScheme(kScheme, kExecutable));
  EXPECT_EQ(calls("update-desktop-database"), none) << "nothing changed: no file written, no helper run";
  EXPECT_EQ(calls("xdg-mime"), none);
  EXPECT_EQ(stamp(kEntry), entry);
  EXPECT_EQ(stamp(kMimeApps), defaults);

  // The entry of another program: only the entry is written and indexed.
  ASSERT_TRUE(registerUrlScheme(kScheme, Path("/old/place/doravin")));
  EXPECT_EQ(calls("update-desktop-database"), indexed);
  EXPECT_EQ(calls("xdg-mime"), none);
  EXPECT_EQ(stamp(kMimeApps), defaults);

  // Another default handler: only the default is written and set.
  folder.write(kMimeApps, "[Default Applications]\nx-scheme-handler/brenthaval-doravin=other.desktop;\n");
  // Taken after the entry was rewritten for the old path. Registering that same path again must
  // leave it alone.
  const Stamp oldEntry = stamp(kEntry);
  ASSERT_TRUE(registerUrlScheme(kScheme, Path("/old/place/doravin")));
  EXPECT_EQ(calls("update-desktop-database"), none);
  EXPECT_EQ(calls("xdg-mime"), defaulted);
  EXPECT_EQ(stamp(kEntry), oldEntry);

  // Neither there: both.
  std::filesystem::remove_all(folder.native("data"));
  std::filesystem::remove_all(folder.native("config"));
  EXPECT_TRUE(registerUrlScheme(kScheme, kExecutable));
  EXPECT_EQ(calls("update-desktop-database"), indexed);
  EXPECT_EQ(calls("xdg-mime"), defaulted);

  // A failing helper does not fail the registration.
  folder.write("bin/xdg-mime", "#!/bin/sh\nexit 3\n");
  // Removing the default gives the registration a reason to call xdg-mime; with both files up to
  // date the failing script would not run at all.
  std::filesystem::remove(folder.native(kMimeApps));
  EXPECT_TRUE(registerUrlScheme(kScheme, kExecutable));
  EXPECT_TRUE(isUrlSchemeRegistered(UrlSchemeRoot::kCurrentUser, kScheme, kExecutable));
}

}  // namespace
}  // namespace fyrne::gui
