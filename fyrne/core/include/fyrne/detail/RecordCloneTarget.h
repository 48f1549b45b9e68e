#pragma once

#include <cstddef>

#include "fyrne/Identifiers.h"
#include "fyrne/detail/EntityData.h"

namespace fyrne::detail {

// A storage a BasicStorage clones a subtree into one source record at a time (the staging
// storage), instead of one call per lookup and component. The BasicStorage walks its own records
// and drives these steps, so it knows this interface and not the storage behind it. Each step
// does what the clone's calls of find, create, setParent and putComponent would do, with one
// lookup per entity.
class RecordCloneTarget {
public:
  // Puts the record's components on the entity a copy of it goes to below `parent`, and returns
  // that entity: the child whose key matches the first keyed component of the record (in TypeId
  // order) that has a match, else a new child.
  // With `ownChildrenUnchanged`, the target held no child of `parent` when the caller's pass
  // over one source parent's children began: the children this pass adds hold keys unique among
  // their source siblings, so no key of the record can match one of them and the target's own
  // children are not searched.
  virtual EntityId cloneChild(EntityId parent, const EntityData& record, bool ownChildrenUnchanged) = 0;
  // Whether the target holds no child of `parent` of its own.
  virtual bool holdsNoChildOf(EntityId parent) const = 0;
  // Puts each of the record's components on the entity, as putComponent does.
  virtual void putComponents(EntityId entity, const EntityData& record) = 0;
  // Makes room for `count` records like `sample` to be cloned below `parent`.
  virtual void reserveClone(EntityId parent, std::size_t count, const EntityData& sample) = 0;

protected:
  RecordCloneTarget() = default;
  RecordCloneTarget(const RecordCloneTarget&) = default;
  RecordCloneTarget& operator=(const RecordCloneTarget&) = default;
  ~RecordCloneTarget() = default;
};

}  // namespace fyrne::detail
