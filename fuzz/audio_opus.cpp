// Ogg Opus files through the engine's own decoding back end (opusfile) as miniaudio's decoder
// uses it, reading through the engine's VFS bridge: opened, read to the end or a cap, sought
// back to a frame chosen by the first byte and read on. Decoded samples are numbers, and a seek
// inside the declared length lands where it was asked to.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <miniaudio.h>

#include "AudioInput.h"
#include "Check.h"
#include "fyrne/audio/backend/MiniAudioVfs.h"
#include "fyrne/audio/backend/OpusDecodingBackend.h"

namespace {

// Reads up to `frames` frames; the count read.
ma_uint64 readFrames(ma_decoder& decoder, ma_uint64 frames) {
  std::vector<float> block(1024 * decoder.outputChannels);
  ma_uint64 total = 0;
  while (total < frames) {
    ma_uint64 got = 0;
    const ma_uint64 want = std::min<ma_uint64>(1024, frames - total);
    if (ma_decoder_read_pcm_frames(&decoder, block.data(), want, &got) != MA_SUCCESS || got == 0) {
      break;
    }
    for (std::size_t i = 0; i < got * decoder.outputChannels; ++i) {
      fuzzing::check(std::isfinite(block[i]));
    }
    total += got;
  }
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzzing::AudioInput input = fuzzing::audioInput(data, size);
  if (input.fileSystem == nullptr) {
    return 0;
  }
  fyrne::audio::MiniAudioVfs bridge(input.fileSystem);
  ma_decoding_backend_vtable* backends[] = {fyrne::audio::opusDecodingBackend()};
  ma_decoder_config config = ma_decoder_config_init(ma_format_f32, 0, 0);
  config.ppCustomBackendVTables = backends;
  config.customBackendCount = 1;
  ma_decoder decoder;
  const std::string path(input.path.text());
  if (ma_decoder_init_vfs(bridge.vfs(), path.c_str(), &config, &decoder) != MA_SUCCESS) {
    return 0;
  }
  // miniaudio tries its own decoders when ours refuses; only what ours opened is checked.
  if (decoder.pBackendVTable == backends[0] && decoder.outputChannels > 0) {
    constexpr ma_uint64 kCap = 48000 * 4;
    const ma_uint64 read = readFrames(decoder, kCap);
    ma_uint64 length = 0;
    const bool known = ma_decoder_get_length_in_pcm_frames(&decoder, &length) == MA_SUCCESS && length > 0;
    const ma_uint64 target = known ? length * input.settings / 256 : read * input.settings / 256;
    if (ma_decoder_seek_to_pcm_frame(&decoder, target) == MA_SUCCESS) {
      ma_uint64 cursor = 0;
      if (ma_decoder_get_cursor_in_pcm_frames(&decoder, &cursor) == MA_SUCCESS) {
        fuzzing::check(cursor == target);
      }
      (void)readFrames(decoder, 4096);
    }
  }
  ma_decoder_uninit(&decoder);
  return 0;
}
