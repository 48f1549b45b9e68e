#pragma once

#include <functional>
#include <mutex>
#include <utility>

#include "fyrne/platform/Mutex.h"

namespace fyrne::gui::detail {

// A process-wide function with a default (Owner::fallback) that a Scope replaces for its
// lifetime, so that tests keep the platform's programs out. Scopes are made and destroyed on
// one thread, in nested order; current() may be asked from any thread meanwhile.
template <typename Signature, typename Owner>
class ReplaceableFunction {
public:
  using Function = std::function<Signature>;

  static Function current() {
    const std::scoped_lock lock(slot().mutex);
    return slot().function;
  }

  class Scope {
  public:
    explicit Scope(Function function) {
      const std::scoped_lock lock(slot().mutex);
      m_previous = std::exchange(slot().function, std::move(function));
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    // Puts the previous function back.
    ~Scope() {
      const std::scoped_lock lock(slot().mutex);
      slot().function = std::move(m_previous);
    }

  private:
    Function m_previous;
  };

private:
  struct Slot {
    Mutex mutex{LockRank::kLeaf, "ReplaceableFunction::Slot::mutex"};
    Function function = Owner::fallback;
  };
  static Slot& slot() {
    static Slot instance;
    return instance;
  }
};

}  // namespace fyrne::gui::detail
