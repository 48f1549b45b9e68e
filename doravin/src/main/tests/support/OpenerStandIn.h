#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qeth::program::testing {

// The desktop's address opener of one test: the stand-in "xdg-open" of this folder staged into
// `<folder>/bin` (the folder the driver puts first on PATH) with its settings beside it. It
// records every address the program opens; a page of the sign-in server it signs in on with the
// browser stand-in and hands the redirect to a later instance of the real program, as the
// registered scheme handler does. Its files stay in `folder`, apart from the program's own.
class OpenerStandIn {
public:
  explicit OpenerStandIn(std::filesystem::path folder) : m_folder(std::move(folder)) {
    namespace fs = std::filesystem;
    fs::create_directories(binFolder());
    const fs::path script = binFolder() / "xdg-open";
    fs::copy_file(std::string(FYRNE_SOURCE_DIR) + "/doravin/src/main/tests/support/xdg-open", script,
                  fs::copy_options::overwrite_existing);
    fs::permissions(script, fs::perms::owner_all);
    m_settings = {{"records", file("opened.txt")},   {"finished", file("finished.txt")},
                  {"signIn", "https://sign-in.invalid"}, {"ca", ""},
                  {"browser", std::string(FYRNE_SOURCE_DIR) + "/doravin/src/cloud/tests/support/browser.py"},
                  {"user", "tester"},                 {"cancel", false}, {"alterChallenge", false}, {"hold", ""},
                  {"program", QETH_DORAVIN_EXECUTABLE}, {"redirects", file("redirects.txt")},
                  {"exits", file("exits.txt")},       {"output", file("output.txt")}};
    save();
  }

  const std::filesystem::path& folder() const noexcept { return m_folder; }
  std::filesystem::path binFolder() const { return m_folder / "bin"; }

  // The sign-in server whose pages the browser opens (its origin; the path of its authorisation
  // endpoint is added) and the CA the browser trusts.
  void setSignInServer(const std::string& origin, const std::filesystem::path& caFile) {
    m_settings["signIn"] = origin + "/realms/Brenthaval/protocol/openid-connect/auth?";
    m_settings["ca"] = caFile.string();
    save();
  }
  // The user name the browser signs in with.
  void setUser(const std::string& user) {
    m_settings["user"] = user;
    save();
  }
  // Whether the browser cancels on the sign-in page instead of signing in.
  void setCancel(bool cancel) {
    m_settings["cancel"] = cancel;
    save();
  }
  // Whether the sign-in page opens with another PKCE code challenge than the program's, so that
  // the sign-in server refuses the program's code exchange.
  void setAlterChallenge(bool alter) {
    m_settings["alterChallenge"] = alter;
    save();
  }

  // The program that receives the browser's redirects; none (empty) once no first instance runs
  // to receive it, so that no later start becomes a first instance.
  void setProgram(const std::string& program) {
    m_settings["program"] = program;
    save();
  }
  // With `hold`, a sign-in page waits for release() before the browser opens it (the browser's
  // settings are read again then); without, it opens at once.
  void setHold(bool hold) {
    std::error_code ignored;
    std::filesystem::remove(m_folder / "released", ignored);
    m_settings["hold"] = hold ? file("released") : "";
    save();
  }
  void release() const { std::ofstream(m_folder / "released") << "go"; }

  // The addresses handed over so far, oldest first.
  std::vector<std::string> opened() const { return lines("opened.txt"); }
  // How many runs of the stand-in have ended.
  std::size_t finishedRuns() const { return lines("finished.txt").size(); }
  // The redirect addresses the browser stopped at (they carry a sign-in code and state).
  std::vector<std::string> redirects() const { return lines("redirects.txt"); }
  // The exit codes of the later instances, in order.
  std::vector<int> laterExitCodes() const {
    std::vector<int> codes;
    for (const std::string& line : lines("exits.txt")) {
      codes.push_back(std::stoi(line));
    }
    return codes;
  }
  // The browser's errors and the later instances' output.
  std::string output() const {
    std::string text;
    for (const std::string& line : lines("output.txt")) {
      text += line + "\n";
    }
    return text;
  }

private:
  std::string file(const char* name) const { return (m_folder / name).string(); }
  void save() const { std::ofstream(m_folder / "settings.json") << m_settings.dump(); }
  std::vector<std::string> lines(const char* name) const {
    std::vector<std::string> found;
    std::ifstream in(m_folder / name);
    for (std::string line; std::getline(in, line);) {
      found.push_back(line);
    }
    return found;
  }

  std::filesystem::path m_folder;
  nlohmann::json m_settings;
};

}  // namespace qeth::program::testing
