#pragma once

#include <atomic>

#include <miniaudio.h>

#include "fyrne/audio/detail/AudioEntity.h"
#include "fyrne/audio/detail/SoundFormatDetails.h"

namespace fyrne::audio::detail {

class JobProgress;
struct SoundData;

// The stable record of one engine entity that handles and mixer instances reach directly. The
// engine makes it with the entity and holds one reference while the entity lives; every handle
// holds another. The count of handles only changes by atomic add and subtract; the engine
// notices a count of 0 at its next update. `gone` is set when the entity is destroyed (which
// happens only at count 0) or when the engine itself goes, whichever comes first; after that
// the pointers are not followed.
struct ControlBlock {
  std::atomic<int> handles{0};
  std::atomic<int> references{1};
  std::atomic<bool> gone{false};
  AudioEntity entity = kNullEntity;
  // The entity's data: a sound has `sound` (its data source inside), a source only `source`.
  SoundData* sound = nullptr;
  ma_resource_manager_data_source* source = nullptr;
  SoundFormatDetails* format = nullptr;
  // The engine's count of finished load jobs, which a reader of a loading source waits on.
  JobProgress* progress = nullptr;

  // Adds a reference that keeps the block's memory.
  void retain() noexcept { references.fetch_add(1, std::memory_order_relaxed); }
  // Drops a reference; the last one frees the block.
  void release() noexcept {
    if (references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      delete this;
    }
  }
  bool live() const noexcept { return !gone.load(std::memory_order_acquire); }
};

}  // namespace fyrne::audio::detail
