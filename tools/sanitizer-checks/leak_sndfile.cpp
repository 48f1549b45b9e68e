// An Ogg Vorbis file of ours opened with libsndfile and never closed with sf_close: the handle
// must be reported, whatever the codec set-up (vorbis_info_init, suppressed in the fuzz runs) that
// it holds.

#include <sndfile.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

[[gnu::noinline]] void opensAndForgetsTheHandle(const char* path, bool& opened) {
  SF_INFO info{};
  opened = sf_open(path, SFM_READ, &info) != nullptr;
}

}  // namespace

int main() {
  char path[] = "/tmp/sanitizer-check-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    return 2;
  }
  close(fd);
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 1;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* writer = sf_open(path, SFM_WRITE, &info);
  if (writer == nullptr) {
    std::fprintf(stderr, "libsndfile cannot write Ogg Vorbis: %s\n", sf_strerror(nullptr));
    unlink(path);
    return 2;
  }
  const std::vector<float> silence(4800, 0.0f);
  sf_writef_float(writer, silence.data(), static_cast<sf_count_t>(silence.size()));
  sf_close(writer);
  bool opened = false;
  std::thread(opensAndForgetsTheHandle, path, std::ref(opened)).join();
  unlink(path);
  if (!opened) {
    std::fprintf(stderr, "libsndfile cannot read its own file: %s\n", sf_strerror(nullptr));
    return 2;
  }
  return 0;
}
