#pragma once

#include <istream>
#include <memory>
#include <string>

namespace fyrne::net {

// A read-only, seekable stream over one http or https resource. The transfer runs on the
// reading thread, inside the reads; every change of position sends a new request with
// "Range: bytes={}-". A failed transfer fails the read after the bytes that did arrive, with
// std::ios_base::failure. At construction a stream whose request could not be set up is in
// its fail state.
std::unique_ptr<std::istream> makeHttpInputStream(std::string url);

}  // namespace fyrne::net
