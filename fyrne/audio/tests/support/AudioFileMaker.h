#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fyrne/vfs/File.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "support/TempFolder.h"

namespace fyrne::audio::testing {

// Runs a shell command and returns its standard output, or nothing when it fails.
inline std::optional<std::string> runCommand(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return std::nullopt;
  }
  std::string output;
  char buffer[4096];
  for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, got);
  }
  const int status = pclose(pipe);
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  return output;
}

inline std::string quoted(const std::string& text) {
  std::string result = "'";
  for (char c : text) {
    result += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return result + "'";
}

inline std::string littleEndian32(std::uint32_t value) {
  std::string bytes;
  for (int k = 0; k < 4; ++k) {
    bytes.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
  }
  return bytes;
}

// The FLAC file with the total sample count of its stream info (36 bits, big-endian, from the
// low nibble of byte 21 on) set to `frames`.
inline std::string flacClaimingFrames(std::string flac, unsigned long long frames) {
  EXPECT_EQ(flac.compare(0, 4, "fLaC"), 0);
  flac[21] = static_cast<char>((flac[21] & 0xF0) | static_cast<char>((frames >> 32) & 0x0F));
  for (int k = 0; k < 4; ++k) {
    flac[static_cast<std::size_t>(22 + k)] = static_cast<char>((frames >> (24 - 8 * k)) & 0xFF);
  }
  return flac;
}

// In a child process made for a hostile file: limits the address space to `headroom` bytes above
// what the process uses now. Left out under sanitizers, which reserve address space of their own.
inline void limitAddressSpace([[maybe_unused]] unsigned long long headroom) {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  unsigned long long pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    (void)std::fscanf(statm, "%llu", &pages);
    std::fclose(statm);
  }
  const rlim_t limit = pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE)) + headroom;
  const rlimit bounded{limit, limit};
  setrlimit(RLIMIT_AS, &bounded);
#endif
}

// One RIFF chunk to append; `declaredSize` makes the header lie about the body's size.
struct RiffChunk {
  std::string id;
  std::string body;
  std::optional<std::uint32_t> declaredSize;
};

// A "bext" chunk body: the 256-byte Description, then the rest of the fixed fields as zeros.
inline RiffChunk bextChunk(std::string_view description) {
  std::string body(description);
  body.resize(602, '\0');
  return {"bext", std::move(body), std::nullopt};
}

// A "LIST" chunk of list type "INFO" with the entries in order, each text ending in a zero byte.
inline RiffChunk infoChunk(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string body = "INFO";
  for (const auto& [id, text] : entries) {
    const std::string value = text + '\0';
    body += id + littleEndian32(static_cast<std::uint32_t>(value.size())) + value;
    if (value.size() % 2 != 0) {
      body.push_back('\0');
    }
  }
  return {"LIST", std::move(body), std::nullopt};
}

inline RiffChunk ixmlChunk(std::string document) { return {"iXML", std::move(document), std::nullopt}; }

// Audio test files made by real tools (sox, opusenc) in a temporary folder, and changed where a
// case needs what the tools do not write.
class AudioFileMaker {
public:
  const vfs::test::TempFolder& folder() const { return m_folder; }
  std::string native(std::string_view name) const { return m_folder.native(name).string(); }
  vfs::File file(std::string_view name) const {
    return vfs::NativeFileSystem::instance()->getFile(m_folder.path(name));
  }

  // Runs sox with a null input of the given rate and channels (so `frames` are counted at
  // that rate) writing `name` with the output options, e.g. "-b 16" or "-e floating-point -b 32".
  void sox(std::string_view name, unsigned int rate, unsigned int channels, std::string_view options,
           unsigned long long frames) const {
    // "synth 0s" would run without end; an empty file is a trimmed one.
    const std::string effects =
        frames == 0 ? "trim 0 0" : "synth " + std::to_string(frames) + "s sine 440 vol 0.5";
    run("sox -V1 -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -n " + std::string(options) +
        " " + quoted(native(name)) + " " + effects);
  }

  // Encodes the WAV file `source` as Ogg Opus.
  void opus(std::string_view source, std::string_view name) const {
    run("opusenc --quiet " + quoted(native(source)) + " " + quoted(native(name)));
  }

  // The answer of `soxi` with one option ("-r", "-c", "-s", "-b", "-e") for the file, trimmed.
  std::string soxi(std::string_view name, std::string_view option) const {
    std::string output =
        runCommand("soxi " + std::string(option) + " " + quoted(native(name)) + " 2>/dev/null").value_or("?");
    while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) {
      output.pop_back();
    }
    return output;
  }

  // Writes a WAV file of 32-bit float samples (interleaved).
  void writeFloatWav(std::string_view name, std::uint32_t rate, std::uint16_t channels,
                     const std::vector<float>& samples) const {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * sizeof(float));
    std::string bytes = "RIFF" + littleEndian32(36 + dataBytes) + "WAVEfmt " + littleEndian32(16);
    const auto append16 = [&](std::uint16_t value) {
      bytes.push_back(static_cast<char>(value & 0xFF));
      bytes.push_back(static_cast<char>(value >> 8));
    };
    append16(3);  // IEEE float
    append16(channels);
    bytes += littleEndian32(rate) + littleEndian32(rate * channels * 4);
    append16(static_cast<std::uint16_t>(channels * 4));
    append16(32);
    bytes += "data" + littleEndian32(dataBytes);
    bytes.append(reinterpret_cast<const char*>(samples.data()), dataBytes);
    write(name, bytes);
  }

  std::string read(std::string_view name) const { return m_folder.read(name); }
  void write(std::string_view name, std::string_view bytes) const { m_folder.write(name, bytes); }

  // Sets the channel mask of the extensible "fmt " chunk of the WAV file `name`.
  void setChannelMask(std::string_view name, std::uint32_t mask) const {
    std::string bytes = read(name);
    const std::size_t fmt = bytes.find("fmt ");
    ASSERT_NE(fmt, std::string::npos);
    ASSERT_GE(bytes.size(), fmt + 8 + 24);
    ASSERT_EQ(bytes.substr(fmt + 8, 2), std::string("\xFE\xFF", 2)) << "not an extensible format chunk";
    bytes.replace(fmt + 8 + 20, 4, littleEndian32(mask));
    write(name, bytes);
  }

  // Writes `name` as the WAV file `source` with the chunks appended and the RIFF size fixed.
  void withChunks(std::string_view source, std::string_view name, const std::vector<RiffChunk>& chunks) const {
    std::string bytes = read(source);
    ASSERT_EQ(bytes.compare(0, 4, "RIFF"), 0);
    for (const RiffChunk& chunk : chunks) {
      const auto size = static_cast<std::uint32_t>(chunk.body.size());
      bytes += chunk.id + littleEndian32(chunk.declaredSize.value_or(size)) + chunk.body;
      if (!chunk.declaredSize && size % 2 != 0) {
        bytes.push_back('\0');
      }
    }
    bytes.replace(4, 4, littleEndian32(static_cast<std::uint32_t>(bytes.size() - 8)));
    write(name, bytes);
  }

private:
  static void run(const std::string& command) { ASSERT_TRUE(runCommand(command)) << command; }

  vfs::test::TempFolder m_folder;
};

}  // namespace fyrne::audio::testing
