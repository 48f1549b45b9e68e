/*
 * Gives scripts a storage object that gathers changes in a transactional storage over a target,
 * until C++ code takes the whole batch.
 */
#include "fyrne/script/LuaTransaction.h"

#include <utility>

#include "fyrne/Storage.h"
#include "fyrne/script/LuaClassBinder.h"

namespace fyrne::script {

LuaTransaction::LuaTransaction(Storage& target)
    : m_transaction(std::make_unique<fyrne::detail::TransactionalStorage>(&target)), m_target(&target) {
  storage = m_transaction.get();
}

std::unique_ptr<fyrne::detail::TransactionalStorage> LuaTransaction::take() {
  std::unique_ptr<fyrne::detail::TransactionalStorage> taken =
      std::exchange(m_transaction, std::make_unique<fyrne::detail::TransactionalStorage>(m_target));
  // `storage` is a raw pointer to the owned object, so it must follow each exchange; the caller
  // now owns the old one.
  storage = m_transaction.get();
  return taken;
}

void bindTransactionClass(lua_State* L, Storage& target) {
  // The constructor keeps a reference to `target`, which must outlive the scripts that use it.
  LuaClassBinder<LuaTransaction>(L, "Transaction")
      .deriveFrom<LuaStorage>()
      .addConstructors([&target] { return std::make_shared<LuaTransaction>(target); })
      .closePlainly();
}

}  // namespace fyrne::script
