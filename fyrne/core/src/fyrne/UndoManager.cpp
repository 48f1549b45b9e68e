/*
 * Applies transactions to a storage and records them in a list, so that they can be reverted and
 * applied again. A position splits the list: entries before it are applied and can be undone,
 * entries from it onward can be redone. Undo and redo move the position by one entry, while a
 * newly recorded or merged transaction discards the redoable part.
 */
#include "fyrne/UndoManager.h"

#include <spdlog/logger.h>

#include <cstddef>
#include <iterator>
#include <list>
#include <string>

#include "fyrne/Logger.h"
#include "fyrne/Storage.h"
#include "fyrne/detail/TransactionalStorage.h"

namespace fyrne {
namespace {

struct UndoEntry {
  std::string name;
  // Whether the next transaction of the same name may be folded into this entry.
  bool mergeable = false;
  std::unique_ptr<detail::TransactionalStorage> transaction;
};

}  // namespace

struct UndoManager::Pimpl {
  Pimpl(Storage& target, ActionRunner* runner, bool isEnabled)
      : storage(&target), actionRunner(runner), logger(getLogger("undomanager")), enabled(isEnabled) {}

  // Drops the redoable entries; the position becomes the end.
  void dropRedoable() {
    // The distance must be taken before the erase, which invalidates position. With five entries
    // and two of them applied, count goes from 5 to 2.
    count -= static_cast<std::size_t>(std::distance(position, history.end()));
    history.erase(position, history.end());
    position = history.end();
  }

  Storage* storage;
  ActionRunner* actionRunner;  // kept for the script side; the operations here do not use it
  std::list<UndoEntry> history;  // oldest first
  std::size_t count = 0;
  // Initialised from history, so it must be declared after it.
  std::list<UndoEntry>::iterator position = history.end();
  std::shared_ptr<spdlog::logger> logger;
  bool enabled;
};

UndoManager::UndoManager(Storage& storage, ActionRunner* actionRunner, bool enabled)
    : m_pimpl(std::make_unique<Pimpl>(storage, actionRunner, enabled)) {}

// Entries go before the storage they were applied to; their storages hand their entities over
// to it as they go.
UndoManager::~UndoManager() = default;

void UndoManager::applyTransaction(std::string_view name, std::unique_ptr<detail::TransactionalStorage> transaction,
                                   bool mergeable) {
  Pimpl& p = *m_pimpl;
  // When disabled, the transaction is neither applied nor recorded.
  if (!p.enabled || transaction == nullptr) {
    return;
  }
  if (p.position != p.history.begin()) {
    UndoEntry& last = *std::prev(p.position);
    // The entry's own flag decides about this merge; the flag passed in decides about the next.
    // Three calls named "drag" with true, true, false give one entry, and a fourth starts a new
    // one.
    if (last.name == name && last.mergeable) {
      if (Result<Nothing> merged = transaction->commit(*last.transaction, true); !merged) {
        p.logger->error("Can not merge transaction {}: {}", name, merged.error().message());
        return;
      }
      p.dropRedoable();
      if (Result<Nothing> applied = last.transaction->apply(*p.storage); !applied) {
        p.logger->error("Can not apply transaction {}: {}", name, applied.error().message());
      }
      last.mergeable = mergeable;
      return;
    }
    // Closes the previous entry even if the new transaction turns out to be empty or is refused
    // below.
    last.mergeable = false;
  }
  if (!transaction->hasChanges()) {
    p.logger->trace("Ignoring empty transaction {}", name);
    return;
  }
  p.logger->trace("Applying transaction {}", name);
  // Applied before the redoable entries go, so that a refused transaction leaves them.
  if (Result<Nothing> applied = transaction->apply(*p.storage); !applied) {
    p.logger->error("Can not apply transaction {}: {}", name, applied.error().message());
    return;
  }
  p.dropRedoable();
  p.history.push_back(UndoEntry{std::string(name), mergeable, std::move(transaction)});
  ++p.count;
  p.position = p.history.end();
}

void UndoManager::undo() {
  Pimpl& p = *m_pimpl;
  if (p.position == p.history.begin()) {
    return;
  }
  --p.position;
  p.logger->trace("Undoing {}", p.position->name);
  // After an undo and redo, a transaction of the same name gets its own entry instead of merging
  // into this one.
  p.position->mergeable = false;
  p.position->transaction->revert(*p.storage);
}

void UndoManager::redo() {
  Pimpl& p = *m_pimpl;
  if (p.position == p.history.end()) {
    return;
  }
  p.logger->trace("Redoing {}", p.position->name);
  // The position advances only on success, so a refused entry stays redoable.
  if (Result<Nothing> applied = p.position->transaction->apply(*p.storage); !applied) {
    p.logger->error("Can not redo {}: {}", p.position->name, applied.error().message());
    return;
  }
  ++p.position;
}

void UndoManager::clear() {
  Pimpl& p = *m_pimpl;
  p.logger->trace("Clearing undo history");
  p.history.clear();
  p.count = 0;
  // Clearing destroys the entry that position may refer to, so it is set anew.
  p.position = p.history.end();
}

bool UndoManager::canUndo() const { return m_pimpl->position != m_pimpl->history.begin(); }

bool UndoManager::canRedo() const { return m_pimpl->position != m_pimpl->history.end(); }

}  // namespace fyrne
