#pragma once

#include <memory>

#include "fyrne/detail/TransactionalStorage.h"
#include "fyrne/fwd.h"
#include "fyrne/script/LuaStorage.h"
#include "fyrne/script/fwd.h"

namespace fyrne::script {

// Storage changes collected apart from the main storage (class "Transaction", derived from
// Storage): every Storage member works on the owned transactional storage, which the undo
// history takes over on `perform`.
class LuaTransaction : public LuaStorage, public std::enable_shared_from_this<LuaTransaction> {
public:
  // A new empty transaction over `target`, drawing ids from its counter.
  explicit LuaTransaction(Storage& target);

  // Hands the collected changes over and goes on with a new empty transaction over the same
  // target.
  std::unique_ptr<fyrne::detail::TransactionalStorage> take();

private:
  std::unique_ptr<fyrne::detail::TransactionalStorage> m_transaction;
  Storage* m_target;
};

// Registers Transaction, whose constructor makes transactions over `target`; Storage must be
// bound.
void bindTransactionClass(lua_State* L, Storage& target);

}  // namespace fyrne::script
