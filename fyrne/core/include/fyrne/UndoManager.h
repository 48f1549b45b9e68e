#pragma once

#include <memory>
#include <string_view>

namespace fyrne {

class ActionRunner;
class Storage;

namespace detail {
class TransactionalStorage;
}

// The undo history over the main storage: applies named transactions, merges a run of
// equal-named mergeable edits into one step, and undoes and redoes them. Entries before the
// position are applied; the entry at it and those after it can be redone. The System owns
// one; the application enables it.
//
// Main thread only.
class UndoManager {
public:
  // `storage` is the storage every transaction is applied to; it must outlive the history.
  // When not `enabled`, transactions are discarded unapplied.
  UndoManager(Storage& storage, ActionRunner* actionRunner, bool enabled);
  UndoManager(const UndoManager&) = delete;
  UndoManager& operator=(const UndoManager&) = delete;
  ~UndoManager();

  // Applies the transaction (a transactional storage over the history's storage) as a new
  // step and drops the redoable steps. When the last applied step has the same name and is
  // mergeable, the transaction joins that step instead, which then is mergeable as given. A
  // transaction without changes is only logged; it still ends the merging of the last step.
  // A transaction the storage refuses (a key collision) is logged and dropped.
  void applyTransaction(std::string_view name, std::unique_ptr<detail::TransactionalStorage> transaction,
                        bool mergeable);
  // Reverts the last applied step; nothing when there is none.
  void undo();
  // Applies the first redoable step again; nothing when there is none.
  void redo();
  // Drops every step.
  void clear();
  bool canUndo() const;
  bool canRedo() const;

private:
  struct Pimpl;
  std::unique_ptr<Pimpl> m_pimpl;
};

}  // namespace fyrne
