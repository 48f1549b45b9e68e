#include "fyrne/audio/backend/OpusDecodingBackend.h"

#include <gtest/gtest.h>
#include <miniaudio.h>

#include <memory>
#include <string>
#include <vector>

#include "fyrne/audio/backend/MiniAudioVfs.h"
#include "fyrne/vfs/NativeFileSystem.h"
#include "support/AudioFileMaker.h"

namespace fyrne::audio::test {
namespace {

// A chained Ogg Opus file (two files one after the other) whose second link has fewer channels
// than the first: the decoder keeps the first link's channel count, never hands out more frames
// than asked, and spreads the mono link over both channels.
TEST(OpusDecodingBackendTest, AChainedStreamWhoseLinksDifferInChannelsReadsAsTheFirstLinksChannels) {
  testing::AudioFileMaker files;
  files.sox("stereo.wav", 48000, 2, "-b 16", 48000);
  files.sox("mono.wav", 48000, 1, "-b 16", 48000);
  files.opus("stereo.wav", "stereo.opus");
  files.opus("mono.wav", "mono.opus");
  ASSERT_TRUE(testing::runCommand("cd " + testing::quoted(files.native("")) + " && cat stereo.opus mono.opus > chained.opus"));

  MiniAudioVfs bridge(vfs::NativeFileSystem::instance());
  ma_decoding_backend_vtable* backends[] = {opusDecodingBackend()};
  ma_decoder_config config = ma_decoder_config_init(ma_format_f32, 0, 0);
  config.ppCustomBackendVTables = backends;
  config.customBackendCount = 1;
  ma_decoder decoder;
  const std::string path = files.native("chained.opus");
  ASSERT_EQ(ma_decoder_init_vfs(bridge.vfs(), path.c_str(), &config, &decoder), MA_SUCCESS);
  ASSERT_EQ(decoder.pBackendVTable, backends[0]);
  ASSERT_EQ(decoder.outputChannels, 2U);

  constexpr ma_uint64 kBlock = 1000;
  std::vector<float> block(kBlock * 2);
  ma_uint64 total = 0;
  bool monoSpread = true;
  for (;;) {
    ma_uint64 got = 0;
    if (ma_decoder_read_pcm_frames(&decoder, block.data(), kBlock, &got) != MA_SUCCESS || got == 0) {
      break;
    }
    ASSERT_LE(got, kBlock);
    for (ma_uint64 frame = 0; frame < got; ++frame) {
      if (total + frame >= 48000 && block[frame * 2] != block[frame * 2 + 1]) {
        monoSpread = false;
      }
    }
    total += got;
  }
  ma_decoder_uninit(&decoder);
  EXPECT_EQ(total, 96000U);
  EXPECT_TRUE(monoSpread) << "the mono link sounds on both channels";
}

}  // namespace
}  // namespace fyrne::audio::test
