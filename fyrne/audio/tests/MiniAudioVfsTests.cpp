/*
 * Drives MiniAudioVfs through miniaudio's own ma_vfs functions and checks open, info, tell, read,
 * seek and close on files from different sources. The fixture mounts a native, a ZIP and an HTTP
 * file system in one VirtualFileSystem and builds the bridge on it, so the path alone decides
 * which of them serves a file. A separate test reads a remote file of unknown length from a
 * loopback server.
 */
#include "fyrne/audio/backend/MiniAudioVfs.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "fyrne/Logger.h"
#include "fyrne/net/HttpFileSystem.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "fyrne/vfs/VirtualFileSystem.h"
#include "fyrne/vfs/ZipFileSystem.h"
#include "support/AudioFileMaker.h"
#include "support/EnvironmentGuard.h"
#include "support/LoopbackHttpServer.h"
#include "support/NginxServer.h"

namespace fyrne::audio::test {
namespace {

// One file of 1000 bytes reached three ways: a member of a ZIP made by `zip`, a native file and
// an HTTPS address of the nginx test server (a remote file that reports no size of its own).
class MiniAudioVfsTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (int k = 0; k < 1000; ++k) {
      // The letters repeat every 26 bytes, so a read from a wrong offset shows unless it is off by
      // a multiple of 26. Byte 990 is 'c', since 990 % 26 = 2.
      content.push_back(static_cast<char>('a' + k % 26));
    }
    files.write("data.bin", content);
    // Zipping from inside the folder stores the member as plain data.bin, the name that
    // res:/data.bin asks for. The zip program has to be installed.
    ASSERT_TRUE(testing::runCommand("cd " + testing::quoted(files.native("")) + " && zip -q archive.zip data.bin"));
    // OpenSSL takes its CA certificates from this variable; it is set before the HTTP file system
    // is created.
    environment.set("SSL_CERT_FILE", nginx.caFile().string());
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is requested.
    std::ofstream(nginx.servedFile("data.bin"), std::ios::binary) << content;
    auto mounts = std::make_shared<vfs::VirtualFileSystem>();
    mounts->mount(vfs::NativeFileSystem::instance());
    zip = vfs::ZipFileSystem::create("res", files.file("archive.zip"));
    ASSERT_NE(zip, nullptr);
    mounts->mount(zip);
    mounts->mount(net::HttpFileSystem::create());
    bridge = std::make_unique<MiniAudioVfs>(mounts);
  }

  std::string content;
  testing::AudioFileMaker files;
  net::test::NginxServer nginx;
  vfs::test::EnvironmentGuard environment;
  std::shared_ptr<vfs::ZipFileSystem> zip;
  // Declared last and so destroyed first, while the server and the files it may still use exist.
  std::unique_ptr<MiniAudioVfs> bridge;
};

TEST_F(MiniAudioVfsTest, ReadsEveryKindOfFileToTheEndAndAgain) {
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
  addLogSink(sink);
  struct Case {
    const char* trace;
    std::string path;
    std::string missing;  // empty: every path of the file system exists
  };
  const Case cases[] = {
      {"archive member", "res:/data.bin", "res:/missing.bin"},
      {"native file", std::string(files.folder().path("data.bin").text()), std::string(files.folder().path("missing.bin").text())},
      {"https file", nginx.url("/files/data.bin"), ""},
  };
  ma_vfs* vfs = bridge->vfs();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    ma_vfs_file file = nullptr;
    if (!c.missing.empty()) {
      EXPECT_EQ(ma_vfs_open(vfs, c.missing.c_str(), MA_OPEN_MODE_READ, &file), MA_INVALID_FILE);
    }
    // A write flag is refused even next to the read flag and for a file that exists.
    EXPECT_EQ(ma_vfs_open(vfs, c.path.c_str(), MA_OPEN_MODE_READ | MA_OPEN_MODE_WRITE, &file), MA_IO_ERROR);
    ASSERT_EQ(ma_vfs_open(vfs, c.path.c_str(), MA_OPEN_MODE_READ, &file), MA_SUCCESS);

    ma_file_info info{};
    ASSERT_EQ(ma_vfs_info(vfs, file, &info), MA_SUCCESS);
    EXPECT_EQ(info.sizeInBytes, 1000u);
    // Starts at a value that tell must replace, so a call that reports success without writing the
    // cursor is noticed.
    ma_int64 cursor = -1;
    ASSERT_EQ(ma_vfs_tell(vfs, file, &cursor), MA_SUCCESS);
    EXPECT_EQ(cursor, 0);

    char buffer[100] = {};
    std::size_t got = 99;
    sink->last_formatted();  // drop earlier lines
    // Asking for zero bytes is a success with a count of 0, not the end of the file.
    EXPECT_EQ(ma_vfs_read(vfs, file, buffer, 0, &got), MA_SUCCESS);
    EXPECT_EQ(got, 0u);
    const std::vector<std::string> logged = sink->last_formatted();
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(),
                            [](const std::string& line) { return line.find("Request to read zero bytes!") != std::string::npos; }));

    // The offset is negative and counts from the end: 1000 - 10 = 990.
    ASSERT_EQ(ma_vfs_seek(vfs, file, -10, ma_seek_origin_end), MA_SUCCESS);
    // A short read delivers its 10 bytes together with MA_AT_END, so a caller must use the count
    // before it acts on the result.
    EXPECT_EQ(ma_vfs_read(vfs, file, buffer, sizeof buffer, &got), MA_AT_END);
    EXPECT_EQ(got, 10u);
    EXPECT_EQ(std::string(buffer, 10), content.substr(990));
    EXPECT_EQ(ma_vfs_read(vfs, file, buffer, sizeof buffer, &got), MA_AT_END);
    EXPECT_EQ(got, 0u);

    // Seeking back ends the state at the end of the file: the next read fills the whole buffer and
    // returns MA_SUCCESS.
    ASSERT_EQ(ma_vfs_seek(vfs, file, 0, ma_seek_origin_start), MA_SUCCESS);
    EXPECT_EQ(ma_vfs_read(vfs, file, buffer, sizeof buffer, &got), MA_SUCCESS);
    EXPECT_EQ(got, sizeof buffer);
    EXPECT_EQ(std::string(buffer, sizeof buffer), content.substr(0, sizeof buffer));
    EXPECT_EQ(ma_vfs_close(vfs, file), MA_SUCCESS);
  }
}

// A remote file answered chunked, without a length: its end cannot be reached, which a seek to
// it and the size report, and the stream still reads from its start after the failed seek.
TEST(MiniAudioVfsUnknownLengthTest, ASeekToTheEndFailsAndTheDataStillReads) {
  net::test::LoopbackHttpServer server;
  auto mounts = std::make_shared<vfs::VirtualFileSystem>();
  mounts->mount(net::HttpFileSystem::create());
  MiniAudioVfs bridge(mounts);
  ma_vfs* vfs = bridge.vfs();
  const std::string path = server.url("/chunked/10000");
  ma_vfs_file file = nullptr;
  ASSERT_EQ(ma_vfs_open(vfs, path.c_str(), MA_OPEN_MODE_READ, &file), MA_SUCCESS);
  // Without a length there is no end to count from, so the seek must fail.
  EXPECT_EQ(ma_vfs_seek(vfs, file, 0, ma_seek_origin_end), MA_BAD_SEEK);
  ma_file_info info{};
  ASSERT_EQ(ma_vfs_info(vfs, file, &info), MA_SUCCESS);
  // A size of 0 stands for an unknown length here, not for an empty file, and MA_SUCCESS alone
  // does not tell the two apart.
  EXPECT_EQ(info.sizeInBytes, 0u) << "no length was announced";
  ma_int64 cursor = -1;
  ASSERT_EQ(ma_vfs_tell(vfs, file, &cursor), MA_SUCCESS);
  // The failed seek has not moved the cursor, so the read below begins at byte 0.
  EXPECT_EQ(cursor, 0);

  // The body has 10000 bytes: the first read takes 6000 and succeeds, the second asks for 6000
  // again, gets the remaining 4000 and reports the end.
  std::string buffer(6000, '\0');
  std::size_t got = 0;
  EXPECT_EQ(ma_vfs_read(vfs, file, buffer.data(), buffer.size(), &got), MA_SUCCESS);
  EXPECT_EQ(got, buffer.size());
  EXPECT_TRUE(buffer == net::test::LoopbackHttpServer::pattern(0, buffer.size())) << "the first bytes differ";
  EXPECT_EQ(ma_vfs_read(vfs, file, buffer.data(), buffer.size(), &got), MA_AT_END);
  EXPECT_EQ(got, 4000u);
  EXPECT_TRUE(buffer.substr(0, got) == net::test::LoopbackHttpServer::pattern(6000, got)) << "the last bytes differ";
  EXPECT_EQ(ma_vfs_close(vfs, file), MA_SUCCESS);
  // One request served the opening and both reads.
  EXPECT_EQ(server.records().size(), 1u) << "the failed seeks cost no request";
}

}  // namespace
}  // namespace fyrne::audio::test
