// An Ogg Opus stream of ours opened with libopusfile and never freed with op_free: the handle and
// everything it holds must be reported (no suppression of the suite names libopusfile).

#include <ogg/ogg.h>
#include <opus.h>
#include <opusfile.h>

#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

// One page of each: the identification header, the comment header, 20 ms of silence.
std::vector<unsigned char> silentStream() {
  std::vector<unsigned char> bytes;
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1);
  const auto put = [&](unsigned char* data, long size, ogg_int64_t granule, bool first, bool last) {
    ogg_packet packet{};
    packet.packet = data;
    packet.bytes = size;
    packet.b_o_s = first ? 1 : 0;
    packet.e_o_s = last ? 1 : 0;
    packet.granulepos = granule;
    ogg_stream_packetin(&stream, &packet);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) {
      bytes.insert(bytes.end(), page.header, page.header + page.header_len);
      bytes.insert(bytes.end(), page.body, page.body + page.body_len);
    }
  };
  // Version 1, one channel, no pre-skip, 48 kHz, no gain, mapping family 0.
  unsigned char head[19] = {'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, 1, 0, 0, 0x80, 0xBB, 0, 0, 0, 0, 0};
  put(head, sizeof head, 0, true, false);
  // No vendor string, no comments.
  unsigned char tags[16] = {'O', 'p', 'u', 's', 'T', 'a', 'g', 's', 0, 0, 0, 0, 0, 0, 0, 0};
  put(tags, sizeof tags, 0, false, false);
  int error = 0;
  OpusEncoder* encoder = opus_encoder_create(48000, 1, OPUS_APPLICATION_AUDIO, &error);
  std::vector<opus_int16> silence(960, 0);
  unsigned char packet[1500];
  const opus_int32 size = opus_encode(encoder, silence.data(), 960, packet, sizeof packet);
  opus_encoder_destroy(encoder);
  if (size > 0) {
    put(packet, size, 960, false, true);
  }
  ogg_stream_clear(&stream);
  return bytes;
}

[[gnu::noinline]] void opensAndForgetsTheHandle(const std::vector<unsigned char>& bytes, bool& opened) {
  int error = 0;
  opened = op_open_memory(bytes.data(), bytes.size(), &error) != nullptr;
}

}  // namespace

int main() {
  static const std::vector<unsigned char> bytes = silentStream();
  bool opened = false;
  std::thread(opensAndForgetsTheHandle, std::cref(bytes), std::ref(opened)).join();
  if (!opened) {
    std::fprintf(stderr, "libopusfile refused the stream\n");
    return 2;
  }
  return 0;
}
