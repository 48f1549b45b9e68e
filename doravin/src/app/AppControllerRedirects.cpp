/*
 * Turns a redirect address that reaches the application into a sign-in or a recorded sign-in
 * error. Addresses come either as the second argument of an additional instance or as the path of
 * a dropped file, and both ways end in handleLoginRedirect. It hands the address to the cloud
 * module, whose handler, set in registerEventHandlers, continues with signInWithCode or
 * signInNotCompleted. The flag redirectUsed joins the two halves, so the handler has to run before
 * receiveRedirect returns.
 */
#include "app/AppControllerPimpl.h"

#include <string>
#include <utility>

#include "app/RedirectAddress.h"
#include "app/actions/signin/DoLoginAndSync.h"
#include "app/events/LoginRedirectReceivedEvent.h"
#include "fyrne/EventManager.h"
#include "fyrne/ModuleMap.h"
#include "fyrne/Path.h"
#include "fyrne/net/UrlEscape.h"

namespace qeth::app {

namespace {

using fyrne::gui::events::AppStartEvent;
using fyrne::gui::events::DropFileEvent;

}  // namespace

void AppController::Pimpl::signInWithCode(const cloud::SignInRedirect& redirect) {
  logger->info("Handling login redirect...");
  ctx.eventManager->queueEvent(events::LoginRedirectReceivedEvent{});
  actions::DoLoginAndSync login;
  // The code also marks the action: onLoginAndSyncFinished forces a catalog update when authCode
  // is set.
  login.authCode = redirect.code;
  login.referrerId = redirect.alias;
  if (auto started = replace(kAppQueue, Any(std::move(login)), dataRoot())) {
    started->prioritize(false);
  }
}

void AppController::Pimpl::signInNotCompleted(const cloud::SignInRedirect& redirect) {
  // An AuthError without a status: the browser's sign-in ended with the server's error, before
  // any request of ours.
  std::string cause = redirect.error.value_or("");
  // The error "access_denied" with the description "User cancelled" becomes "access_denied (User
  // cancelled)". Without a description the error stands alone.
  if (redirect.errorDescription) {
    cause += " (" + *redirect.errorDescription + ")";
  }
  logger->info("The sign-in was not completed in the browser: {}", cause);
  (void)storage().assignOrUpdate(dataRoot(), common::model::AuthError(fyrne::net::HttpStatusCode::kInvalid, cause));
}

void AppController::handleLoginRedirect(const fyrne::Path& path) {
  Pimpl& p = *m_pimpl;
  const std::string_view address = path.text();
  const fyrne::Dictionary<std::string> query = fyrne::net::detail::parseQueryString(address);
  // Only the answer to a sign-in this instance started counts: the cloud module knows their
  // states and accepts each once; its handler then starts the sign-in.
  p.redirectUsed = false;
  if ((query.contains("code") || query.contains("error")) && p.cloud != nullptr) {
    (void)p.cloud->receiveRedirect(address);
  }
  // Reads the flag and clears it in one step. It is still false when the query had neither code
  // nor error, when there is no cloud module, or when the module did not call the handler.
  if (!std::exchange(p.redirectUsed, false)) {
    p.logger->error("Malformed login redirect query: \"{}\"", redactRedirectAddress(address));
  }
}

void AppController::registerEventHandlers() {
  Pimpl& p = *m_pimpl;
  p.appStartHandler.emplace([this](const AppStartEvent& event) {
    // The size test has to come before args[1] is read; the chain stops at the first condition
    // that holds.
    if (!event.isAdditionalInstance || event.args.size() < 2 || !isRedirectAddress(event.args[1])) {
      return;
    }
    handleLoginRedirect(fyrne::Path(event.args[1]));
  });
  p.dropFileHandler.emplace([this](const DropFileEvent& event) {
    if (event.path.valid() && isRedirectAddress(event.path.text())) {
      handleLoginRedirect(event.path);
    }
  });
  // The event manager gets the addresses of the handlers stored in the Pimpl, so both are emplaced
  // before they are connected.
  p.ctx.eventManager->connect<AppStartEvent>(&*p.appStartHandler);
  p.ctx.eventManager->connect<DropFileEvent>(&*p.dropFileHandler);

  if (p.ctx.modules != nullptr) {
    p.cloud = dynamic_cast<cloud::CloudModule*>(p.ctx.modules->find(cloud::CloudModule::kId));
  }
  if (p.cloud != nullptr) {
    // The handler holds the lifeline instead of this, so a call that comes after owner was cleared
    // does nothing.
    p.cloud->setRedirectHandler([lifeline = p.lifeline](const cloud::SignInRedirect& redirect) {
      if (lifeline->owner == nullptr) {
        return;
      }
      lifeline->owner->redirectUsed = true;
      if (redirect.code) {
        lifeline->owner->signInWithCode(redirect);
      } else {
        lifeline->owner->signInNotCompleted(redirect);
      }
    });
  }
}

}  // namespace qeth::app
