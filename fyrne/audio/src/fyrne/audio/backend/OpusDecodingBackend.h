#pragma once

#include <miniaudio.h>

namespace fyrne::audio {

// miniaudio's decoding back end for Ogg Opus files over opusfile: 32-bit float at 48 kHz with
// the file's channel count, seekable, reading through miniaudio's stream callbacks (so through
// the engine's VFS). Anything that is not Ogg Opus fails with MA_INVALID_FILE, so miniaudio
// tries its own decoders next.
ma_decoding_backend_vtable* opusDecodingBackend() noexcept;

}  // namespace fyrne::audio
