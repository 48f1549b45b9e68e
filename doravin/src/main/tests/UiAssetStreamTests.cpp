// A preview whose length the player cannot know: the fake cloud sends it chunked, without a
// length. It plays with the play cursor at the start, a press on the waveform does not seek, and
// no script fails on the way. Pictures, previews and a package at addresses with a query show,
// play and install, and the HTTP cache names its copies without the query. A preview is fetched
// once and its copy serves the plays after the first. Pictures and a preview at signed addresses
// that cannot be read leave no signature in the log or the uploads.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "support/AssetEndToEndTest.h"

namespace qeth::program::testing {
namespace {

class UiAssetStreamTest : public AssetEndToEndTest {};

TEST_F(UiAssetStreamTest, APreviewOfUnknownLengthPlaysWithTheCursorAtTheStart) {
  assets().streamPreviews = true;
  ASSERT_NO_FATAL_FAILURE(signInWithAssets());
  ASSERT_NO_FATAL_FAILURE(openAndWaitForRows(AssetScenario::kInstalledVariantId, 5));
  const std::size_t logBefore = driver().logLines().size();
  driver().click(row(AssetScenario::kLongTone));
  ASSERT_TRUE(waitForOpacity("the player faded in", 1.0f));
  driver().doubleClick(row(AssetScenario::kLongTone));
  const std::string preview = "/previews/" + std::to_string(AssetScenario::kLongTone) + ".opus";
  EXPECT_TRUE(driver().waitUntil("the preview asked for at the chunked answer",
                                 [&] { return !servers().api().requestsTo(preview).empty(); }, std::chrono::seconds(10)));
  std::optional<fyrne::audio::Sound> played = waitForPlaying("the streamed preview playing");
  ASSERT_TRUE(played) << servers().api().requestsTo(preview).size() << " requests for the preview";
  EXPECT_FALSE(played->totalFrameCount()) << "the stream's length is known";

  // Frame after frame the sound moves on and the cursor stays at the start.
  const unsigned long long start = played->position();
  ASSERT_TRUE(driver().waitUntil("the sound moving on", [&] {
    EXPECT_FLOAT_EQ(cursorFraction(), 0.0f);
    return played->position() > start + AssetPreviews::kSampleRate / 4;
  }, std::chrono::seconds(10)));
  driver().screenshot("streaming");

  // A press on the waveform does not seek: the sound goes on from where it was.
  const fyrne::gfx::Rect<float> area = ProgramDriver::rect(ProgramDriver::byId("assetPlayerWaveform", player()));
  const float x = area.xy.x + area.wh.x * 0.9f;
  const float y = area.xy.y + area.wh.y / 2;
  const auto pressed = std::chrono::steady_clock::now();
  const unsigned long long before = played->position();
  driver().moveMouse(x, y);
  driver().mouseButton(x, y, true);
  driver().mouseButton(x, y, false);
  driver().frames(5);
  // Played on by the time the press took (and half a second of the device's buffering), however
  // slowly this machine runs; a seek would move it further.
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
  const auto playedOn = static_cast<unsigned long long>((elapsed + 0.5) * AssetPreviews::kSampleRate);
  EXPECT_GE(played->position(), before);
  EXPECT_LT(played->position(), before + playedOn) << "the press moved the sound";
  EXPECT_FLOAT_EQ(cursorFraction(), 0.0f);
  EXPECT_FALSE(scriptErrorLogged(logBefore)) << driver().lastLogLines();
  driver().screenshot("pressed");
}

// The addresses end with queries as content servers add them: a signature holding "/" and "."
// for the pictures, a version for the previews, both for the package. The package installs (the
// sign-in's download), the pictures show, a preview plays, and each copy in the HTTP cache is
// named by its letters and the extension of the address's path, with no query.
TEST_F(UiAssetStreamTest, AddressesWithAQueryShowPlayAndInstallAndTheCopiesAreNamedWithoutIt) {
  catalogToServe().pictureQuery = "?Expires=1&Signature=a/b.c";
  catalogToServe().archiveQuery = "?v=3&Signature=a/b.c";
  assets().previewQuery = "?v=3";
  ASSERT_NO_FATAL_FAILURE(signInWithAssets());
  bool installed = false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(contentFolder())) {
    installed = installed || entry.path().filename() == "Synth Bass.nki";
  }
  ASSERT_TRUE(installed) << "the package's files are not in " << contentFolder();

  const std::vector<CatalogScenario::Product> all = CatalogScenario::products();
  const std::vector<CatalogScenario::Product> pictured(all.begin(), all.begin() + 3);
  ASSERT_NO_FATAL_FAILURE(expectPictures(pictured, {}, [&](const std::string& text) { search(text); }));
  search("Synth Bass");

  ASSERT_NO_FATAL_FAILURE(openAndWaitForRows(AssetScenario::kInstalledVariantId, 5));
  driver().click(row(AssetScenario::kLongTone));
  ASSERT_TRUE(waitForOpacity("the player faded in", 1.0f));
  driver().doubleClick(row(AssetScenario::kLongTone));
  ASSERT_TRUE(waitForPlaying("the preview playing"));
  for (const std::string& line : driver().logLines()) {
    EXPECT_EQ(line.find("Failed to load resource"), std::string::npos) << line;
  }

  const std::filesystem::path settings = m_folders.find("doravin.conf").parent_path();
  ASSERT_FALSE(settings.empty());
  std::vector<std::string> copies;
  for (const auto& entry : std::filesystem::directory_iterator(settings / "cache")) {
    if (entry.path().filename().string().front() != '.') {
      copies.push_back(entry.path().filename().string());
    }
  }
  ASSERT_FALSE(copies.empty());
  int pictures = 0;
  int previews = 0;
  for (const std::string& name : copies) {
    EXPECT_TRUE(std::regex_match(name, std::regex("[a-z]{24}\\.(png|opus)"))) << name;
    pictures += name.ends_with(".png") ? 1 : 0;
    previews += name.ends_with(".opus") ? 1 : 0;
  }
  EXPECT_GE(pictures, 3) << ::testing::PrintToString(copies);
  EXPECT_GE(previews, 1) << ::testing::PrintToString(copies);
  driver().screenshot("query-addresses-playing");
}

// A preview is fetched once, as one whole answer, at its first play. Its copy in the HTTP cache
// is recorded complete with the preview's size, and plays of it later, also after the program
// was started again, read the copy without asking nginx.
TEST_F(UiAssetStreamTest, APreviewIsFetchedOnceAndReplayedFromItsCopyAcrossARestart) {
  ASSERT_NO_FATAL_FAILURE(browseInstalledProduct());
  const std::string preview = "/files/previews/" + std::to_string(AssetScenario::kLongTone) + ".opus";
  const long long size = assets().preview(AssetScenario::kLongTone).size;
  // nginx's log lines of the preview: "GET <uri> HTTP/1.1 <status> <bytes> ...", one a request.
  const auto requests = [&] {
    std::vector<std::string> lines;
    for (const std::string& line : m_nginx.accessLog()) {
      if (line.find(" " + preview + " ") != std::string::npos) {
        lines.push_back(line);
      }
    }
    return lines;
  };

  driver().click(row(AssetScenario::kLongTone));
  ASSERT_TRUE(waitForOpacity("the player faded in", 1.0f));
  driver().doubleClick(row(AssetScenario::kLongTone));
  const std::optional<fyrne::audio::Sound> first = waitForPlaying("the first play");
  ASSERT_TRUE(first);
  ASSERT_TRUE(driver().waitUntil("nginx's log of the first play", [&] { return !requests().empty(); }));
  driver().frames(10);
  std::vector<std::string> fetched = requests();
  ASSERT_EQ(fetched.size(), 1u) << ::testing::PrintToString(fetched);
  EXPECT_NE(fetched[0].find(" 200 " + std::to_string(size) + " "), std::string::npos) << fetched[0];

  // Another preview, then the first again: a new sound of it, read from the copy.
  driver().click(row(AssetScenario::kShortTone));
  driver().doubleClick(row(AssetScenario::kShortTone));
  ASSERT_TRUE(driver().waitUntil("the other preview playing", [&] {
    const std::optional<fyrne::audio::Sound> held = sound();
    return held && *held != *first && held->playing();
  }, std::chrono::seconds(20)));
  const std::optional<fyrne::audio::Sound> other = sound();
  driver().click(row(AssetScenario::kLongTone));
  driver().doubleClick(row(AssetScenario::kLongTone));
  ASSERT_TRUE(driver().waitUntil("the replay", [&] {
    const std::optional<fyrne::audio::Sound> held = sound();
    return held && *held != *other && held->playing();
  }, std::chrono::seconds(20)));
  EXPECT_EQ(requests().size(), 1u) << ::testing::PrintToString(requests());

  // The cache's state, written at the quit, records the copy complete with the preview's size.
  driver().stop();
  const std::filesystem::path settings = m_folders.find("doravin.conf").parent_path();
  ASSERT_FALSE(settings.empty());
  std::ifstream stateFile(settings / "cache" / ".httpcache");
  const nlohmann::json state = nlohmann::json::parse(stateFile, nullptr, false);
  ASSERT_TRUE(state.is_object()) << "the cache state cannot be read";
  int entries = 0;
  for (const nlohmann::json& entry : state.value("files", nlohmann::json::array())) {
    const nlohmann::json& fields = entry.at("state");
    if (fields.value("path", "").ends_with(std::to_string(AssetScenario::kLongTone) + ".opus")) {
      ++entries;
      EXPECT_EQ(fields.value("complete", false), true) << fields.dump();
      EXPECT_EQ(fields.value("size", 0LL), size) << fields.dump();
      EXPECT_EQ(std::filesystem::file_size(settings / "cache" / fields.value("fsPath", "")),
                static_cast<std::uintmax_t>(size));
    }
  }
  EXPECT_EQ(entries, 1) << state.dump();

  ASSERT_TRUE(driver().start());
  ASSERT_TRUE(waitForSyncedMainView());
  ASSERT_NO_FATAL_FAILURE(openAndWaitForRows(AssetScenario::kInstalledVariantId, 5));
  driver().click(row(AssetScenario::kLongTone));
  ASSERT_TRUE(waitForOpacity("the player faded in", 1.0f));
  driver().doubleClick(row(AssetScenario::kLongTone));
  ASSERT_TRUE(waitForPlaying("the play after the restart"));
  EXPECT_EQ(requests().size(), 1u) << ::testing::PrintToString(requests());
  driver().screenshot("replayed-after-restart");
}

// The content server no longer has the pictures and previews, whose addresses are signed as a
// content server signs them. Each failure is logged, at error level for the pictures, naming the
// address without its query: no part of the signature is in the log file, nor in an upload of
// the diagnostics, which are on as at a first start.
TEST_F(UiAssetStreamTest, FailedLoadsAtSignedAddressesLeaveNoSignatureInTheLogOrTheUploads) {
  constexpr const char* kUploadPath = "/client/api/v4/telemetry";
  const std::string signedQuery = "?Expires=1700000000&Signature=ab/cd.ef_gh&Key-Pair-Id=K1";
  catalogToServe().pictureQuery = signedQuery;
  assets().previewQuery = signedQuery;
  assets().makePreviews(m_nginx.servedFile("previews"), m_nginx.url("/files/previews"));
  ASSERT_NO_FATAL_FAILURE(signInWithCatalog([&](CloudScenario& scenario) {
    assets().addTo(scenario);
    scenario.routes[CloudScenario::route("POST", "/telemetry")] =
        nlohmann::json::array({cloud::test::jsonAnswer(200, nlohmann::json::object())});
    std::filesystem::remove_all(m_nginx.servedFile("pictures"));
    std::filesystem::remove_all(m_nginx.servedFile("previews"));
  }));
  const auto loggedWith = [&](const std::regex& pattern) {
    const std::vector<std::string> lines = driver().logLines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return std::regex_search(line, pattern); });
  };
  // A picture's address (without its query) as a pattern.
  const std::string picture =
      std::regex_replace(catalog().pictureFolder, std::regex("[.]"), R"(\.)") + R"(/5[0-9]{2}-m\.png)";
  ASSERT_TRUE(driver().waitUntil("a picture's failure logged", [&] {
    return loggedWith(std::regex(R"(^\[app\.gui\] Failed to load resource: Failed to read data from ")" + picture));
  }, std::chrono::seconds(20))) << driver().lastLogLines();

  ASSERT_NO_FATAL_FAILURE(openAndWaitForRows(AssetScenario::kInstalledVariantId, 5));
  driver().click(row(AssetScenario::kLongTone));
  ASSERT_TRUE(waitForOpacity("the player faded in", 1.0f));
  driver().doubleClick(row(AssetScenario::kLongTone));
  ASSERT_TRUE(driver().waitUntil("the preview's failure logged",
                                 [&] { return loggedWith(std::regex("The preview could not be loaded: ")); },
                                 std::chrono::seconds(20))) << driver().lastLogLines();
  driver().frames(3);
  driver().screenshot("signed-addresses-failed");
  driver().stop();

  const auto expectNoSignature = [&](const std::string& text, const std::string& where) {
    for (const char* part : {"Signature", "Expires=", "Key-Pair-Id", "ab/cd.ef_gh"}) {
      EXPECT_EQ(text.find(part), std::string::npos) << part << " in " << where << ": " << text;
    }
  };
  for (const std::string& line : driver().logLines()) {
    expectNoSignature(line, "the log");
  }
  const std::filesystem::path errors = m_folders.find("error.jsonl");
  ASSERT_FALSE(errors.empty());
  const std::string logged = readText(errors);
  expectNoSignature(logged, errors.string());
  EXPECT_TRUE(std::regex_search(logged, std::regex(R"(Failed to load resource: Failed to read data from \\")" + picture +
                                                   R"(\\": )"))) << logged;
  EXPECT_NE(logged.find("The preview could not be loaded"), std::string::npos) << logged;

  const std::vector<nlohmann::json> uploads = servers().api().requestsTo(kUploadPath);
  ASSERT_FALSE(uploads.empty());
  bool uploadedFailure = false;
  for (const nlohmann::json& upload : uploads) {
    const std::string body = upload.at("body").get<std::string>();
    expectNoSignature(body, "an upload");
    uploadedFailure |= body.find("Failed to load resource: Failed to read data from") != std::string::npos;
  }
  EXPECT_TRUE(uploadedFailure) << "the pictures' failures are among the diagnostics sent";
}

}  // namespace
}  // namespace qeth::program::testing
