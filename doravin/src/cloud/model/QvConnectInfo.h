#pragma once

#include <string>

namespace qeth::cloud::model {

// The cloud API's answer to connecting a partner store account: the value of the "state" parameter
// of the partner sign-in address.
struct QvConnectInfo {
  std::string state;
};

}  // namespace qeth::cloud::model
