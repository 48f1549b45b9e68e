#pragma once

#include <memory>
#include <mutex>
#include <string_view>

#include "fyrne/Module.h"
#include "fyrne/fwd.h"

#include "cloud/Endpoints.h"
#include "cloud/PendingSignIns.h"

namespace qeth::cloud {

// The module "cloud": registers the cloud records and the sixteen cloud actions, loads "net" and
// "common", and holds what the cloud actions share while the System lives: the endpoints (read
// once when it loads), the pending sign-ins with the handler of their redirects, and the lock
// that serialises token refreshes. It has no start, tick or shutdown work.
//
// The refresh lock is re-entrant: the request road holds it while the refresh it starts (a nested
// ApiSignIn on the same thread) takes it again. It is taken before any storage lock and is never
// held while waiting for the main thread.
class CloudModule : public fyrne::Module<fyrne::StringId{"cloud"}> {
public:
  CloudModule();
  ~CloudModule() override;

  // Binds the net and common modules' types (the records name their types), then registers the
  // 27 records and the 16 actions, in this order; the actions may run on worker threads.
  static void bindTypes(fyrne::TypeDb& db);

  // Loads "net", then "common"; then reads the endpoints. Fails with "Failed to load Net module: {}"
  // (and loads nothing further) or "Failed to load Common module: {}".
  fyrne::Result<fyrne::Nothing> prepare() override;

  // The origins of the cloud API and the sign-in server, as read when the module loaded.
  const Endpoints& endpoints() const;

  // The sign-ins that await their redirect; in memory only.
  PendingSignIns& pendingSignIns();

  // Takes an address handed to the application ("Brenthaval-Doravin://authentication?..."): with
  // the state of a pending sign-in it hands that sign-in's code or error to the redirect handler and
  // returns true; any other address is refused with a warning and changes nothing.
  bool receiveRedirect(std::string_view address);
  // Where accepted redirects go, replacing the handler set before; an empty handler drops them.
  // The owner of the handler clears it before it goes away.
  void setRedirectHandler(PendingSignIns::RedirectHandler handler);

  // The lock held from reading the stored refresh token to storing the refreshed tokens, so that
  // overlapping refreshes never present one refresh token twice.
  std::recursive_mutex& refreshMutex();

private:
  struct Pimpl;
  std::unique_ptr<Pimpl> m_pimpl;
};

}  // namespace qeth::cloud
