#pragma once

#include <fyrne/Any.h>
#include <fyrne/Assert.h>

#include <memory>
#include <utility>
#include <vector>

namespace fyrne::gui::detail {

// The Any that one element dispatch hands its listeners, holding the dispatch's own copy of
// an event of type E. Most events are larger than an Any holds inline, so boxes are kept per
// thread and event type once made: a dispatch takes a spare one (one per level of nested
// dispatches of E) and allocates nothing after the first. A box goes back with its event
// reset to E's default, which releases the data the event owned.
template <typename E>
class EventBox {
public:
  explicit EventBox(E&& event) {
    std::vector<std::unique_ptr<Any>>& free = spares();
    if (free.empty()) {
      m_box = std::make_unique<Any>(std::move(event));
    } else {
      m_box = std::move(free.back());
      free.pop_back();
      *Any::tryGet<E>(m_box.get()) = std::move(event);
    }
    m_event = Any::tryGet<E>(m_box.get());
    FYRNE_ASSERT(m_event != nullptr);
  }
  EventBox(const EventBox&) = delete;
  EventBox& operator=(const EventBox&) = delete;

  ~EventBox() {
    *m_event = E{};
    spares().push_back(std::move(m_box));
  }

  const Any& held() const noexcept { return *m_box; }
  E& event() noexcept { return *m_event; }

private:
  static std::vector<std::unique_ptr<Any>>& spares() {
    thread_local std::vector<std::unique_ptr<Any>> boxes;
    return boxes;
  }

  std::unique_ptr<Any> m_box;
  E* m_event = nullptr;
};

}  // namespace fyrne::gui::detail
