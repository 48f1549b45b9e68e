#pragma once

#include <cstdint>

namespace fyrne {
template <typename Entity>
class SparseRegistry;
}  // namespace fyrne

namespace fyrne::audio::detail {

// An entity of the sound engine's registry: low 20 bits the index, high 12 bits the version.
enum class AudioEntity : std::uint32_t {};

// No entity; the entity of an empty handle.
inline constexpr AudioEntity kNullEntity = static_cast<AudioEntity>(0xFFFFFFFFu);

// The registry that holds the sound engine's sounds and sources.
using AudioRegistry = SparseRegistry<AudioEntity>;

}  // namespace fyrne::audio::detail
