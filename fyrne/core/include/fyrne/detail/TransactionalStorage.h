#pragma once

#include "fyrne/DenseSet.h"
#include "fyrne/Identifiers.h"
#include "fyrne/Nothing.h"
#include "fyrne/Result.h"
#include "fyrne/detail/StagingStorage.h"

namespace fyrne::detail {

// A staging overlay that can be applied to its reference storage, reverted and applied again:
// one undoable step of the undo history. Applying records the previous state of every entity
// it touches (ids, parents and component references, sharing the target's values) in a
// private undo storage, from which revert() restores it. The staged changes stay after an
// apply, so the step can be redone.
//
// Like a commit, an apply writes only the component types this overlay assigned, changed or
// removed, and reverting restores only those (plus the parents and whole entities it
// changed), so edits made to other components meanwhile survive both directions.
// Components of transient types are never applied, recorded or restored.
//
// Main thread only. The reference must outlive it.
class TransactionalStorage : public StagingStorage {
public:
  // The reference must exist and have an id counter.
  explicit TransactionalStorage(Storage* reference);
  ~TransactionalStorage() override;

  // Writes the staged changes into the target (which must be the reference) under its lock,
  // publishing them there, after recording what they replace. Entities recorded by an earlier
  // apply keep their first record, so a merged step reverts to the state before its first
  // apply. Checked before anything changes: "Index key collision" or "Entity or parent not
  // found" leave the target unchanged.
  Result<Nothing> apply(Storage& target);
  // Restores the recorded entities in the target (which must be the reference) under its
  // lock, destroys the entities the applies created, and forgets the records.
  void revert(Storage& target);

private:
  // Records the entity's current state in the target unless recorded already or created by
  // an apply; with descendants, its whole subtree.
  void record(const Storage& target, EntityId entity, bool withDescendants);
  void copyComponents(EntityId entity, const Storage& from, Storage& target, bool touchedOnly) const;

  LocalStorage m_undoStorage;
  bool m_applied = false;
  // Entities absent from the target when an apply created them: never recorded, so that
  // revert destroys them even after a merged step was applied again.
  DenseSet<EntityId> m_createdByApply;
};

}  // namespace fyrne::detail
