#pragma once

// Signals: a Signal publishes, a Sink connects and disconnects, a Connection (or a
// ScopedConnection) undoes one connection. An owner keeps its Signal private and hands out
// Sinks, so other code can subscribe but not publish:
//
//   class Door {
//    public:
//     fyrne::Sink<void(int)> onOpened() { return fyrne::Sink{m_opened}; }
//    private:
//     fyrne::Signal<void(int)> m_opened;   // m_opened.publish(id) from inside Door
//   };
//
// Order: delegates are kept oldest first; a publication calls them from the newest to the
// oldest. Connecting a delegate that is already connected removes it and appends it again,
// so it becomes the newest. A removal keeps the other delegates in order, unless the signal
// was made with SignalRemoval::kMoveLast: then the last delegate moves into the freed place
// (lists whose subscribers rely on that order, such as the storage's change signals).
//
// Changes while publishing: a subscriber may connect and disconnect delegates (itself
// included) and may publish again. A publication walks the list from back to front by
// index and every removal adjusts the walk, so that
//   - a delegate removed before the walk reaches it is not called;
//   - removing the running delegate or one already called skips and repeats nothing;
//   - a delegate connected during the publication is not called by it (it is appended
//     behind the walk), but is by the next one; a reconnected delegate counts as removed
//     and then connected.
//
// Signals are not thread-safe; callers that share one between threads must lock.
// Sinks, Connections and ScopedConnections refer to their Signal by address: they must not
// be used after the Signal is destroyed or moved.

#include <fyrne/Assert.h>
#include <fyrne/Delegate.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace fyrne {

// What a removal does to the delegates that stay.
enum class SignalRemoval {
  kKeepOrder,  // they keep their order
  kMoveLast,   // the last delegate moves into the removed one's place
};

template <typename Signature>
class Signal;

template <typename Signature>
class Sink;

// Handle to one connection; release() disconnects that delegate. Copies refer to the same
// delegate. The handle identifies the delegate by function and instance, so releasing it
// after the delegate was disconnected and connected again removes the new connection too.
class Connection {
 public:
  Connection() noexcept = default;

  // True until release() is called on this handle (whether or not the delegate is still
  // connected by other means).
  explicit operator bool() const noexcept { return m_signal != nullptr; }

  void release() {
    if (m_signal != nullptr) {
      m_remove(std::exchange(m_signal, nullptr), m_function, m_instance);
    }
  }

 private:
  template <typename>
  friend class Sink;

  using ErasedFunction = void (*)();
  using Remover = void (*)(void* signal, ErasedFunction function, const void* instance);

  Connection(void* signal, Remover remover, ErasedFunction function, const void* instance) noexcept
      : m_signal(signal), m_remove(remover), m_function(function), m_instance(instance) {}

  void* m_signal = nullptr;
  Remover m_remove = nullptr;
  ErasedFunction m_function = nullptr;
  const void* m_instance = nullptr;
};

// Move-only owner of a Connection that releases it on destruction.
class ScopedConnection {
 public:
  ScopedConnection() noexcept = default;
  // Implicit, so that `ScopedConnection held = sink.connect<...>(...);` reads naturally.
  ScopedConnection(Connection connection) noexcept : m_connection(connection) {}

  ScopedConnection(const ScopedConnection&) = delete;
  ScopedConnection& operator=(const ScopedConnection&) = delete;

  ScopedConnection(ScopedConnection&& other) noexcept : m_connection(std::exchange(other.m_connection, {})) {}

  ScopedConnection& operator=(ScopedConnection&& other) {
    if (this != &other) {
      m_connection.release();
      m_connection = std::exchange(other.m_connection, {});
    }
    return *this;
  }

  // Releases the held connection, then takes `connection`.
  ScopedConnection& operator=(Connection connection) {
    m_connection.release();
    m_connection = connection;
    return *this;
  }

  ~ScopedConnection() { m_connection.release(); }

  void release() { m_connection.release(); }

  explicit operator bool() const noexcept { return static_cast<bool>(m_connection); }

 private:
  Connection m_connection;
};

// Publishing side. Delegates may return a value: publish() drops the results, collect()
// hands each one to a collector.
template <typename R, typename... Args>
class Signal<R(Args...)> {
  static_assert((!std::is_rvalue_reference_v<Args> && ...),
                "signal arguments are passed to every subscriber and cannot be rvalue references");

 public:
  using DelegateType = Delegate<R(Args...)>;
  using size_type = std::size_t;

  Signal() = default;
  explicit Signal(SignalRemoval removal) noexcept : m_removal(removal) {}
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  Signal(Signal&& other) noexcept : m_calls(std::exchange(other.m_calls, {})), m_removal(other.m_removal) {
    FYRNE_ASSERT(other.m_walks == nullptr, "moving a Signal while it publishes");
  }

  Signal& operator=(Signal&& other) noexcept {
    FYRNE_ASSERT(m_walks == nullptr && other.m_walks == nullptr, "moving a Signal while it publishes");
    m_calls = std::exchange(other.m_calls, {});
    m_removal = other.m_removal;
    return *this;
  }

  ~Signal() { FYRNE_ASSERT(m_walks == nullptr, "destroying a Signal while it publishes"); }

  size_type size() const noexcept { return m_calls.size(); }
  [[nodiscard]] bool empty() const noexcept { return m_calls.empty(); }

  // Calls every delegate, newest first.
  void publish(Args... args) const {
    walk([&](const DelegateType& call) {
      call(args...);
      return false;
    });
  }

  // Calls every delegate, newest first, and passes each result to `collector` (which takes
  // no argument when R is void). A collector returning bool stops the walk by returning true.
  template <typename Collector>
  void collect(Collector&& collector, Args... args) const {
    walk([&](const DelegateType& call) {
      if constexpr (std::is_void_v<R>) {
        call(args...);
        return report(collector);
      } else {
        return report(collector, call(args...));
      }
    });
  }

 private:
  friend class Sink<R(Args...)>;

  // One running publication. `remaining` counts the delegates it has not reached yet: those
  // at indices [0, remaining). Publications nest when a subscriber publishes again.
  struct Walk {
    std::size_t remaining;
    Walk* outer;
  };

  template <typename Visit>
  void walk(Visit&& visit) const {
    Walk current{m_calls.size(), m_walks};
    m_walks = &current;
    struct Unlink {
      const Signal& signal;
      Walk& current;
      ~Unlink() { signal.m_walks = current.outer; }
    } unlink{*this, current};

    while (current.remaining > 0) {
      FYRNE_ASSERT(current.remaining <= m_calls.size());
      --current.remaining;
      // A copy: the call may connect delegates and so reallocate m_calls.
      const DelegateType call = m_calls[current.remaining];
      if (visit(call)) {
        break;
      }
    }
  }

  template <typename Collector, typename... Results>
  static bool report(Collector& collector, Results&&... results) {
    if constexpr (std::is_same_v<std::invoke_result_t<Collector&, Results...>, bool>) {
      return std::invoke(collector, std::forward<Results>(results)...);
    } else {
      std::invoke(collector, std::forward<Results>(results)...);
      return false;
    }
  }

  // Appends `delegate`, first removing it if already connected.
  void add(const DelegateType& delegate) {
    removeIf([&](const DelegateType& call) { return call == delegate; });
    m_calls.push_back(delegate);
  }

  // Removes matching delegates. Going from the back keeps the indices still to examine valid
  // in both removal modes.
  template <typename Predicate>
  void removeIf(Predicate&& matches) {
    for (std::size_t index = m_calls.size(); index > 0;) {
      --index;
      if (!matches(m_calls[index])) {
        continue;
      }
      if (m_removal == SignalRemoval::kKeepOrder) {
        eraseKeepingOrder(index);
      } else {
        eraseMovingLast(index);
      }
    }
  }

  // Running walks that had not yet reached the index step back by one for it, so they neither
  // repeat a delegate nor skip one.
  void eraseKeepingOrder(std::size_t index) {
    m_calls.erase(m_calls.begin() + static_cast<std::ptrdiff_t>(index));
    for (Walk* running = m_walks; running != nullptr; running = running->outer) {
      if (index < running->remaining) {
        --running->remaining;
      }
    }
  }

  // The last delegate fills the hole. A running walk that has not reached the hole yet would
  // then meet that delegate a second time, so the hole first moves outward through the walks'
  // boundaries: the last delegate a walk still has to call fills it, and the walk's unvisited
  // range shrinks by one. Without a running walk this is the plain move of the last delegate.
  void eraseMovingLast(std::size_t index) {
    std::size_t hole = index;
    for (;;) {
      std::size_t boundary = 0;
      for (const Walk* running = m_walks; running != nullptr; running = running->outer) {
        if (running->remaining > hole && (boundary == 0 || running->remaining < boundary)) {
          boundary = running->remaining;
        }
      }
      if (boundary == 0) {
        break;
      }
      m_calls[hole] = m_calls[boundary - 1];
      for (Walk* running = m_walks; running != nullptr; running = running->outer) {
        if (running->remaining == boundary) {
          --running->remaining;
        }
      }
      hole = boundary - 1;
    }
    m_calls[hole] = m_calls.back();
    m_calls.pop_back();
  }

  std::vector<DelegateType> m_calls;  // oldest first
  mutable Walk* m_walks = nullptr;    // innermost running publication
  SignalRemoval m_removal = SignalRemoval::kKeepOrder;
};

// A Signal made with SignalRemoval::kMoveLast that default-constructs, for tables of lists.
template <typename Signature>
class MoveLastSignal : public Signal<Signature> {
 public:
  MoveLastSignal() noexcept : Signal<Signature>(SignalRemoval::kMoveLast) {}
};

// Connecting side of a Signal.
template <typename R, typename... Args>
class Sink<R(Args...)> {
 public:
  using SignalType = Signal<R(Args...)>;
  using DelegateType = Delegate<R(Args...)>;
  using size_type = std::size_t;

  explicit Sink(SignalType& signal) noexcept : m_signal(std::addressof(signal)) {}

  [[nodiscard]] bool empty() const noexcept { return m_signal->empty(); }
  size_type size() const noexcept { return m_signal->size(); }

  // Connect; an already connected equal delegate moves to the end (becomes the newest).
  template <auto Candidate>
  Connection connect() {
    DelegateType delegate;
    delegate.template connect<Candidate>();
    return connect(delegate);
  }

  template <auto Candidate, typename T>
    requires(!std::is_pointer_v<T>)
  Connection connect(T& instance) {
    DelegateType delegate;
    delegate.template connect<Candidate>(instance);
    return connect(delegate);
  }

  template <auto Candidate, typename T>
  Connection connect(T* instance) {
    DelegateType delegate;
    delegate.template connect<Candidate>(instance);
    return connect(delegate);
  }

  Connection connect(const DelegateType& delegate) {
    FYRNE_ASSERT(static_cast<bool>(delegate), "connecting an empty Delegate");
    m_signal->add(delegate);
    return Connection{m_signal, &removeErased, reinterpret_cast<Connection::ErasedFunction>(delegate.function()),
                      delegate.instance()};
  }

  template <auto Candidate>
  void disconnect() {
    DelegateType delegate;
    delegate.template connect<Candidate>();
    disconnect(delegate);
  }

  template <auto Candidate, typename T>
    requires(!std::is_pointer_v<T>)
  void disconnect(T& instance) {
    DelegateType delegate;
    delegate.template connect<Candidate>(instance);
    disconnect(delegate);
  }

  template <auto Candidate, typename T>
  void disconnect(T* instance) {
    DelegateType delegate;
    delegate.template connect<Candidate>(instance);
    disconnect(delegate);
  }

  void disconnect(const DelegateType& delegate) {
    m_signal->removeIf([&](const DelegateType& call) { return call == delegate; });
  }

  // Removes every delegate bound to `instance`, whatever its function.
  template <typename T>
    requires(!std::is_pointer_v<T> && !std::is_same_v<std::remove_cv_t<T>, DelegateType>)
  void disconnect(T& instance) {
    disconnect(static_cast<const void*>(std::addressof(instance)));
  }

  void disconnect(const void* instance) {
    FYRNE_ASSERT(instance != nullptr, "disconnecting a null instance");
    m_signal->removeIf([&](const DelegateType& call) { return call.instance() == instance; });
  }

  // Removes every delegate.
  void disconnect() {
    m_signal->removeIf([](const DelegateType&) { return true; });
  }

 private:
  static void removeErased(void* signal, Connection::ErasedFunction function, const void* instance) {
    Sink{*static_cast<SignalType*>(signal)}.disconnect(
        DelegateType{reinterpret_cast<typename DelegateType::Function*>(function), instance});
  }

  SignalType* m_signal;
};

template <typename R, typename... Args>
Sink(Signal<R(Args...)>&) -> Sink<R(Args...)>;

}  // namespace fyrne
