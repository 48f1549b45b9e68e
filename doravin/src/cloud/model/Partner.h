#pragma once

#include <optional>
#include <string>

namespace qeth::cloud::model {

// A partner store, a component of a partner entity below the data root; indexed by `id`.
struct Partner {
  long long id = 0;
  std::string displayName;
  // The partner's alias at the sign-in server (the identity-provider hint).
  std::string authAlias;
  std::optional<std::string> redirectUrl;
  std::optional<std::string> iconThumbnailUrl;
  std::optional<std::string> horizontalThumbnailUrl;
};

}  // namespace qeth::cloud::model
