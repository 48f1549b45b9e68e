#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fyrne/DenseMap.h"
#include "fyrne/detail/AsyncActionThread.h"

namespace spdlog {
class logger;
}

namespace fyrne::detail {

// A named queue of asynchronous actions that limits how many run at once. The System's tick
// advances it once per frame: it starts waiting actions up to the limit, polls the running
// ones and removes those that ended. Every operation runs under the action runner's lock.
//
// The advance re-reads the queue after every callback it makes, so callbacks (and an advance
// reached from inside one while the main thread waits for a worker) may add, cancel or
// remove actions.
class AsyncActionQueue {
public:
  explicit AsyncActionQueue(std::string name);
  AsyncActionQueue(const AsyncActionQueue&) = delete;
  AsyncActionQueue& operator=(const AsyncActionQueue&) = delete;
  ~AsyncActionQueue();

  // Appends a prepared action; an action of the same id is replaced.
  void add(std::unique_ptr<AsyncActionThread> action);
  // The per-tick advance.
  void update();
  // Moves a prepared action right behind the running ones, or (toBack) to the end.
  void prioritize(std::uint32_t actionId, bool toBack);
  // The action with the id; null when it is gone.
  AsyncActionThread* find(std::uint32_t actionId) const;
  // The actions in queue order.
  std::vector<AsyncActionThread*> actions() const;
  // Commits the staged changes of running actions whose workers asked for it.
  void serveCommitRequests();
  // Destroys every action without telling anyone.
  void clear();

  // Prepared, running and not yet removed canceled actions.
  std::size_t size() const noexcept { return m_order.size(); }
  bool empty() const noexcept { return m_order.empty(); }
  const std::string& name() const noexcept { return m_name; }
  std::uint32_t id() const noexcept { return m_id; }
  // How many actions may run at once; 0 means no limit.
  int limit() const noexcept { return m_limit; }
  // Stores the limit; a negative limit is stored as 0.
  void setLimit(int limit) noexcept { m_limit = limit < 0 ? 0 : limit; }

  // The id of a queue name: the 32-bit name hash (signed bytes, as StringId, no blank check).
  static std::uint32_t idOf(std::string_view name) noexcept;

private:
  struct Entry {
    std::unique_ptr<AsyncActionThread> thread;
    std::list<std::uint32_t>::iterator position;
  };

  void erase(std::uint32_t actionId);

  std::list<std::uint32_t> m_order;  // node positions stay valid while others come and go
  DenseMap<std::uint32_t, Entry> m_actions{8};
  std::string m_name;
  std::uint32_t m_id;
  int m_limit = 0;
  std::shared_ptr<spdlog::logger> m_logger;
};

}  // namespace fyrne::detail
