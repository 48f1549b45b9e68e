// The audio file reader over an asset list: details and metadata of small WAV files that carry
// "bext", "LIST"/"INFO" and "iXML" chunks, read through the virtual file system, against
// libsndfile opening and closing the same files by name. Ours reads the headers through the
// file system's buffered stream, where libsndfile's own file access makes a system call per read.

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Ratio.h"
#include "fyrne/Path.h"
#include "fyrne/audio/detail/AudioFilePropertyReader.h"
#include "fyrne/vfs/NativeFileSystem.h"

namespace {

namespace fs = std::filesystem;

// Puts the lowest byte first: 48000 is 0xBB80 and becomes 80 BB 00 00 with four bytes. `bytes`
// must not exceed 4, the width of the value.
std::string littleEndian(std::uint32_t value, int bytes) {
  std::string out;
  for (int k = 0; k < bytes; ++k) {
    out.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
  }
  return out;
}

// The size field holds the length without the padding byte that keeps the next chunk on an even
// offset. A body of 5 bytes is stored with size 5 and takes 14 bytes: 8 of header, 5 of body, 1 of
// padding.
std::string chunk(const std::string& id, std::string body) {
  std::string out = id + littleEndian(static_cast<std::uint32_t>(body.size()), 4) + body;
  if (body.size() % 2 != 0) {
    out.push_back('\0');
  }
  return out;
}

// A 16-bit stereo WAV file of 4,800 frames at 48 kHz with the three metadata chunks.
std::string wavWithMetadata() {
  // The byte rate and the frame size must agree with the other fields: 2 channels of 2 bytes are 4
  // bytes a frame, and 48000 frames make 192000 bytes a second.
  const std::string format = littleEndian(1, 2) + littleEndian(2, 2) + littleEndian(48000, 4) +
                             littleEndian(48000 * 4, 4) + littleEndian(4, 2) + littleEndian(16, 2);
  // The text is filled up with zeros to a fixed length, so the bytes after it read as empty.
  std::string bext = "Slam of a heavy wooden door";
  bext.resize(602, '\0');
  std::string info = "INFO";
  // The first entry spells out the pair type, from which the type of the whole list is deduced.
  for (const auto& [id, text] : {std::pair<std::string, std::string>{"INAM", "Heavy Door"},
                                 {"ISBJ", "Door slam"}, {"IPRD", "Doors Vol 1"}, {"IGNR", "Foley"}}) {
    // The stored size counts the terminating zero but not the padding: "Heavy Door" has size 11
    // and gets one padding byte, "Foley" has size 6 and gets none.
    const std::string value = text + '\0';
    info += id + littleEndian(static_cast<std::uint32_t>(value.size()), 4) + value + std::string(value.size() % 2, '\0');
  }
  const std::string ixml =
      "<?xml version=\"1.0\"?><BWFXML><IXML_VERSION>2.0</IXML_VERSION><ASWG><category>Doors</category>"
      "<subCategory>Wood</subCategory><library>Doors Vol 1</library><comment>Close mic</comment></ASWG></BWFXML>";
  // The metadata follows the 19,200 bytes of audio, so a reader has to get past the data chunk to
  // find it.
  const std::string body = "WAVE" + chunk("fmt ", format) + chunk("data", std::string(4800 * 4, '\0')) +
                           chunk("bext", bext) + chunk("LIST", info) + chunk("iXML", ixml);
  // The outer size covers "WAVE" and the chunks but not the 8 bytes in front of them.
  return "RIFF" + littleEndian(static_cast<std::uint32_t>(body.size()), 4) + body;
}

// 1,000 copies of the file in a temporary folder, removed at exit.
class AssetFolder {
public:
  AssetFolder() {
    std::string pattern = (fs::temp_directory_path() / "fyrne-audio-bench-XXXXXX").string();
    // Leaves the list of paths empty, which the benchmark checks before it starts.
    if (mkdtemp(pattern.data()) == nullptr) {
      return;
    }
    m_folder = pattern;
    const std::string bytes = wavWithMetadata();
    for (int k = 0; k < 1000; ++k) {
      const fs::path path = m_folder / ("DOORWood_Slam " + std::to_string(k) + "_ABCD_House.wav");
      std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      m_paths.push_back(path.string());
    }
  }
  ~AssetFolder() {
    std::error_code error;
    fs::remove_all(m_folder, error);
  }
  const std::vector<std::string>& paths() const { return m_paths; }

private:
  fs::path m_folder;
  std::vector<std::string> m_paths;
};

void BM_AudioFileDetailsAndMetaData(benchmark::State& state) {
  // Static, so repeated calls by the benchmark library reuse the files instead of writing 1,000
  // new ones.
  static const AssetFolder folder;
  if (folder.paths().empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const auto& native = fyrne::vfs::NativeFileSystem::instance();
  unsigned long long oursFrames = 0;
  unsigned long long theirFrames = 0;
  bool complete = true;
  fyrne::bench::RatioTimer timer(state);
  for (auto _ : state) {
    timer.run(
        [&] {
          for (const std::string& path : folder.paths()) {
            const fyrne::vfs::File file = native->getFile(fyrne::Path(path));
            fyrne::audio::detail::AudioFilePropertyReader reader;
            const std::string_view name = file.path().fileName();
            auto opened = reader.open(file);
            auto details = reader.readDetails();
            auto ucs = reader.readUCSData(name);
            auto meta = reader.readMetaData(name);
            // Once false, the flag stays false, so one bad file in any iteration is noticed after
            // the loop. The test of `meta` must stand before its use.
            complete = complete && opened && details && ucs && meta && meta->comment.has_value();
            oursFrames += details ? details->frameCount : 0;
          }
        },
        [&] {
          for (const std::string& path : folder.paths()) {
            SF_INFO info{};
            SNDFILE* handle = sf_open(path.c_str(), SFM_READ, &info);
            theirFrames += handle != nullptr ? static_cast<unsigned long long>(info.frames) : 0;
            sf_close(handle);
          }
        });
  }
  // Each pass over the folder should add 4,800,000 frames on either side. Unequal sums mean that
  // the two readers didn't see the same audio.
  if (!complete || oursFrames != theirFrames) {
    state.SkipWithError("the readers disagree");
  }
  // One item is one file.
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(folder.paths().size()));
}
BENCHMARK(BM_AudioFileDetailsAndMetaData)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
