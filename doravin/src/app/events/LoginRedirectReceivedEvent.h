#pragma once

namespace qeth::app::events {

// Raised when a sign-in redirect reached the application; the redirect itself travels with the
// command line.
struct LoginRedirectReceivedEvent {};

}  // namespace qeth::app::events
