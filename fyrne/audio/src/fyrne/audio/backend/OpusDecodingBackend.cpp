#include "fyrne/audio/backend/OpusDecodingBackend.h"

#include <opusfile.h>

#include <algorithm>
#include <cstring>

namespace fyrne::audio {
namespace {

constexpr ma_uint32 kOpusRate = 48000;  // opusfile always decodes at 48 kHz

struct OpusSource {
  ma_data_source_base base;  // first member: the object is a miniaudio data source
  ma_read_proc onRead = nullptr;
  ma_seek_proc onSeek = nullptr;
  ma_tell_proc onTell = nullptr;
  void* streamUserData = nullptr;
  OggOpusFile* file = nullptr;
  bool seekable = false;  // the stream can reach its end (a stream without a length cannot)
  ma_uint32 channels = 0;
  ma_uint64 cursor = 0;
};

int readBytes(void* stream, unsigned char* destination, int count) {
  auto& source = *static_cast<OpusSource*>(stream);
  std::size_t got = 0;
  const ma_result result = source.onRead(source.streamUserData, destination, static_cast<std::size_t>(count), &got);
  if (result != MA_SUCCESS && result != MA_AT_END) {
    return -1;
  }
  return static_cast<int>(got);
}

int seekBytes(void* stream, opus_int64 offset, int whence) {
  auto& source = *static_cast<OpusSource*>(stream);
  const ma_seek_origin origin = whence == SEEK_SET ? ma_seek_origin_start : whence == SEEK_CUR ? ma_seek_origin_current : ma_seek_origin_end;
  return source.onSeek(source.streamUserData, offset, origin) == MA_SUCCESS ? 0 : -1;
}

opus_int64 tellBytes(void* stream) {
  auto& source = *static_cast<OpusSource*>(stream);
  ma_int64 cursor = 0;
  return source.onTell(source.streamUserData, &cursor) == MA_SUCCESS ? cursor : -1;
}

// The callbacks of a stream read only forward: opusfile neither seeks it nor asks its position.
constexpr OpusFileCallbacks kForwardCallbacks{readBytes, nullptr, nullptr, nullptr};

ma_result readFrames(ma_data_source* dataSource, void* framesOut, ma_uint64 frameCount, ma_uint64* framesRead) {
  auto& source = *static_cast<OpusSource*>(dataSource);
  if (source.file == nullptr) {  // a failed new start of a stream read forward
    if (framesRead != nullptr) {
      *framesRead = 0;
    }
    return MA_AT_END;
  }
  // A chained stream's links may have other channel counts than the first, whose count the
  // source reports: each link is decoded apart and mapped onto the source's channels (a mono
  // link fills them all, channels a link lacks stay silent, extra ones are left out). Room for
  // the frames wanted at the current link's count is asked for; when the read moved on to a
  // link of fewer channels, the frames beyond those wanted are dropped, never written.
  ma_uint64 total = 0;
  float decoded[4096];
  auto* out = static_cast<float*>(framesOut);
  while (total < frameCount) {
    const ma_uint64 want = frameCount - total;
    const auto current = static_cast<ma_uint64>(std::max(op_channel_count(source.file, -1), 1));
    constexpr ma_uint64 kRoom = sizeof decoded / sizeof(float);
    const int asked = static_cast<int>(want >= kRoom / current ? kRoom : want * current);
    int link = -1;
    const int read = op_read_float(source.file, decoded, asked, &link);
    if (read == OP_HOLE) {
      continue;  // a gap in the data; decoding goes on after it
    }
    if (read <= 0) {
      break;
    }
    const auto got = static_cast<ma_uint32>(std::min<ma_uint64>(static_cast<ma_uint64>(read), want));
    if (out != nullptr) {
      const auto channels = static_cast<ma_uint32>(std::max(op_channel_count(source.file, link), 1));
      float* destination = out + total * source.channels;
      for (ma_uint32 frame = 0; frame < got; ++frame) {
        const float* from = decoded + static_cast<std::size_t>(frame) * channels;
        for (ma_uint32 c = 0; c < source.channels; ++c) {
          destination[static_cast<std::size_t>(frame) * source.channels + c] =
              c < channels ? from[c] : channels == 1 ? from[0] : 0.0f;
        }
      }
    }
    total += got;
  }
  source.cursor += total;
  if (framesRead != nullptr) {
    *framesRead = total;
  }
  return total == 0 && frameCount > 0 ? MA_AT_END : MA_SUCCESS;
}

ma_result seekFrames(ma_data_source* dataSource, ma_uint64 frameIndex) {
  auto& source = *static_cast<OpusSource*>(dataSource);
  if (!source.seekable) {
    // Read only forward: the start is reached by reading the stream anew, other frames not at all.
    if (frameIndex == source.cursor && source.file != nullptr) {
      return MA_SUCCESS;
    }
    if (frameIndex != 0 || source.onSeek(source.streamUserData, 0, ma_seek_origin_start) != MA_SUCCESS) {
      return MA_BAD_SEEK;
    }
    op_free(source.file);
    source.file = op_open_callbacks(&source, &kForwardCallbacks, nullptr, 0, nullptr);
    source.cursor = 0;
    return source.file != nullptr ? MA_SUCCESS : MA_BAD_SEEK;
  }
  if (op_pcm_seek(source.file, static_cast<ogg_int64_t>(frameIndex)) != 0) {
    return MA_BAD_SEEK;
  }
  source.cursor = frameIndex;
  return MA_SUCCESS;
}

ma_result dataFormat(ma_data_source* dataSource, ma_format* format, ma_uint32* channels, ma_uint32* sampleRate, ma_channel* channelMap,
                     std::size_t channelMapCap) {
  auto& source = *static_cast<OpusSource*>(dataSource);
  if (format != nullptr) {
    *format = ma_format_f32;
  }
  if (channels != nullptr) {
    *channels = source.channels;
  }
  if (sampleRate != nullptr) {
    *sampleRate = kOpusRate;
  }
  if (channelMap != nullptr) {
    ma_channel_map_init_standard(ma_standard_channel_map_vorbis, channelMap, channelMapCap, source.channels);
  }
  return MA_SUCCESS;
}

ma_result cursorOf(ma_data_source* dataSource, ma_uint64* cursor) {
  *cursor = static_cast<OpusSource*>(dataSource)->cursor;
  return MA_SUCCESS;
}

ma_result lengthOf(ma_data_source* dataSource, ma_uint64* length) {
  const auto& source = *static_cast<OpusSource*>(dataSource);
  if (!source.seekable) {
    // The length of a stream read only forward is unknown: miniaudio's decoders report that
    // as a length of 0.
    *length = 0;
    return MA_SUCCESS;
  }
  const ogg_int64_t total = op_pcm_total(source.file, -1);
  if (total < 0) {
    *length = 0;
    return MA_NOT_IMPLEMENTED;
  }
  *length = static_cast<ma_uint64>(total);
  return MA_SUCCESS;
}

const ma_data_source_vtable kSourceTable{readFrames, seekFrames, dataFormat, cursorOf, lengthOf, nullptr, 0};

ma_result initOpus(void*, ma_read_proc onRead, ma_seek_proc onSeek, ma_tell_proc onTell, void* streamUserData,
                   const ma_decoding_backend_config*, const ma_allocation_callbacks* allocation, ma_data_source** out) {
  auto* source = static_cast<OpusSource*>(ma_malloc(sizeof(OpusSource), allocation));
  if (source == nullptr) {
    return MA_OUT_OF_MEMORY;
  }
  new (source) OpusSource{};
  ma_data_source_config config = ma_data_source_config_init();
  config.vtable = &kSourceTable;
  if (const ma_result result = ma_data_source_init(&config, &source->base); result != MA_SUCCESS) {
    ma_free(source, allocation);
    return result;
  }
  source->onRead = onRead;
  source->onSeek = onSeek;
  source->onTell = onTell;
  source->streamUserData = streamUserData;
  // opusfile reads a seekable stream's end to learn its length. A stream that cannot get there
  // (an HTTP answer without a length) is opened to be read forward only.
  source->seekable = onSeek != nullptr && onSeek(streamUserData, 0, ma_seek_origin_end) == MA_SUCCESS;
  if (const ma_result rewound = onSeek != nullptr ? onSeek(streamUserData, 0, ma_seek_origin_start) : MA_SUCCESS; rewound != MA_SUCCESS) {
    ma_data_source_uninit(&source->base);
    ma_free(source, allocation);
    return rewound;
  }
  const OpusFileCallbacks callbacks = source->seekable ? OpusFileCallbacks{readBytes, seekBytes, tellBytes, nullptr} : kForwardCallbacks;
  int error = 0;
  source->file = op_open_callbacks(source, &callbacks, nullptr, 0, &error);
  if (source->file == nullptr) {
    ma_data_source_uninit(&source->base);
    ma_free(source, allocation);
    return MA_INVALID_FILE;
  }
  source->channels = static_cast<ma_uint32>(op_channel_count(source->file, -1));
  *out = &source->base;
  return MA_SUCCESS;
}

void uninitOpus(void*, ma_data_source* dataSource, const ma_allocation_callbacks* allocation) {
  auto* source = static_cast<OpusSource*>(dataSource);
  op_free(source->file);
  ma_data_source_uninit(&source->base);
  ma_free(source, allocation);
}

ma_decoding_backend_vtable kBackend{initOpus, nullptr, nullptr, nullptr, uninitOpus};

}  // namespace

ma_decoding_backend_vtable* opusDecodingBackend() noexcept { return &kBackend; }

}  // namespace fyrne::audio
